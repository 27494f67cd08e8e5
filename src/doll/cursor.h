#pragma once

// The unread part of one configuration line, and the small readers that
// the configuration's lines and the FKiSS lines share.

#include <cstddef>
#include <cstdint>

#include "doll/format.h"

namespace zova::doll {

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isNameChar(char c) { return isAlpha(c) || isDigit(c) || c == '_'; }
inline char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool sameText(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return *a == *b;
}

// The name of an FKiSS event, action or variable, folded to lower case;
// one longer than any FKiSS name is cut, and so matched by none.
inline constexpr std::size_t WordSize = 24;

struct Cursor {
  const char* p;
  const char* end;

  bool atEnd() const { return p == end; }
  char peek() const { return p != end ? *p : '\0'; }
  bool take(char c) {
    if (p == end || *p != c) return false;
    ++p;
    return true;
  }
  void skipBlanks() {
    while (p != end && isBlank(*p)) ++p;
  }
  // A decimal number, with a sign where `sign`; false without a digit or
  // beyond +-999999 (never a size or position of a doll).
  bool number(std::int32_t& value, bool sign) {
    const bool negative = sign && take('-');
    if (!negative && sign) take('+');
    if (p == end || !isDigit(*p)) return false;
    std::int32_t n = 0;
    while (p != end && isDigit(*p)) {
      if (n > 99999) return false;
      n = n * 10 + (*p++ - '0');
    }
    value = negative ? -n : n;
    return true;
  }
  // An FKiSS name: a letter, then letters, digits and "_".
  bool word(char (&out)[WordSize]) {
    if (p == end || !isAlpha(*p)) return false;
    std::size_t n = 0;
    while (p != end && isNameChar(*p)) {
      if (n + 1 < WordSize) out[n++] = fold(*p);
      ++p;
    }
    out[n] = '\0';
    return true;
  }
  // A file name: the bytes up to a blank, ";" or the end. False when there
  // is none or it does not fit.
  bool name(char (&out)[MaxNameSize]) {
    std::size_t n = 0;
    while (p != end && !isBlank(*p) && *p != ';') {
      if (n + 1 == MaxNameSize || *p == '\0') return false;
      out[n++] = *p++;
    }
    out[n] = '\0';
    return n != 0;
  }
};

}  // namespace zova::doll
