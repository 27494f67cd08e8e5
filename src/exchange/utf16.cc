#include "exchange/utf16.h"

#include "exchange/bytes.h"

namespace zova::exchange {

void Utf16Decoder::put(std::uint32_t code) {
  const std::size_t n = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  if (full_ || size_ + n > Room) {
    full_ = true;  // no later, shorter character slips in
    if (code > ' ' && code != 0x7F) cut_ = true;
    return;
  }
  // The continuation bytes from the last, then the lead byte.
  for (std::size_t i = n - 1; i > 0; --i, code >>= 6)
    text_[size_ + i] = static_cast<char>(0x80 | (code & 0x3F));
  text_[size_] = static_cast<char>(n == 1 ? code : (0xF00u >> n & 0xFF) | code);
  size_ += n;
}

void Utf16Decoder::add(std::uint16_t unit) {
  const std::uint32_t high = high_;
  high_ = 0;
  if ((unit & 0xFC00) == 0xDC00) {
    put(high != 0 ? 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00u) : 0xFFFD);
    return;
  }
  if (high != 0) put(0xFFFD);
  if ((unit & 0xFC00) == 0xD800) {
    high_ = unit;
  } else {
    put(unit);
  }
}

const char* Utf16Decoder::text() {
  if (high_ != 0) put(0xFFFD);
  high_ = 0;
  return text_;
}

std::uint32_t toUtf16(const char* text, OutStream* out) {
  std::uint32_t units = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    // The bytes of the character its lead byte says: 0 for a byte that leads none.
    const std::size_t n = *p < 0x80 ? 1 : *p < 0xC0 ? 0 : *p < 0xE0 ? 2 : *p < 0xF0 ? 3 : *p < 0xF8 ? 4 : 0;
    std::uint32_t code = *p & (n == 1 ? 0x7Fu : 0x7Fu >> n);
    std::size_t got = 1;
    while (got < n && (p[got] & 0xC0) == 0x80) code = code << 6 | (p[got++] & 0x3Fu);
    if (got != n || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    p += got;
    if (code >= 0x10000) {
      // The high surrogate, then the low one as the unit.
      if (out != nullptr) putBe16(*out, static_cast<std::uint16_t>(0xD800 + ((code - 0x10000) >> 10)));
      code = 0xDC00 + ((code - 0x10000) & 0x3FF);
      ++units;
    }
    if (out != nullptr) putBe16(*out, static_cast<std::uint16_t>(code));
    ++units;
  }
  return units;
}

}  // namespace zova::exchange
