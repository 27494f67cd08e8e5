#pragma once

// UTF-16 names of the binary formats, as UTF-8 in memory.

#include <cstddef>
#include <cstdint>

#include "exchange/palette.h"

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

// Calls put(unit) for each UTF-16 unit of the NUL-terminated UTF-8 `text`
// (an invalid byte as U+FFFD) and returns how many there were.
template <class Put>
std::uint32_t toUtf16(const char* text, Put&& put);

// The next code point of UTF-8 at `p`, U+FFFD for an invalid byte; `p`
// moves past it.
std::uint32_t nextCode(const unsigned char*& p);

template <class Put>
std::uint32_t toUtf16(const char* text, Put&& put) {
  std::uint32_t units = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    const std::uint32_t code = nextCode(p);
    if (code >= 0x10000) {
      put(static_cast<std::uint16_t>(0xD800 + ((code - 0x10000) >> 10)));
      put(static_cast<std::uint16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
      units += 2;
    } else {
      put(static_cast<std::uint16_t>(code));
      units += 1;
    }
  }
  return units;
}

}  // namespace zova::exchange
