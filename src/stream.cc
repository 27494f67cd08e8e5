#include "stream.h"

#include <algorithm>
#include <cstring>

namespace zova {

std::ptrdiff_t FileDevice::read(unsigned char* to, std::size_t size) {
  return platform::read(file_, to, size);
}

bool FileDevice::write(const unsigned char* from, std::size_t size, std::int32_t& error) {
  return platform::write(file_, from, size, error);
}

bool InStream::refill() {
  if (ended_ || source_ == nullptr) return false;
  // Bytes are added after those already buffered until the buffer is full,
  // so that seek() can go back over all of them: a file's first bytes stay
  // however small the pieces the source hands out.
  std::size_t used = start_ == nullptr ? capacity_ : static_cast<std::size_t>(end_ - buffer_);
  if (used == capacity_) {
    consumed_ += static_cast<std::uint32_t>(end_ - start_);
    start_ = buffer_;
    used = 0;
  }
  unsigned char* at = buffer_ + used;
  const std::ptrdiff_t n = source_->read(at, capacity_ - used);
  next_ = at;
  end_ = at + (n > 0 ? n : 0);
  // The end of a file is where a read gives nothing; asking again would
  // cost a system call per file.
  if (n <= 0) ended_ = true;
  return n > 0;
}

int InStream::underflow() {
  if (refill()) return *next_++;
  failed_ = true;
  return -1;
}

std::size_t InStream::take(unsigned char* to, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    if (next_ == end_ && !refill()) {
      failed_ = true;
      break;
    }
    const std::size_t n = std::min(size - done, static_cast<std::size_t>(end_ - next_));
    if (to != nullptr) std::memcpy(to + done, next_, n);
    next_ += n;
    done += n;
  }
  return done;
}

bool InStream::seek(std::uint32_t position) {
  if (position < consumed_ || position - consumed_ > static_cast<std::uint32_t>(end_ - start_)) {
    return false;
  }
  next_ = start_ + (position - consumed_);
  failed_ = false;
  return true;
}

void OutStream::writeAcross(const void* from, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(from);
  while (size > 0) {
    if (next_ == end_) drain();
    const std::size_t n = std::min(size, static_cast<std::size_t>(end_ - next_));
    std::memcpy(next_, p, n);
    next_ += n;
    p += n;
    size -= n;
  }
}

void OutStream::drain() {
  if (!failed_ && next_ != buffer_ &&
      !sink_->write(buffer_, static_cast<std::size_t>(next_ - buffer_), error_)) {
    failed_ = true;
  }
  next_ = buffer_;
}

bool OutStream::flush() {
  drain();
  return !failed_;
}

}  // namespace zova
