#include <cstring>

#include "exchange/bytes.h"
#include "exchange/formats.h"
#include "exchange/notes.h"
#include "exchange/utf16.h"

namespace zova::exchange {
namespace {

//   Big-endian throughout. "ASEF", version 1.0 (two 16-bit numbers), the
//   count of blocks (32 bits), then each block: its type (0x0001 a colour,
//   0xC001 a group's start, 0xC002 its end), its length after this field
//   (32 bits), and:
//     a colour: the name (a 16-bit length in UTF-16 units, the terminating
//       0 counted, then the units), the model ("RGB ", "CMYK", "Gray",
//       "LAB "), one 32-bit float a channel (3, 4, 1, 3) from 0 to 1 (Lab's
//       L 0-100 and a, b -128-127), the colour's type (16 bits: global,
//       spot, normal)
//     a group's start: the name as a colour's
constexpr std::uint16_t ColorBlock = 0x0001;
constexpr std::uint16_t GroupStart = 0xC001;
constexpr std::uint16_t GroupEnd = 0xC002;
constexpr std::uint32_t Rgb_ = 0x52474220;  // "RGB "
constexpr std::uint32_t Cmyk = 0x434D594B;  // "CMYK"
constexpr std::uint32_t Gray = 0x47726179;  // "Gray"

// A block's bytes, read within its length.
class Block {
 public:
  Block(InStream& in, Report& report, std::uint32_t length, std::uint32_t index)
      : in_(in), report_(report), left_(length), index_(index) {}
  std::uint8_t byte() {
    if (left_ == 0) fail(report_, Problem::AseBlock, 0, index_);
    --left_;
    const int c = in_.get();
    if (c < 0) fail(report_, Problem::AseBlock, 0, index_);
    return static_cast<std::uint8_t>(c);
  }
  std::uint16_t be16() { return static_cast<std::uint16_t>(byte() << 8 | byte()); }
  std::uint32_t be32() {
    const std::uint32_t high = be16();
    return high << 16 | be16();
  }
  bool empty() const { return left_ == 0; }
  // Passes over what is left of the block.
  void end() {
    if (in_.skip(left_) != left_) fail(report_, Problem::AseBlock, 0, index_);
    left_ = 0;
  }
  void name(Utf16Decoder& to) {
    const std::uint16_t units = be16();
    for (std::uint16_t i = 0; i < units; ++i) {
      const std::uint16_t unit = be16();
      if (unit == 0 && i + 1 == units) break;
      to.add(unit);
    }
  }

