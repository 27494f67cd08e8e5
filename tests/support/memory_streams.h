#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "messages/console.h"
#include "stream.h"

namespace zova::test {

// A sink that keeps what it is given, and fails once it holds `room` bytes
// (with the error number `error`), as a full disk does.
class MemorySink final : public Sink {
 public:
  explicit MemorySink(std::size_t room = SIZE_MAX, std::int32_t error = 28)
      : room_(room), error_(error) {}
  bool write(const unsigned char* from, std::size_t size, std::int32_t& error) override;

  std::string bytes;

 private:
  std::size_t room_;
  std::int32_t error_;
};

// A source over `data` that hands out at most `chunk` bytes a read, and
// fails like a device once `good` bytes have been read.
class MemorySource final : public Source {
 public:
  explicit MemorySource(std::string data, std::size_t good = SIZE_MAX, std::size_t chunk = 7)
      : data_(std::move(data)), good_(good), chunk_(chunk) {}
  std::ptrdiff_t read(unsigned char* to, std::size_t size) override;

 private:
  std::string data_;
  std::size_t at_ = 0;
  std::size_t good_;
  std::size_t chunk_;
};

// An input stream over a string, through a small buffer, so that reads
// cross buffer ends.
class StringIn {
 public:
  explicit StringIn(std::string data, std::size_t good = SIZE_MAX)
      : source_(std::move(data), good), stream_(source_, buffer_, sizeof buffer_) {}
  InStream& stream() { return stream_; }

 private:
  MemorySource source_;
  unsigned char buffer_[40];
  InStream stream_;
};

// An output stream into a string.
class StringOut {
 public:
  explicit StringOut(std::size_t room = SIZE_MAX)
      : sink_(room), stream_(sink_, buffer_, sizeof buffer_) {}
  OutStream& stream() { return stream_; }
  // What reached the sink, after a flush.
  const std::string& str() {
    stream_.flush();
    return sink_.bytes;
  }

 private:
  MemorySink sink_;
  unsigned char buffer_[64];
  OutStream stream_;
};

// A console that prints into a string.
class ConsoleText {
 public:
  ConsoleText() : console_(out_.stream()) {}
  Console& console() { return console_; }
  const std::string& str() { return out_.str(); }

 private:
  StringOut out_;
  Console console_;
};

}  // namespace zova::test
