#include "exchange/bytes.h"
#include "exchange/formats.h"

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

std::uint8_t channel(std::uint16_t value) {
  // To the nearest 8-bit value; c x 257 comes back as c.
  return nearest(std::uint64_t{value} * 255, 65535);
}

// A colour of HSB channels, each of R G B the nearest to the exact value.
Rgb fromHsb(std::uint16_t hue, std::uint16_t saturation, std::uint16_t brightness) {
  const std::uint64_t full = 65535;
  const std::uint64_t den = full * full * 65536;  // of every value below
  const std::uint32_t sixths = std::uint32_t{hue} * 6;
  const std::uint32_t f = sixths & 0xFFFF;  // the fraction into the sixth, in 65536ths
  const std::uint64_t b = brightness;
  const std::uint64_t s = saturation;
  const std::uint64_t v = b * full * 65536;
  const std::uint64_t p = b * (full - s) * 65536;
  const std::uint64_t q = b * (full * 65536 - s * f);
  const std::uint64_t t = b * (full * 65536 - s * (65536 - f));
  std::uint64_t rgb[3];
  switch (sixths >> 16) {
    case 0: rgb[0] = v, rgb[1] = t, rgb[2] = p; break;
    case 1: rgb[0] = q, rgb[1] = v, rgb[2] = p; break;
    case 2: rgb[0] = p, rgb[1] = v, rgb[2] = t; break;
    case 3: rgb[0] = p, rgb[1] = q, rgb[2] = v; break;
    case 4: rgb[0] = t, rgb[1] = p, rgb[2] = v; break;
    default: rgb[0] = v, rgb[1] = p, rgb[2] = q; break;
  }
  return {nearest(rgb[0] * 255, den), nearest(rgb[1] * 255, den), nearest(rgb[2] * 255, den)};
}

// The plain formula: each of R G B is 255 (1 - ink) (1 - black).
std::uint8_t fromCmyk(std::uint16_t ink, std::uint16_t black) {
  return nearest(std::uint64_t{ink} * black * 255, std::uint64_t{65535} * 65535);
}

// UTF-8 of a name, built within NameSize bytes.
class NameBuilder {
 public:
  void add(std::uint32_t code) {
    unsigned char bytes[4];
    std::size_t n = 0;
    if (code < 0x80) {
      bytes[n++] = static_cast<unsigned char>(code);
    } else if (code < 0x800) {
      bytes[n++] = static_cast<unsigned char>(0xC0 | code >> 6);
      bytes[n++] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      bytes[n++] = static_cast<unsigned char>(0xE0 | code >> 12);
      bytes[n++] = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
      bytes[n++] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    } else {
      bytes[n++] = static_cast<unsigned char>(0xF0 | code >> 18);
      bytes[n++] = static_cast<unsigned char>(0x80 | (code >> 12 & 0x3F));
      bytes[n++] = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
      bytes[n++] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    }
    if (full_ || size_ + n > NameSize - 1) {
      full_ = true;  // cut here: no later, shorter character slips in
      if (code > ' ' && code != 0x7F) lost_ = true;
      return;
    }
    for (std::size_t i = 0; i < n; ++i) text_[size_++] = static_cast<char>(bytes[i]);
  }
  // Names colour `index`, a cut counted as setColorName counts one.
  void store(Palette& palette, unsigned index) const {
    setColorName(palette, index, text_, size_);
    if (lost_) markCut(palette, index);
  }

 private:
  char text_[NameSize] = {};
  std::size_t size_ = 0;
  bool full_ = false;
  bool lost_ = false;  // more than blanks cut
};

// Passes over a name that is not kept.
void skipName(InStream& in, Report& report) {
  const std::uint32_t units = readBe32(in, report);
  for (std::uint32_t i = 0; i < units; ++i) readBe16(in, report);
}

void readName(InStream& in, Report& report, Palette& palette, unsigned index) {
  const std::uint32_t units = readBe32(in, report);
  NameBuilder name;
  std::uint32_t high = 0;  // a high surrogate waiting for its low one
  for (std::uint32_t i = 0; i < units; ++i) {
    const std::uint16_t unit = readBe16(in, report);
    if (unit == 0 && i + 1 == units) break;  // the terminator
    if (high != 0 && unit >= 0xDC00 && unit <= 0xDFFF) {
      name.add(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
      high = 0;
      continue;
    }
    if (high != 0) name.add(0xFFFD);
    high = 0;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      high = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      name.add(0xFFFD);
    } else {
      name.add(unit);
    }
  }
  if (high != 0) name.add(0xFFFD);
  name.store(palette, index);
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
    Rgb c;
    if (space == RgbSpace) {
      c = {channel(w[0]), channel(w[1]), channel(w[2])};
    } else if (space == HsbSpace) {
      c = fromHsb(w[0], w[1], w[2]);
    } else if (space == CmykSpace) {
      c = {fromCmyk(w[0], w[3]), fromCmyk(w[1], w[3]), fromCmyk(w[2], w[3])};
      if (first) ++palette.converted;
      palette.notices |= Notice::Cmyk;
    } else {
      const std::uint8_t grey = nearest(std::uint64_t{10000 - (w[0] < 10000 ? w[0] : 10000u)} * 255, 10000);
      c = {grey, grey, grey};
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

void writeUtf16(OutStream& out, const char* text, std::uint32_t& units, bool put) {
  units = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    std::uint32_t code = 0xFFFD;
    std::size_t n = 1;
    if (*p < 0x80) {
      code = *p;
    } else if ((*p & 0xE0) == 0xC0) {
      code = *p & 0x1Fu;
      n = 2;
    } else if ((*p & 0xF0) == 0xE0) {
      code = *p & 0x0Fu;
      n = 3;
    } else if ((*p & 0xF8) == 0xF0) {
      code = *p & 0x07u;
      n = 4;
    }
    std::size_t got = 1;
    while (got < n && (p[got] & 0xC0) == 0x80) code = code << 6 | (p[got++] & 0x3Fu);
    if (got != n || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      code = 0xFFFD;
      n = got;
    }
    p += n;
    if (code >= 0x10000) {
      if (put) {
        putBe16(out, static_cast<std::uint16_t>(0xD800 + ((code - 0x10000) >> 10)));
        putBe16(out, static_cast<std::uint16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
      }
      units += 2;
    } else {
      if (put) putBe16(out, static_cast<std::uint16_t>(code));
      units += 1;
    }
  }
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
      std::uint32_t units = 0;
      writeUtf16(out, palette.names[i], units, false);
      putBe32(out, units + 1);
      writeUtf16(out, palette.names[i], units, true);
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
