#include <cstring>

#include "exchange/bytes.h"
#include "exchange/formats.h"
#include "exchange/notes.h"

namespace zova::exchange {
namespace {

//   "GIF87a" or "GIF89a"; the screen: width, height (16 bits, little-
//   endian), flags (bit 7 a global table, bits 0-2 its size: 2^(n+1)
//   entries), background, aspect; the global table of R G B entries. Then
//   blocks: 0x21 an extension (a label, then sub-blocks), 0x2C an image
//   (left, top, width, height, flags as the screen's, its local table, the
//   LZW code size and sub-blocks of data), 0x3B the end. Sub-blocks are a
//   size byte and that many bytes, up to a size of 0. A Graphic Control
//   Extension (label 0xF9) before an image: a sub-block of flags (bit 0 a
//   transparent index given), a delay and the index.

void skipSubBlocks(InStream& in, Report& report) {
  for (std::uint8_t size; (size = readByte(in, report)) != 0;) {
    if (in.skip(size) != size) fail(report, Problem::EndsEarly);
  }
}

// An extension after its 0x21: 2 for a Graphic Control Extension that
// gives a transparent index, 1 for one that does not, 0 for another
// extension, -1 when the file ends within it.
int readExtension(InStream& in) {
  const int label = in.get();
  if (label < 0) return -1;
  int kind = label == 0xF9 ? 1 : 0;
  for (int size, first = 1; (size = in.get()) != 0; first = 0) {
    if (size < 0) return -1;
    if (kind != 0 && first != 0) {
      const int flags = in.get();
      if (flags < 0) return -1;
      if ((flags & 1) != 0) kind = 2;
      --size;
    }
    const auto n = static_cast<std::size_t>(size);
    if (in.skip(n) != n) return -1;
  }
  return kind;
}

void readTable(InStream& in, Report& report, Palette& palette, unsigned entries,
               const Window& window) {
  for (unsigned i = 0; i < entries; ++i) {
    Rgb c;
    c.r = readByte(in, report);
    c.g = readByte(in, report);
    c.b = readByte(in, report);
    if (window.keeps(i)) palette.colors[i - window.first] = c;
  }
  palette.total = entries;
  palette.count = window.kept(entries);
}

}  // namespace

void readGif(InStream& in, Palette& palette, Report& report, const Window& window) {
  clear(palette);
  unsigned char head[6];
  if (in.read(head, sizeof head) != sizeof head ||
      (std::memcmp(head, "GIF87a", 6) != 0 && std::memcmp(head, "GIF89a", 6) != 0))
    fail(report, Problem::BadSignature);
  readLe16(in, report);
  readLe16(in, report);
  const std::uint8_t flags = readByte(in, report);
  readByte(in, report);
  readByte(in, report);
  if ((flags & 0x80) != 0) {
    readTable(in, report, palette, 2u << (flags & 7), window);
    // The first image's transparency, said as a PNG's: the rest of the file
    // is not the palette's, so that whatever follows the extensions, or a
    // file that ends in one, is no error.
    for (int kind = 0; kind >= 0 && in.get() == 0x21;) {
      kind = readExtension(in);
      if (kind == 2) palette.notes |= NoteTransparency;
    }
    return;
  }
  bool transparent = false;  // the next image's, from its control extension
  for (;;) {
    const std::uint8_t block = readByte(in, report);
    if (block == 0x21) {
      const int kind = readExtension(in);
      if (kind < 0) fail(report, Problem::EndsEarly);
      if (kind != 0) transparent = kind == 2;
    } else if (block == 0x2C) {
      unsigned char image[9];
      if (in.read(image, sizeof image) != sizeof image) fail(report, Problem::EndsEarly);
      if ((image[8] & 0x80) != 0) {
        readTable(in, report, palette, 2u << (image[8] & 7), window);
        palette.notes |= NoteLocalTable;
        if (transparent) palette.notes |= NoteTransparency;
        return;
      }
      transparent = false;
      readByte(in, report);
      skipSubBlocks(in, report);
    } else if (block == 0x3B) {
      fail(report, Problem::GifNoTable);
    } else {
      fail(report, Problem::GifBlock, 0, block);
    }
  }
}

namespace {

// LZW codes, least significant bit first, in sub-blocks of up to 255 bytes.
class CodeWriter {
 public:
  explicit CodeWriter(OutStream& out) : out_(out) {}
  void put(unsigned code, unsigned width) {
    bits_ |= std::uint32_t{code} << count_;
    count_ += width;
    while (count_ >= 8) {
      byte(static_cast<std::uint8_t>(bits_));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  void finish() {
    if (count_ != 0) byte(static_cast<std::uint8_t>(bits_));
    if (size_ != 0) flushBlock();
    out_.put(0);
  }

 private:
  void byte(std::uint8_t b) {
    block_[size_++] = b;
    if (size_ == sizeof block_) flushBlock();
  }
  void flushBlock() {
    out_.put(static_cast<unsigned char>(size_));
    for (unsigned i = 0; i < size_; ++i) out_.put(block_[i]);
    size_ = 0;
  }
  OutStream& out_;
  std::uint32_t bits_ = 0;
  unsigned count_ = 0;
  unsigned char block_[255] = {};
  unsigned size_ = 0;
};

}  // namespace

void writeGif(OutStream& out, const Palette& palette, unsigned scale) {
  if (scale == 0) scale = 1;
  // A GIF's table holds 256 colours at most.
  const unsigned count = palette.count < 256 ? palette.count : 256;
  unsigned bits = 1;  // the table holds 2^bits entries
  while ((1u << bits) < count) ++bits;
  for (const char c : {'G', 'I', 'F', '8', '9', 'a'}) out.put(static_cast<unsigned char>(c));
  const auto width = static_cast<std::uint16_t>(count * scale);
  putLe16(out, width);
  putLe16(out, static_cast<std::uint16_t>(scale));
  out.put(static_cast<unsigned char>(0x80 | (bits - 1) << 4 | (bits - 1)));
  out.put(0);
  out.put(0);
  for (unsigned i = 0; i < 1u << bits; ++i) {
    const Rgb c = i < count ? palette.colors[i] : Rgb{};
    out.put(c.r);
    out.put(c.g);
    out.put(c.b);
  }
  out.put(0x2C);
  putLe16(out, 0);
  putLe16(out, 0);
  putLe16(out, width);
  putLe16(out, static_cast<std::uint16_t>(scale));
  out.put(0);
  // Every pixel its own code, and a clear code before the table would
  // grow the codes a bit: larger than LZW's best, never wrong.
  const unsigned minimum = bits < 2 ? 2 : bits;
  const unsigned clear = 1u << minimum, codeWidth = minimum + 1;
  const unsigned run = clear - 2;
  out.put(static_cast<unsigned char>(minimum));
  CodeWriter codes(out);
  unsigned sent = run;
  for (unsigned y = 0; y < scale; ++y) {
    for (unsigned i = 0; i < count; ++i) {
      for (unsigned x = 0; x < scale; ++x) {
        if (sent == run) {
          codes.put(clear, codeWidth);
          sent = 0;
        }
        codes.put(i, codeWidth);
        ++sent;
      }
    }
  }
  codes.put(clear + 1, codeWidth);
  codes.finish();
  out.put(0x3B);
}

}  // namespace zova::exchange
