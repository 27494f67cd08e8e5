#include "console_text.h"

#include <iconv.h>

#include <stdexcept>
#include <string>

namespace zova::test {

std::string consoleText(std::string_view utf8) {
#ifdef ZOVA_UTF8_MESSAGES
  return std::string(utf8);
#else
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open CP932");
  std::string in(utf8);
  std::string out(in.size() * 2 + 1, '\0');
  char* src = in.data();
  std::size_t srcLeft = in.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) throw std::runtime_error("iconv to CP932");
  out.resize(out.size() - dstLeft);
  return out;
#endif
}

std::string summaryText(unsigned groups, unsigned colors, unsigned bits) {
  return "パレット組数 = " + std::to_string(groups) + "  色数 = " + std::to_string(colors) +
         "  １色あたりのビット数 = " + std::to_string(bits) + "\n";
}

}  // namespace zova::test
