#pragma once

#include <cstdint>
#include <string_view>

#include "stream.h"

namespace zova {

// Standard output as the program's texts need it: every "\n" in a text
// reaches the stream as the platform's line end, numbers are written in
// plain decimal digits, and ending a line flushes. A write that fails is
// forgotten: a console that went away never stops the run.
class Console {
 public:
  // `out` must outlive the console.
  explicit Console(OutStream& out) : out_(&out) {}

  Console& operator<<(std::string_view text);
  Console& operator<<(const char* text) { return *this << std::string_view(text); }
  Console& operator<<(std::int32_t n);
  Console& operator<<(std::uint32_t n);

  // Writes a line end and flushes.
  void endLine();
  void flush();

 private:
  OutStream* out_;
};

// A console on a file of the platform, standard output in practice, with a
// buffer of its own: what every program's entry sets up.
class FileConsole {
 public:
  explicit FileConsole(platform::File file)
      : device_(file), out_(device_, buffer_, sizeof buffer_), console_(out_) {}
  FileConsole(const FileConsole&) = delete;
  FileConsole& operator=(const FileConsole&) = delete;

  Console& console() { return console_; }

 private:
  FileDevice device_;
  unsigned char buffer_[512];  // longer than a line of any text but a file name
  OutStream out_;
  Console console_;
};

}  // namespace zova
