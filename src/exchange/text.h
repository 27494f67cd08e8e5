#pragma once

// Lines of a text palette file in, and the pieces of one out.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exchange/problem.h"
#include "target.h"
#include "stream.h"

namespace zova::exchange {

// The longest line a text format reads, its line end not counted: room
// for a name of NameSize bytes on a GIMP palette's line.
inline constexpr std::size_t MaxLineBytes = target::HoldsGroups ? 2047 : 255;

// Reads a text file line by line. A line ends at LF, CR LF or a lone CR; the
// last one may lack its end. A UTF-8 byte order mark before the first line
// is passed over.
class LineReader {
 public:
  // `in` and `report` must outlive the reader. A `lenient` reader keeps a
  // line longer than MaxLineBytes as its first MaxLineBytes bytes (cut()
  // says so) and control characters in it, where others fail.
  LineReader(InStream& in, Report& report, bool lenient = false)
      : in_(&in), report_(&report), lenient_(lenient) {}

  // The next line, without its end, into text(). False at the end of the
  // file. Fails (LineTooLong, NotText: a byte below 0x20 other than a tab,
  // or 0x7F) with the line's number; bytes past a cut are not looked at.
  // A source that fails looks like the end of the file here: the caller
  // checks its source.
  bool next();
  // The line had more than blanks past its first MaxLineBytes bytes.
  bool cut() const { return cut_; }

  std::string_view text() const { return {line_, size_}; }
  std::uint32_t number() const { return number_; }

  // Fails with `problem` and this line's number.
  [[noreturn]] void fail(Problem problem, std::uint32_t a = 0, std::uint32_t b = 0) {
    exchange::fail(*report_, problem, number_, a, b);
  }

 private:
  InStream* in_;
  Report* report_;
  char line_[MaxLineBytes];
  std::size_t size_ = 0;
  std::uint32_t number_ = 0;
  bool lenient_;
  bool cut_ = false;
  int pending_ = -2;  // a byte read ahead after a CR; -2 for none
};

// Pieces of a line, read from its front.
class Fields {
 public:
  explicit Fields(std::string_view text) : rest_(text) {}

  // Passes over blanks (spaces and tabs); true when something follows.
  bool more();
  // A decimal number 0..255 after any blanks, ended by a blank or the end of
  // the line. False when there is none; OutOfRange through `line` for a
  // larger one.
  bool byte(LineReader& line, std::uint8_t& value);
  // What is left, without blanks around it.
  std::string_view rest();

 private:
  std::string_view rest_;
};

// The line without blanks at either end.
std::string_view trim(std::string_view text);

// Parses exactly 2 x count hex digits in `text` into `bytes`; false when
// `text` is anything else.
bool hexBytes(std::string_view text, std::uint8_t* bytes, std::size_t count);

// Text out.
void put(OutStream& out, std::string_view text);
// n in decimal, padded with spaces on the left to `width` characters.
void putDecimal(OutStream& out, std::uint32_t n, unsigned width = 0);
// A byte as two hex digits, upper or lower case.
void putHex(OutStream& out, std::uint8_t byte, bool upper);

}  // namespace zova::exchange
