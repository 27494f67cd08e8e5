#include "doll/cel.h"

#include "palette/format.h"

namespace zova::doll {
namespace {

std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Passes over `size` bytes, more than a size_t may hold on a 32-bit target.
bool skipAll(InStream& in, std::uint64_t size) {
  constexpr std::uint64_t Piece = std::uint64_t{1} << 20;
  while (size != 0) {
    const std::size_t n = static_cast<std::size_t>(size < Piece ? size : Piece);
    if (in.skip(n) != n) return false;
    size -= n;
  }
  return true;
}

}  // namespace

CelCheck checkCel(InStream& in, CelShape& shape, std::uint64_t maxPixelBytes) {
  unsigned char h[CelHeaderSize];
  if (in.read(h, OldCelHeaderSize) != OldCelHeaderSize) return CelCheck::Short;
  CelShape s;
  if (h[0] == Magic[0] && h[1] == Magic[1] && h[2] == Magic[2] && h[3] == Magic[3]) {
    const std::size_t rest = CelHeaderSize - OldCelHeaderSize;
    if (in.read(h + OldCelHeaderSize, rest) != rest) return CelCheck::Short;
    const bool palette = h[4] == PaletteCelMark && (h[5] == 4 || h[5] == 8);
    const bool trueColor = h[4] == TrueColorCelMark && h[5] == 32;
    if (!palette && !trueColor) return CelCheck::NotACel;
    s.bits = h[5];
    s.dataOffset = CelHeaderSize;
    s.width = le16(h + 8);
    s.height = le16(h + 10);
    s.xOffset = static_cast<std::int16_t>(le16(h + 12));
    s.yOffset = static_cast<std::int16_t>(le16(h + 14));
  } else {
    s.bits = 4;
    s.dataOffset = OldCelHeaderSize;
    s.width = le16(h);
    s.height = le16(h + 2);
  }
  if (pixelBytes(s) > maxPixelBytes) {
    shape = s;
    return CelCheck::TooLarge;
  }
  if (!skipAll(in, pixelBytes(s))) return CelCheck::Short;
  s.usable = true;
  shape = s;
  return CelCheck::Ok;
}

}  // namespace zova::doll
