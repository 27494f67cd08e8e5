#pragma once

// zova's own byte streams: small, buffered, with no locale, no exceptions and
// no allocation, so that the same core runs hosted and freestanding. A stream
// reads from a Source or writes to a Sink through a buffer that its owner
// provides; a device is touched only when the buffer runs empty or full.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform.h"

namespace zova {

// Where an input stream's bytes come from.
class Source {
 public:
  // Reads up to `size` bytes into `to`: the count, 0 at the end, -1 on an
  // error.
  virtual std::ptrdiff_t read(unsigned char* to, std::size_t size) = 0;

 protected:
  ~Source() = default;
};

// Where an output stream's bytes go.
class Sink {
 public:
  // Writes all `size` bytes; false when it could not, with `error` set to the
  // system's error number or 0.
  virtual bool write(const unsigned char* from, std::size_t size, std::int32_t& error) = 0;

 protected:
  ~Sink() = default;
};

// A file of the platform as a source and as a sink.
class FileDevice final : public Source, public Sink {
 public:
  explicit FileDevice(platform::File file) : file_(file) {}
  std::ptrdiff_t read(unsigned char* to, std::size_t size) override;
  bool write(const unsigned char* from, std::size_t size, std::int32_t& error) override;

 private:
  platform::File file_;
};

class InStream {
 public:
  // `buffer` must outlive the stream.
  InStream(Source& source, unsigned char* buffer, std::size_t capacity)
      : source_(&source), buffer_(buffer), capacity_(capacity) {}
  // A stream over bytes in memory, which must outlive it.
  InStream(const unsigned char* data, std::size_t size)
      : next_(data), end_(data + size), start_(data) {}

  // The next byte, or -1 once the bytes have run out or a read failed.
  int get() { return next_ != end_ ? *next_++ : underflow(); }

  // Reads up to `size` bytes into `to`; returns how many arrived.
  std::size_t read(unsigned char* to, std::size_t size) { return take(to, size); }

  // Passes over up to `size` bytes; returns how many there were.
  std::size_t skip(std::size_t size) { return take(nullptr, size); }

  // Bytes consumed so far.
  std::uint32_t tell() const { return consumed_ + static_cast<std::uint32_t>(next_ - start_); }

  // Goes back to `position`: possible within the buffered bytes only, which
  // always include the first `capacity` bytes of the stream until that many
  // have been read. Clears the error state. False when not possible.
  bool seek(std::uint32_t position);

  // False once the stream ran out or its source failed: get() gave -1 or a
  // read or skip came up short.
  bool good() const { return !failed_; }

 private:
  int underflow();
  bool refill();
  std::size_t take(unsigned char* to, std::size_t size);  // into `to` unless null

  Source* source_ = nullptr;
  unsigned char* buffer_ = nullptr;
  std::size_t capacity_ = 0;
  const unsigned char* next_ = nullptr;
  const unsigned char* end_ = nullptr;
  const unsigned char* start_ = nullptr;  // of the buffered bytes
  std::uint32_t consumed_ = 0;            // bytes before start_
  bool ended_ = false;                    // the source said it had no more
  bool failed_ = false;
};

class OutStream {
 public:
  // `buffer` must outlive the stream.
  OutStream(Sink& sink, unsigned char* buffer, std::size_t capacity)
      : sink_(&sink), buffer_(buffer), next_(buffer), end_(buffer + capacity) {}

  void put(unsigned char c) {
    if (next_ == end_) drain();
    if (next_ != end_) *next_++ = c;
  }
  void write(const void* from, std::size_t size) {
    if (size <= static_cast<std::size_t>(end_ - next_)) {
      std::memcpy(next_, from, size);
      next_ += size;
    } else {
      writeAcross(from, size);
    }
  }

  // Hands the buffered bytes to the sink. False when this or an earlier
  // write of the sink failed.
  bool flush();

  // True while every write of the sink has succeeded. After a failure the
  // stream drops what it is given.
  bool good() const { return !failed_; }
  // The failed write's error number, 0 where the system gave none.
  std::int32_t error() const { return error_; }

  // Forgets a failure, so that the stream writes again (the console does
  // this: a console that went away must not silence the next line).
  void clear() { failed_ = false; }

 private:
  void drain();
  void writeAcross(const void* from, std::size_t size);

  Sink* sink_;
  unsigned char* buffer_;
  unsigned char* next_;
  unsigned char* end_;
  bool failed_ = false;
  std::int32_t error_ = 0;
};

}  // namespace zova
