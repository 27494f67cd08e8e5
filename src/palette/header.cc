#include "palette/header.h"

#include <algorithm>

namespace zova {
namespace {

std::uint16_t get16(const unsigned char* p) {
  return static_cast<std::uint16_t>(unsigned{p[0]} | unsigned{p[1]} << 8);
}

std::uint32_t get32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

void put16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

void put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

KcfHeader KcfHeader::decode(const HeaderBytes& bytes) {
  const unsigned char* p = bytes.data();
  KcfHeader h;
  std::copy(p, p + 4, h.magic.begin());
  h.mark = p[4];
  h.bitsPerColor = p[5];
  h.reserved1 = get16(p + 6);
  h.colorCount = get16(p + 8);
  h.groupCount = get16(p + 10);
  h.reserved2 = get16(p + 12);
  h.reserved3 = get16(p + 14);
  for (int i = 0; i < 4; ++i) h.reserved4[i] = get32(p + 16 + 4 * i);
  return h;
}

HeaderBytes KcfHeader::encode() const {
  HeaderBytes bytes{};
  unsigned char* p = bytes.data();
  std::copy(magic.begin(), magic.end(), p);
  p[4] = mark;
  p[5] = bitsPerColor;
  put16(p + 6, reserved1);
  put16(p + 8, colorCount);
  put16(p + 10, groupCount);
  put16(p + 12, reserved2);
  put16(p + 14, reserved3);
  for (int i = 0; i < 4; ++i) put32(p + 16 + 4 * i, reserved4[i]);
  return bytes;
}

bool KcfHeader::hasMagic() const { return std::equal(magic.begin(), magic.end(), Magic); }

bool KcfHeader::reservedIsZero() const {
  return reserved1 == 0 && reserved2 == 0 && reserved3 == 0 &&
         std::all_of(reserved4.begin(), reserved4.end(), [](std::uint32_t w) { return w == 0; });
}

}  // namespace zova
