#include "messages/console.h"

#include <cstring>

#include "target.h"

namespace zova {

Console& Console::operator<<(std::string_view text) {
  if constexpr (sizeof target::LineEnd == 2) {
    out_->write(text.data(), text.size());
  } else {
    for (const void* lf; (lf = std::memchr(text.data(), '\n', text.size())) != nullptr;) {
      const auto n = static_cast<std::size_t>(static_cast<const char*>(lf) - text.data());
      out_->write(text.data(), n);
      out_->write(target::LineEnd, sizeof target::LineEnd - 1);
      text.remove_prefix(n + 1);
    }
    out_->write(text.data(), text.size());
  }
  return *this;
}

Console& Console::operator<<(std::uint32_t n) {
  char digits[10];
  std::size_t i = sizeof digits;
  do {
    digits[--i] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  out_->write(digits + i, sizeof digits - i);
  return *this;
}

Console& Console::operator<<(std::int32_t n) {
  if (n < 0) out_->put('-');
  // Negated in unsigned arithmetic, which holds the magnitude of INT32_MIN.
  const auto magnitude = static_cast<std::uint32_t>(n);
  return *this << (n < 0 ? 0u - magnitude : magnitude);
}

void Console::endLine() {
  out_->write(target::LineEnd, sizeof target::LineEnd - 1);
  flush();
}

void Console::flush() {
  out_->flush();
  out_->clear();
}

}  // namespace zova