 private:
  InStream& in_;
  Report& report_;
  std::uint32_t left_;
  std::uint32_t index_;
};

// A float of IEEE 754 single precision times `scale`, rounded, within 0 to
// `scale`; false for a NaN or an infinity. In integers only: the DOS build
// has no floating point.
bool fraction(std::uint32_t bits, std::uint32_t scale, std::uint32_t& value) {
  const std::uint32_t exponent = bits >> 23 & 0xFF;
  std::uint32_t mantissa = bits & 0x7FFFFF;
  if (exponent == 0xFF) return false;
  value = 0;
  if ((bits >> 31) != 0 || (exponent == 0 && mantissa == 0)) return true;
  if (exponent != 0) mantissa |= 0x800000;
  // mantissa x 2^(exponent - 150), with exponent 1 for subnormals.
  const std::uint32_t e = exponent == 0 ? 1 : exponent;
  if (e >= 127) {
    value = scale;  // 1 or more
    return true;
  }
  // mantissa x scale fits 40 bits; shifted right by 150 - e (at least 24).
  const std::uint64_t product = std::uint64_t{mantissa} * scale;
  const std::uint32_t shift = 150 - e;
  if (shift > 40) return true;
  const std::uint64_t rounded = (product + (std::uint64_t{1} << (shift - 1))) >> shift;
  value = rounded > scale ? scale : static_cast<std::uint32_t>(rounded);
  return true;
}

// c / 255 as the nearest float, in integers.
std::uint32_t toFloat(std::uint8_t c) {
  if (c == 0) return 0;
  if (c == 255) return 0x3F800000;
  // Binary digits of c / 255 by long division: skip to the first 1, take
  // 24 digits, round to nearest even.
  std::uint32_t remainder = c, mantissa = 0;
  int exponent = -1;
  for (;;) {
    remainder *= 2;
    if (remainder >= 255) break;
    --exponent;
  }
  remainder -= 255;
  mantissa = 1;
  for (int i = 1; i < 24; ++i) {
    remainder *= 2;
    mantissa <<= 1;
    if (remainder >= 255) {
      remainder -= 255;
      mantissa |= 1;
    }
  }
  remainder *= 2;
  const bool half = remainder >= 255;
  if (half) remainder -= 255;
  if (half && (remainder != 0 || (mantissa & 1) != 0)) ++mantissa;
  if (mantissa == 0x1000000) {
    mantissa >>= 1;
    ++exponent;
  }
  return static_cast<std::uint32_t>(exponent + 127) << 23 | (mantissa & 0x7FFFFF);
}

void writeColors(OutStream& out, const Palette& palette, std::uint32_t first, std::uint32_t end);

}  // namespace

void readAse(InStream& in, Palette& palette, Report& report, const Window& window) {
  clear(palette);
  unsigned char head[4];
  if (in.read(head, sizeof head) != sizeof head || std::memcmp(head, "ASEF", 4) != 0)
    fail(report, Problem::BadSignature);
  const std::uint16_t major = readBe16(in, report);
  readBe16(in, report);
  if (major != 1) fail(report, Problem::BadVersion, 0, major);
  const std::uint32_t blocks = readBe32(in, report);
  std::uint32_t colors = 0;
  static Utf16Decoder name;
  // The runs of groups and loose colours, from the first colour on only.
  SwatchRuns& runs = palette.swatches;
  bool inGroup = false, grouped = false, overflow = window.first != 0;
  const auto open = [&](bool group) {
    if (runs.count == MaxSwatchRuns) {
      overflow = true;
      return;
    }
    SwatchRuns::Run& run = runs.runs[runs.count++];
    run.first = colors;
    run.group = group;
    run.name[0] = '\0';
  };
  for (std::uint32_t i = 0; i < blocks; ++i) {
    const int first = in.get();
    if (first < 0) fail(report, Problem::CountDisagrees, 0, blocks, i);
    const auto type = static_cast<std::uint16_t>(first << 8 | readByte(in, report));
    Block block(in, report, readBe32(in, report), i);
    if (type == GroupStart) {
      palette.notes |= NoteGroups;
      name = Utf16Decoder();
      if (!block.empty()) block.name(name);  // a group's start of no bytes: unnamed
      open(true);
      const char* text = name.text();  // before size(), as a colour's
      if (!overflow) setName(runs.runs[runs.count - 1].name, text, name.size());
      inGroup = grouped = true;
    }
    if (type == GroupEnd) inGroup = false;
    if (type != ColorBlock) {
      if (type != GroupStart && type != GroupEnd) fail(report, Problem::AseBlock, 0, i);
      block.end();
      continue;
    }
    // A colour after a group's end begins the colours outside it.
    if (!inGroup && (runs.count == 0 || runs.runs[runs.count - 1].group)) open(false);
    if (colors == window.limit()) fail(report, Problem::TooManyColors);
    name = Utf16Decoder();
    block.name(name);
    const std::uint32_t model = block.be32();
    const unsigned channels = model == Rgb_ ? 3 : model == Cmyk ? 4 : model == Gray ? 1 : 0;
    if (channels == 0) fail(report, Problem::AseColorSpace, 0, model, colors);
    std::uint32_t value[4] = {};
    for (unsigned c = 0; c < channels; ++c) {
      if (!fraction(block.be32(), model == Cmyk ? 65536 : 255, value[c]))
        fail(report, Problem::AseBadNumber, 0, 0, colors);
    }
    block.be16();  // global, spot or normal: all one to a palette
    block.end();
    Rgb rgb;
    if (model == Rgb_) {
      rgb = {static_cast<std::uint8_t>(value[0]), static_cast<std::uint8_t>(value[1]),
             static_cast<std::uint8_t>(value[2])};
    } else if (model == Gray) {
      const auto g = static_cast<std::uint8_t>(value[0]);
      rgb = {g, g, g};
    } else {
      // 255 x (1 - C) x (1 - K), in sixteenths of a bit and rounded.
      const std::uint64_t k = 65536 - value[3];
      const auto channel = [&](std::uint32_t c) {
        const std::uint64_t v = ((65536 - c) * k * 255 + (std::uint64_t{1} << 31)) >> 32;
        return static_cast<std::uint8_t>(v);
      };
      rgb = {channel(value[0]), channel(value[1]), channel(value[2])};
      palette.notices |= Notice::Cmyk;
      ++palette.converted;
    }
    if (window.keeps(colors)) {
      const unsigned at = colors - window.first;
      palette.colors[at] = rgb;
      const char* text = name.text();  // first: a waiting high surrogate adds to the size
      setColorName(palette, at, text, name.size());
      if (name.cut()) markCut(palette, at);
    }
    ++colors;
  }
  if (in.get() >= 0) fail(report, Problem::AcoTrailing);
  if (colors == 0) fail(report, Problem::NoColors);
  palette.total = colors;
  palette.count = window.kept(colors);
  if (overflow || !grouped) runs.count = 0;
}

void writeAse(OutStream& out, const Palette& palette) {
  for (const char c : {'A', 'S', 'E', 'F'}) out.put(static_cast<unsigned char>(c));
  putBe16(out, 1);
  putBe16(out, 0);
  const SwatchRuns& runs = palette.swatches;
  std::uint32_t groups = 0;
  for (std::uint32_t r = 0; r < runs.count; ++r) groups += runs.runs[r].group ? 1 : 0;
  putBe32(out, palette.count + 2 * groups);
  // The colours of each run, a group's between its start and end; without
  // runs, all of them as one run outside any group.
  for (std::uint32_t r = 0; r == 0 || r < runs.count; ++r) {
    const bool group = runs.count != 0 && runs.runs[r].group;
    if (group) {
      const char* title = runs.runs[r].name;
      putBe16(out, GroupStart);
      putBe32(out, 2 + 2 * (toUtf16(title, nullptr) + 1));
      putBe16(out, static_cast<std::uint16_t>(toUtf16(title, nullptr) + 1));
      toUtf16(title, &out);
      putBe16(out, 0);
    }
    const std::uint32_t first = runs.count != 0 ? runs.runs[r].first : 0;
    const std::uint32_t end = r + 1 < runs.count ? runs.runs[r + 1].first : palette.count;
    writeColors(out, palette, first < palette.count ? first : palette.count,
                end < palette.count ? end : palette.count);
    if (group) {
      putBe16(out, GroupEnd);
      putBe32(out, 0);
    }
  }
}

namespace {

void writeColors(OutStream& out, const Palette& palette, std::uint32_t first, std::uint32_t end) {
  for (std::uint32_t i = first; i < end; ++i) {
    const std::uint32_t units = toUtf16(palette.names[i], nullptr);
    putBe16(out, ColorBlock);
    putBe32(out, 2 + 2 * (units + 1) + 4 + 12 + 2);
    putBe16(out, static_cast<std::uint16_t>(units + 1));
    toUtf16(palette.names[i], &out);
    putBe16(out, 0);
    putBe32(out, Rgb_);
    putBe32(out, toFloat(palette.colors[i].r));
    putBe32(out, toFloat(palette.colors[i].g));
    putBe32(out, toFloat(palette.colors[i].b));
    putBe16(out, 2);  // a normal colour
  }
}

}  // namespace

}  // namespace zova::exchange
