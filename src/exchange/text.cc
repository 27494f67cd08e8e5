#include "exchange/text.h"

namespace zova::exchange {

bool LineReader::next() {
  int c = pending_ != -2 ? pending_ : in_->get();
  pending_ = -2;
  if (number_ == 0 && c == 0xEF) {
    // A byte order mark, or a line that begins with a character of U+F000
    // and up: only the full three bytes are passed over.
    const int c1 = in_->get();
    const int c2 = c1 == 0xBB ? in_->get() : -1;
    if (c1 == 0xBB && c2 == 0xBF) {
      c = in_->get();
    } else {
      size_ = 0;
      ++number_;
      fail(Problem::NotText);  // not UTF-8 text a palette format knows
    }
  }
  if (c < 0) return false;
  ++number_;
  size_ = 0;
  cut_ = false;
  for (;; c = in_->get()) {
    if (c < 0 || c == '\n') break;
    if (c == '\r') {
      const int after = in_->get();
      if (after != '\n' && after >= 0) pending_ = after;
      break;
    }
    if (size_ == MaxLineBytes) {
      if (!lenient_) fail(Problem::LineTooLong);
      cut_ = cut_ || (c != ' ' && c != '\t');
      continue;
    }
    if (!lenient_ && ((c < 0x20 && c != '\t') || c == 0x7F)) fail(Problem::NotText);
    line_[size_++] = static_cast<char>(c);
  }
  return true;
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool Fields::more() {
  while (!rest_.empty() && isBlank(rest_.front())) rest_.remove_prefix(1);
  return !rest_.empty();
}

bool Fields::byte(LineReader& line, std::uint8_t& value) {
  if (!more()) return false;
  std::size_t i = 0;
  std::uint32_t n = 0;
  bool huge = false;  // more than nine digits' worth: not shown in the report
  for (; i < rest_.size() && rest_[i] >= '0' && rest_[i] <= '9'; ++i) {
    if (n <= 99999999) {
      n = n * 10 + static_cast<std::uint32_t>(rest_[i] - '0');
    } else {
      huge = true;
    }
  }
  if (i == 0 || (i < rest_.size() && !isBlank(rest_[i]))) return false;
  if (huge || n > 255) line.fail(Problem::OutOfRange, huge ? 0 : n);
  value = static_cast<std::uint8_t>(n);
  rest_.remove_prefix(i);
  return true;
}

std::string_view Fields::rest() { return more() ? trim(rest_) : std::string_view(); }

std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool hexBytes(std::string_view text, std::uint8_t* bytes, std::size_t count) {
  if (text.size() != 2 * count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const int high = hexDigit(text[2 * i]);
    const int low = hexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return true;
}

void put(OutStream& out, std::string_view text) { out.write(text.data(), text.size()); }

void putDecimal(OutStream& out, std::uint32_t n, unsigned width) {
  char digits[10];
  unsigned i = sizeof digits;
  do {
    digits[--i] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  for (unsigned used = sizeof digits - i; used < width; ++used) out.put(' ');
  out.write(digits + i, sizeof digits - i);
}

void putHex(OutStream& out, std::uint8_t byte, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  out.put(static_cast<unsigned char>(digits[byte >> 4]));
  out.put(static_cast<unsigned char>(digits[byte & 15]));
}

}  // namespace zova::exchange
