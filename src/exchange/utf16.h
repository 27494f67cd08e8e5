#pragma once

// UTF-16 names of the binary formats, as UTF-8 in memory.

#include <cstddef>
#include <cstdint>

#include "exchange/palette.h"
#include "stream.h"

namespace zova::exchange {

// Builds UTF-8 from UTF-16 units, within a name's room (NameSize, its NUL
// included): a lone surrogate becomes U+FFFD; past the room the text is cut
// at a character boundary.
class Utf16Decoder {
 public:
  static constexpr std::size_t Room = NameSize - 1;
  void add(std::uint16_t unit);
  // The text so far, a waiting high surrogate counted as U+FFFD: called
  // before size().
  const char* text();
  std::size_t size() const { return size_; }
  bool cut() const { return cut_; }

 private:
  void put(std::uint32_t code);
  char text_[Room + 1] = {};
  std::size_t size_ = 0;
  std::uint16_t high_ = 0;
  bool full_ = false;
  bool cut_ = false;  // more than blanks dropped
};

// The UTF-16 units of the NUL-terminated UTF-8 `text` (an invalid byte as
// U+FFFD): written big-endian to `out` where it is given, and counted.
std::uint32_t toUtf16(const char* text, OutStream* out);

}  // namespace zova::exchange
