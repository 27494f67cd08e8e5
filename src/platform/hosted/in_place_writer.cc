#include "platform/hosted/in_place_writer.h"

#include <algorithm>
#include <cstring>

namespace zova::platform {

void InPlaceWriter::begin(FileAccess& file, std::uint64_t old, bool readable, unsigned char* buffer,
                          std::size_t bufferSize) {
  file_ = &file;
  old_ = old;
  size_ = 0;
  readable_ = readable;
  buffer_ = buffer;
  bufferSize_ = bufferSize;
  mode_ = Mode::Held;
  failed_ = 0;
}

std::int32_t InPlaceWriter::fail(std::int32_t error) {
  if (error == 0) error = 5;  // a failure the system gave no number: EIO
  takeBack();
  failed_ = error;
  return error;
}

// The buffer holds `held` bytes, all of them below the old length, and
// more are coming: they leave it for the file.
std::int32_t InPlaceWriter::outgrow(std::size_t held) {
  mode_ = readable_ ? Mode::Appended : Mode::Over;
  return file_->writeAt(mode_ == Mode::Appended ? old_ : 0, buffer_, held);
}

std::int32_t InPlaceWriter::write(const unsigned char* from, std::size_t size) {
  if (failed_ != 0) return failed_;
  if (mode_ == Mode::Held && size_ < old_) {
    // The part of these bytes that falls within the old extent.
    const std::uint64_t within = std::min<std::uint64_t>(size, old_ - size_);
    if (size_ + within <= bufferSize_) {
      std::memcpy(buffer_ + size_, from, static_cast<std::size_t>(within));
      size_ += within;
      from += within;
      size -= static_cast<std::size_t>(within);
    } else if (const std::int32_t error = outgrow(static_cast<std::size_t>(size_)); error != 0) {
      return fail(error);
    }
  }
  if (size == 0) return 0;
  const std::uint64_t at = mode_ == Mode::Appended ? old_ + size_ : size_;
  if (const std::int32_t error = file_->writeAt(at, from, size); error != 0) return fail(error);
  size_ += size;
  return 0;
}

std::int32_t InPlaceWriter::finish() {
  if (failed_ != 0) return failed_;
  if (mode_ == Mode::Held) {
    const auto held = static_cast<std::size_t>(std::min(size_, old_));
    if (const std::int32_t error = file_->writeAt(0, buffer_, held); error != 0) return error;
  } else if (mode_ == Mode::Appended) {
    // Forward, a buffer at a time: the pieces are smaller than the old
    // length, so none is overwritten before it is read.
    mode_ = Mode::Over;
    for (std::uint64_t at = 0; at < size_;) {
      const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(bufferSize_, size_ - at));
      if (std::int32_t error = file_->readAt(old_ + at, buffer_, piece); error != 0) return error;
      if (std::int32_t error = file_->writeAt(at, buffer_, piece); error != 0) return error;
      at += piece;
    }
    return file_->resize(size_);
  }
  return size_ < old_ ? file_->resize(size_) : 0;
}

std::int32_t InPlaceWriter::takeBack() {
  if (mode_ == Mode::Over) return 0;
  return file_->resize(old_);
}

}  // namespace zova::platform
