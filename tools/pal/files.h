#pragma once

// zova-pal's inputs: each opened for one read, a file that is not regular
// held in memory so that it is read once, and the checks of names.

#include <cstddef>
#include <cstdint>

#include "exchange/format.h"
#include "exchange/palette.h"
#include "messages/console.h"
#include "platform.h"
#include "stream.h"

namespace zova::pal {

// A file as a source that remembers whether a read failed, which a stream
// takes for the end of the file.
class CheckedFile final : public Source {
 public:
  explicit CheckedFile(platform::File file = platform::NoFile) : file_(file) {}
  std::ptrdiff_t read(unsigned char* to, std::size_t size) override {
    const std::ptrdiff_t n = platform::read(file_, to, size);
    if (n < 0) failed_ = true;
    return n;
  }
  bool failed() const { return failed_; }

 private:
  platform::File file_;
  bool failed_ = false;
};

// An input opened for one read: a regular file from the system, any other
// (a pipe, <(...)) from the bytes its one read gave, held for the run where
// the target has room (8 MiB; one input at a time, each read to its end
// before the next) and refused where it has not.
class Input {
 public:
  Input(unsigned char* buffer, std::size_t size) : buffer_(buffer), size_(size) {}
  ~Input() {
    if (file_ != platform::NoFile) platform::close(file_);
  }
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Opens `name`; false, reported to `console` where given, when it cannot
  // be read, or, where the target cannot hold its bytes, is not a regular file.
  bool open(const char* name, Console* console);
  InStream& in() { return in_; }
  // A read of the system failed: the stream took it for the end.
  bool failed() const { return source_.failed(); }

 private:
  bool say(Console* console, const char* name, const char* what) {
    if (console != nullptr) {
      *console << name << ": " << what;
      console->endLine();
    }
    return false;
  }

  unsigned char* buffer_;
  std::size_t size_;
  platform::File file_ = platform::NoFile;
  CheckedFile source_;
  InStream in_{nullptr, 0};
};

// The same text.
bool same(const char* a, const char* b);

// The same file by its text or by what the system says of the two names.
bool sameFile(const char* a, const char* b);

// Patterns are the shell's or the command line's to expand: an output
// named by one is refused, never taken as a name.
bool isPattern(const char* name);

// What an input's first bytes and name say it is; Unknown, reported, when
// it cannot be opened or told.
exchange::Format inputFormat(const char* name, Console& console);

// Reads the exchange file `name` of `format` into `into` through `buffer`,
// the colours that `window` keeps (by default every colour a palette
// holds); false, reported to `console` where given, when it cannot be.
bool readExchange(const char* name, exchange::Format format, exchange::Palette& into,
                  Console* console, unsigned char* buffer, std::size_t size,
                  const exchange::Window& window = {0, true});

}  // namespace zova::pal
