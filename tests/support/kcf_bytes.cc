#include "kcf_bytes.h"

namespace zova::test {

std::string kcfHeader(std::uint8_t bits, std::uint16_t colors, std::uint16_t groups,
                      std::uint8_t mark) {
  std::string h(32, '\0');
  h.replace(0, 4, "KiSS");
  h[4] = static_cast<char>(mark);
  h[5] = static_cast<char>(bits);
  h[8] = static_cast<char>(colors & 0xFF);
  h[9] = static_cast<char>(colors >> 8);
  h[10] = static_cast<char>(groups & 0xFF);
  h[11] = static_cast<char>(groups >> 8);
  return h;
}

std::string record12(unsigned r, unsigned g, unsigned b) {
  return {static_cast<char>((r & 15) << 4 | (b & 15)), static_cast<char>(g & 15)};
}

std::string patternRecords(std::uint8_t bits, std::uint16_t colors, std::uint16_t groups,
                           unsigned variant) {
  std::string out;
  for (unsigned g = 0; g < groups; ++g) {
    for (unsigned c = 0; c < colors; ++c) {
      const unsigned v = g * 7 + c * 3 + variant * 11;
      if (bits == 24) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v * 5 + 1) & 0xFF);
        out += static_cast<char>((v * 13 + 2) & 0xFF);
      } else {
        out += record12(v, v * 5 + 1, v * 13 + 2);
      }
    }
  }
  return out;
}

std::string kcfFile(std::uint8_t bits, std::uint16_t colors, std::uint16_t groups,
                    unsigned variant) {
  return kcfHeader(bits, colors, groups) + patternRecords(bits, colors, groups, variant);
}

}  // namespace zova::test
