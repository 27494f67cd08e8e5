#include "exchange/bytes.h"
#include "exchange/formats.h"
#include "exchange/utf16.h"

namespace zova::exchange {
namespace {

//   Big-endian throughout. A version 1 block, and a version 2 block after it
//   (or alone):
//        2  version, 1 or 2
//        2  colour count
//       10  each colour: colour space, four 16-bit channels; in version 2
//           a 32-bit length in UTF-16 units, the name's terminating 0
//           included, and that many units
//   Spaces read: 0 RGB (R G B, 0..65535), 1 HSB (hue as a fraction of the
//   circle in 65536ths, saturation and brightness 0..65535), 2 CMYK (C M Y
//   K, 0 for full ink, 65535 for none), 8 grey (0..10000, 10000 black).
constexpr std::uint16_t RgbSpace = 0;
constexpr std::uint16_t HsbSpace = 1;
constexpr std::uint16_t CmykSpace = 2;
constexpr std::uint16_t GreySpace = 8;

// num / den to the nearest integer, halves up, at most 255: by comparison
// alone, since DOS has no 64-bit division.
std::uint8_t nearest(std::uint64_t num, std::uint64_t den) {
  unsigned r = 0;
  for (unsigned bit = 128; bit != 0; bit >>= 1) {
    if (2 * (r + bit) * den <= 2 * num + den) r += bit;
  }
  return static_cast<std::uint8_t>(r);
}

// The colour of a swatch of `space` with channels `w`, each of R G B the
// nearest to the exact value: R G B as num[i] / den of 255.
Rgb convert(std::uint16_t space, const std::uint16_t (&w)[4]) {
  std::uint64_t num[3];
  std::uint64_t den = 65535;
  const std::uint64_t full = 65535;
  if (space == HsbSpace) {
    // Each channel one of v, q, p, t of the sixth the hue is in.
    den = full * full * 65536;
    const std::uint32_t sixths = std::uint32_t{w[0]} * 6;
    const std::uint32_t f = sixths & 0xFFFF;  // the fraction into the sixth, in 65536ths
    const std::uint64_t b = w[2];
    const std::uint64_t s = w[1];
    const std::uint64_t vqpt[4] = {b * full * 65536, b * (full * 65536 - s * f),
                                   b * (full - s) * 65536, b * (full * 65536 - s * (65536 - f))};
    static constexpr unsigned char pick[6][3] = {{0, 3, 2}, {1, 0, 2}, {2, 0, 3},
                                                 {2, 1, 0}, {3, 2, 0}, {0, 2, 1}};
    for (unsigned i = 0; i < 3; ++i) num[i] = vqpt[pick[sixths >> 16][i]];
  } else if (space == CmykSpace) {
    // The plain formula: 255 (1 - ink) (1 - black).
    den = full * full;
    for (unsigned i = 0; i < 3; ++i) num[i] = std::uint64_t{w[i]} * w[3];
  } else if (space == GreySpace) {
    den = 10000;
    for (std::uint64_t& n : num) n = 10000 - (w[0] < 10000 ? w[0] : 10000u);
  } else {
    // c x 257 comes back as c.
    for (unsigned i = 0; i < 3; ++i) num[i] = w[i];
  }
  std::uint8_t c[3];
  for (unsigned i = 0; i < 3; ++i) c[i] = nearest(num[i] * 255, den);
  return {c[0], c[1], c[2]};
}

// Passes over a name that is not kept.
void skipName(InStream& in, Report& report) {
  const std::uint32_t units = readBe32(in, report);
  for (std::uint32_t i = 0; i < units; ++i) readBe16(in, report);
}

void readName(InStream& in, Report& report, Palette& palette, unsigned index) {
  const std::uint32_t units = readBe32(in, report);
  Utf16Decoder name;
  for (std::uint32_t i = 0; i < units; ++i) {
    const std::uint16_t unit = readBe16(in, report);
    if (unit == 0 && i + 1 == units) break;  // the terminator
    name.add(unit);
  }
  const char* text = name.text();  // first: a waiting high surrogate adds to the size
  setColorName(palette, index, text, name.size());
  if (name.cut()) markCut(palette, index);
}

// One block of colours after its version, those `window` keeps into
// `palette`; returns its count. The `first` block read counts the colours
// converted: a version 2 block after version 1 repeats its colours.
std::uint16_t readBlock(InStream& in, Palette& palette, Report& report, bool named,
                        const Window& window, bool first) {
  const std::uint16_t count = readBe16(in, report);
  if (count == 0) fail(report, Problem::NoColors);
  if (count > window.limit()) fail(report, Problem::TooManyColors, 0, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint16_t space = readBe16(in, report);
    if (space != RgbSpace && space != HsbSpace && space != CmykSpace && space != GreySpace) {
      fail(report, Problem::AcoColorSpace, 0, space, i);
    }
    std::uint16_t w[4];
    for (std::uint16_t& value : w) value = readBe16(in, report);
    const Rgb c = convert(space, w);
    if (space == CmykSpace) {
      if (first) ++palette.converted;
      palette.notices |= Notice::Cmyk;
    }
    const bool kept = window.keeps(i);
    if (kept) palette.colors[i - window.first] = c;
    if (named && kept) {
      readName(in, report, palette, i - window.first);
    } else if (named) {
      skipName(in, report);
    }
  }
  return count;
}

void writeBlock(OutStream& out, const Palette& palette, std::uint16_t version) {
  putBe16(out, version);
  putBe16(out, static_cast<std::uint16_t>(palette.count));
  for (unsigned i = 0; i < palette.count; ++i) {
    const Rgb& c = palette.colors[i];
    putBe16(out, RgbSpace);
    putBe16(out, static_cast<std::uint16_t>(c.r * 257));
    putBe16(out, static_cast<std::uint16_t>(c.g * 257));
    putBe16(out, static_cast<std::uint16_t>(c.b * 257));
    putBe16(out, 0);
    if (version == 2) {
      putBe32(out, toUtf16(palette.names[i], nullptr) + 1);
      toUtf16(palette.names[i], &out);
      putBe16(out, 0);
    }
  }
}

}  // namespace

void readAco(InStream& in, Palette& palette, Report& report, const Window& window) {
  clear(palette);
  std::uint16_t version = readBe16(in, report);
  if (version != 1 && version != 2) fail(report, Problem::BadVersion, 0, version);
  std::uint16_t count = readBlock(in, palette, report, version == 2, window, true);
  if (version == 1) {
    // A version 2 block may follow with the same colours and their names.
    const int next = in.get();
    if (next >= 0) {
      version = static_cast<std::uint16_t>(next << 8 | readByte(in, report));
      if (version != 2) fail(report, Problem::AcoTrailing);
      const std::uint16_t named = readBlock(in, palette, report, true, window, false);
      if (named != count) fail(report, Problem::CountDisagrees, 0, count, named);
    }
  }
  if (in.get() >= 0) fail(report, Problem::AcoTrailing);
  palette.total = count;
  palette.count = window.kept(count);
}

void writeAco(OutStream& out, const Palette& palette) {
  writeBlock(out, palette, 1);
  writeBlock(out, palette, 2);
}

}  // namespace zova::exchange
