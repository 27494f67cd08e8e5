#include "exchange/bytes.h"
#include "exchange/formats.h"

namespace zova::exchange {
namespace {

//   offset  size  field
//        0   768  256 x R G B
//      768     2  colour count, big-endian            (772-byte files only)
//      770     2  transparent index, 0xFFFF for none  (772-byte files only)
constexpr std::size_t TableBytes = 3 * MaxColors;
constexpr std::size_t TrailerBytes = 4;

}  // namespace

void readAct(InStream& in, Palette& palette, Report& report, const Window& window) {
  clear(palette);
  unsigned char bytes[TableBytes + TrailerBytes + 1];
  const std::size_t size = in.read(bytes, sizeof bytes);
  if (size != TableBytes && size != TableBytes + TrailerBytes) {
    // A file of more bytes than a trailer holds is counted on to its end.
    std::uint32_t total = static_cast<std::uint32_t>(size);
    if (size == sizeof bytes) {
      unsigned char rest[64];
      for (std::size_t n; (n = in.read(rest, sizeof rest)) != 0;)
        total += static_cast<std::uint32_t>(n);
    }
    fail(report, Problem::ActSize, 0, total);
  }
  std::uint16_t count = MaxColors;
  if (size == TableBytes + TrailerBytes) {
    count = static_cast<std::uint16_t>(bytes[TableBytes] << 8 | bytes[TableBytes + 1]);
    if (count == 0 || count > MaxColors) fail(report, Problem::ActCount, 0, count);
    const auto transparent =
        static_cast<std::uint16_t>(bytes[TableBytes + 2] << 8 | bytes[TableBytes + 3]);
    if (transparent != 0xFFFF && transparent >= MaxColors) {
      fail(report, Problem::ActTransparent, 0, transparent);
    }
    palette.hasTransparent = true;
    palette.transparent = transparent;
  }
  for (unsigned i = 0; i < count; ++i) {
    if (window.keeps(i)) {
      palette.colors[i - window.first] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
    }
  }
  palette.total = count;
  palette.count = window.kept(count);
}

void writeAct(OutStream& out, const Palette& palette) {
  for (unsigned i = 0; i < MaxColors; ++i) {
    const Rgb c = i < palette.count ? palette.colors[i] : Rgb{};
    out.put(c.r);
    out.put(c.g);
    out.put(c.b);
  }
  putBe16(out, palette.count);
  // Another .act's index, else colour 0, transparent in KiSS.
  putBe16(out, palette.hasTransparent ? palette.transparent : 0);
}

}  // namespace zova::exchange
