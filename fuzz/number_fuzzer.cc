// Reads arbitrary text as a switch value and compares the number reader with
// a plain 64-bit computation taken mod 2^32, and the switch checks with it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "messages/error.h"
#include "support.h"
#include "switches.h"

namespace {

using fuzz::check;

std::int64_t reference(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::uint64_t n = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = (n * 10 + (s[i] - '0')) % 4294967296u;
  if (negative) n = (4294967296u - n) % 4294967296u;
  return n >= 2147483648u ? std::int64_t(n) - 4294967296 : std::int64_t(n);
}

bool accepted(char letter, const std::string& value) {
  zova::Options options;
  const std::string arg = letter + value;
  try {
    zova::applySwitch(options, arg.c_str());
    return true;
  } catch (const zova::XERR& e) {
    check(e.type == zova::ErrorBadSwitch);
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  const std::int64_t n = reference(text);
  check(zova::readNumber(text.c_str()) == n);
  check(accepted('c', text) == (n >= 0 && n <= 256));
  check(accepted('P', text) == (n >= 0 && n <= 10));
  check(accepted('s', text) == (n >= 0 && n <= 10));
  check(accepted('B', text) == (n == 0 || n == 12 || n == 24));
  check(accepted('o', text));
  // A 16-bit build keeps the low 16 bits, as a signed value.
  const std::int64_t low = (n % 65536 + 65536) % 65536;
  check(zova::narrowToInt(static_cast<std::int32_t>(n), 16) == (low >= 32768 ? low - 65536 : low));
  return 0;
}
