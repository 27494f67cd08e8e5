#include "exchange/utf16.h"

namespace zova::exchange {

void Utf16Decoder::put(std::uint32_t code) {
  unsigned char bytes[4];
  std::size_t n = 0;
  if (code < 0x80) {
    bytes[n++] = static_cast<unsigned char>(code);
  } else if (code < 0x800) {
    bytes[n++] = static_cast<unsigned char>(0xC0 | code >> 6);
    bytes[n++] = static_cast<unsigned char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    bytes[n++] = static_cast<unsigned char>(0xE0 | code >> 12);
    bytes[n++] = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
    bytes[n++] = static_cast<unsigned char>(0x80 | (code & 0x3F));
  } else {
    bytes[n++] = static_cast<unsigned char>(0xF0 | code >> 18);
    bytes[n++] = static_cast<unsigned char>(0x80 | (code >> 12 & 0x3F));
    bytes[n++] = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
    bytes[n++] = static_cast<unsigned char>(0x80 | (code & 0x3F));
  }
  if (full_ || size_ + n > Room) {
    full_ = true;  // no later, shorter character slips in
    if (code > ' ' && code != 0x7F) cut_ = true;
    return;
  }
  for (std::size_t i = 0; i < n; ++i) text_[size_++] = static_cast<char>(bytes[i]);
}

void Utf16Decoder::add(std::uint16_t unit) {
  if (high_ != 0 && unit >= 0xDC00 && unit <= 0xDFFF) {
    put(0x10000 + ((std::uint32_t{high_} - 0xD800) << 10) + (unit - 0xDC00u));
    high_ = 0;
    return;
  }
  if (high_ != 0) put(0xFFFD);
  high_ = 0;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    high_ = unit;
  } else {
    put(unit >= 0xDC00 && unit <= 0xDFFF ? 0xFFFD : unit);
  }
}

const char* Utf16Decoder::text() {
  if (high_ != 0) put(0xFFFD);
  high_ = 0;
  return text_;
}

std::uint32_t nextCode(const unsigned char*& p) {
  std::uint32_t code = 0xFFFD;
  std::size_t n = 1;
  if (*p < 0x80) {
    code = *p;
  } else if ((*p & 0xE0) == 0xC0) {
    code = *p & 0x1Fu;
    n = 2;
  } else if ((*p & 0xF0) == 0xE0) {
    code = *p & 0x0Fu;
    n = 3;
  } else if ((*p & 0xF8) == 0xF0) {
    code = *p & 0x07u;
    n = 4;
  }
  std::size_t got = 1;
  while (got < n && (p[got] & 0xC0) == 0x80) code = code << 6 | (p[got++] & 0x3Fu);
  if (got != n || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    code = 0xFFFD;
    n = got;
  }
  p += n;
  return code;
}

}  // namespace zova::exchange
