#include "switches.h"

#include "messages/error.h"
#include "palette/format.h"
#include "target.h"

namespace zova {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::int32_t switchNumber(const char* value) {
  return narrowToInt(readNumber(value), target::IntBits);
}

std::int32_t numberInRange(const char* value, std::int32_t low, std::int32_t high) {
  const std::int32_t n = switchNumber(value);
  if (n < low || n > high) raise(ErrorBadSwitch);
  return n;
}

}  // namespace

bool isSwitch(const char*& cursor) {
  if (*cursor == '/') {
    ++cursor;
    return true;
  }
  if (*cursor == '-') {
    ++cursor;
    return *cursor != '-';
  }
  return false;
}

std::int32_t readNumber(const char* text) {
  while (isBlank(*text)) ++text;
  const bool negative = *text == '-';
  if (*text == '+' || *text == '-') ++text;
  std::uint32_t n = 0;
  for (; *text >= '0' && *text <= '9'; ++text) n = n * 10 + static_cast<std::uint32_t>(*text - '0');
  if (negative) n = 0u - n;
  return static_cast<std::int32_t>(n);
}

void applySwitch(Options& options, const char* letter) {
  const char* value = letter + (*letter != '\0');
  switch (*letter) {
    case 'o':
    case 'O': options.outputName = value; return;
    case 'b':
    case 'B': {
      const std::int32_t bits = switchNumber(value);
      if (bits != 0 && bits != 12 && bits != 24) raise(ErrorBadSwitch);
      options.overrides.bits = static_cast<std::uint8_t>(bits);
      return;
    }
    case 'c':
    case 'C':
      options.overrides.colors = static_cast<std::uint16_t>(numberInRange(value, 0, MaxColors));
      return;
    case 'p':
    case 'P':
      options.overrides.groups =
          static_cast<std::uint16_t>(numberInRange(value, 0, MaxOutputGroups));
      return;
    case 's':
    case 'S': options.skip = static_cast<std::uint16_t>(numberInRange(value, 0, MaxSkip)); return;
    default: raise(ErrorBadSwitch);
  }
}

}  // namespace zova
