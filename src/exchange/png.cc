#include <cstring>

#include "exchange/bytes.h"
#include "exchange/formats.h"
#include "exchange/notes.h"
#include "exchange/png_chunks.h"

namespace zova::exchange {

//   The signature, then chunks: a 32-bit big-endian length, four letters of
//   type, the data, and the CRC-32 of type and data. IHDR first (width,
//   height, bit depth, colour type, compression 0, filter 0, interlace),
//   PLTE (R G B entries) before the first IDAT, tRNS after it (an alpha a
//   palette entry; a grey or RGB key for the others), the IDAT chunks one
//   run of zlib data, IEND last. A letter's case bit 5 marks an ancillary
//   chunk (first letter) that a reader may pass over.

std::uint32_t crc32Step(std::uint32_t crc, std::uint8_t byte) {
  crc ^= byte;
  for (int k = 0; k < 8; ++k) crc = (crc & 1) != 0 ? 0xEDB88320u ^ crc >> 1 : crc >> 1;
  return crc;
}

void PngChunks::next() {
  end();
  const std::uint32_t length = readBe32(in_, report_);
  if (length > 0x7FFFFFFFu) fail(report_, Problem::PngChunk);
  crc_ = 0xFFFFFFFFu;
  type_ = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint8_t c = readByte(in_, report_);
    crc_ = crc32Step(crc_, c);
    type_ = type_ << 8 | c;
  }
  left_ = length;
  begun_ = true;
}

void PngChunks::end() {
  if (!begun_) return;
  while (left_ != 0) need();
  if (readBe32(in_, report_) != (crc_ ^ 0xFFFFFFFFu)) fail(report_, Problem::ChunkCrc);
  begun_ = false;
}

int PngChunks::byte() {
  if (left_ == 0) return -1;
  const std::uint8_t c = readByte(in_, report_);
  crc_ = crc32Step(crc_, c);
  --left_;
  return c;
}

std::uint8_t PngChunks::need() {
  const int c = byte();
  if (c < 0) fail(report_, Problem::EndsEarly);
  return static_cast<std::uint8_t>(c);
}

std::uint32_t PngChunks::need32() {
  std::uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n = n << 8 | need();
  return n;
}

int PngChunks::data() {
  for (;;) {
    if (type_ != chunkType("IDAT")) return -1;
    if (left_ != 0) return byte();
    next();
  }
}

namespace {

constexpr unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool validDepth(std::uint8_t type, std::uint8_t depth) {
  switch (type) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

// A tEXt (Latin-1) or uncompressed iTXt (UTF-8) chunk of keyword "Title"
// titles the palette.
void readTitle(PngChunks& chunks, Palette& palette, bool international) {
  char keyword[80];
  std::size_t k = 0;
  for (int c; (c = chunks.byte()) > 0;) {
    if (k == sizeof keyword - 1) return;
    keyword[k++] = static_cast<char>(c);
  }
  if (k != 5 || std::memcmp(keyword, "Title", 5) != 0) return;
  if (international) {
    if (chunks.byte() != 0) return;  // compressed: not read
    chunks.byte();                   // the method
    while (chunks.byte() > 0) {}     // the language
    while (chunks.byte() > 0) {}     // the translated keyword
  }
  static char text[4 * NameSize];
  std::size_t n = 0;
  for (int c; (c = chunks.byte()) >= 0 && n + 2 <= sizeof text;) {
    if (international || c < 0x80) {
      text[n++] = static_cast<char>(c);
    } else {
      text[n++] = static_cast<char>(0xC0 | c >> 6);
      text[n++] = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  setTitle(palette, text, n);
}

}  // namespace

void readPng(InStream& in, Palette& palette, Report& report, const Window& window) {
  clear(palette);
  unsigned char head[sizeof Signature];
  if (in.read(head, sizeof head) != sizeof head || std::memcmp(head, Signature, sizeof head) != 0)
    fail(report, Problem::BadSignature);
  PngChunks chunks(in, report);
  chunks.next();
  if (chunks.type() != chunkType("IHDR") || chunks.left() != 13) fail(report, Problem::PngHeader);
  PngHeader h;
  h.width = chunks.need32();
  h.height = chunks.need32();
  h.depth = chunks.need();
  h.colorType = chunks.need();
  const std::uint8_t compression = chunks.need();
  const std::uint8_t filter = chunks.need();
  h.interlace = chunks.need();
  if (h.width == 0 || h.height == 0 || h.width > 0x7FFFFFFFu || h.height > 0x7FFFFFFFu ||
      !validDepth(h.colorType, h.depth) || compression != 0 || filter != 0 || h.interlace > 1)
    fail(report, Problem::PngHeader, 0, h.width, h.height);
  const bool indexed = h.colorType == 3;
  std::uint32_t entries = 0;
  bool table = false, pixels = false, begun = false;
  for (;;) {
    if (!begun) chunks.next();
    begun = false;
    const std::uint32_t type = chunks.type();
    if (type == chunkType("IEND")) break;
    if (type == chunkType("IHDR")) fail(report, Problem::PngChunk);
    if (type == chunkType("PLTE")) {
      const std::uint32_t size = chunks.left();
      if (table || pixels || h.colorType == 0 || h.colorType == 4) fail(report, Problem::PngChunk);
      if (size == 0 || size % 3 != 0 || size / 3 > MaxColors ||
          (indexed && size / 3 > 1u << h.depth))
        fail(report, Problem::PngPalette, 0, size);
      table = true;
      entries = size / 3;
      for (std::uint32_t i = 0; i < entries; ++i) {
        Rgb c;
        c.r = chunks.need();
        c.g = chunks.need();
        c.b = chunks.need();
        // A truecolour image's PLTE only suggests colours: its pixels are the palette.
        if (indexed && window.keeps(i)) palette.colors[i - window.first] = c;
      }
    } else if (type == chunkType("tRNS")) {
      const std::uint32_t size = chunks.left();
      const std::uint32_t room = indexed ? entries : h.colorType == 0 ? 2 : h.colorType == 2 ? 6 : 0;
      if (indexed && !table) fail(report, Problem::PngNoPalette);
      if (size > room || (!indexed && size != room)) fail(report, Problem::PngPalette, 0, size);
      // A key colour, or an entry less than opaque, is transparency a palette does not hold.
      for (int c; (c = chunks.byte()) >= 0;) {
        if (!indexed || c != 255) palette.notes |= NoteTransparency;
      }
    } else if (type == chunkType("tEXt") || type == chunkType("iTXt")) {
      readTitle(chunks, palette, type == chunkType("iTXt"));
    } else if (type == chunkType("IDAT")) {
      if (indexed) {
        if (!table) fail(report, Problem::PngNoPalette);
        pixels = true;
        continue;  // an indexed image's palette is its PLTE: the pixels are passed over
      }
      if (pixels) fail(report, Problem::PngChunk);
      readPngPixels(chunks, h, palette, report, window);
      pixels = true;
      begun = true;
    } else if ((type >> 24 & 0x20) == 0) {
      fail(report, Problem::PngChunk);
    }
  }
  chunks.end();
  if (indexed && !table) fail(report, Problem::PngNoPalette);
  if (!pixels) fail(report, Problem::PngNoPixels);
  if (indexed) {
    palette.total = entries;
    palette.count = window.kept(entries);
  }
}

namespace {

// Writes a chunk's length, type and data through put(), its CRC after.
class ChunkWriter {
 public:
  explicit ChunkWriter(OutStream& out) : out_(out) {}
  void begin(const char (&type)[5], std::uint32_t length) {
    putBe32(out_, length);
    crc_ = 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) put(static_cast<std::uint8_t>(type[i]));
  }
  void put(std::uint8_t byte) {
    out_.put(byte);
    crc_ = crc32Step(crc_, byte);
  }
  void put32(std::uint32_t n) {
    for (int shift = 24; shift >= 0; shift -= 8) put(static_cast<std::uint8_t>(n >> shift));
  }
  void end() { putBe32(out_, crc_ ^ 0xFFFFFFFFu); }

 private:
  OutStream& out_;
  std::uint32_t crc_ = 0;
};

constexpr std::uint32_t StoredBlock = 65535;

}  // namespace

void writePng(OutStream& out, const Palette& palette, unsigned scale) {
  if (scale == 0) scale = 1;
  for (const unsigned char c : Signature) out.put(c);
  ChunkWriter chunk(out);
  const std::uint32_t width = std::uint32_t{palette.count} * scale;
  chunk.begin("IHDR", 13);
  chunk.put32(width);
  chunk.put32(scale);
  for (const std::uint8_t b : {8, 2, 0, 0, 0}) chunk.put(b);  // 8-bit RGB, not interlaced
  chunk.end();
  const std::size_t title = std::strlen(palette.title);
  if (title != 0) {
    static constexpr char head[] = "Title\0\0\0\0\0";  // keyword, flag, method, language, keyword
    chunk.begin("iTXt", static_cast<std::uint32_t>(sizeof head - 1 + title));
    for (std::size_t i = 0; i + 1 < sizeof head; ++i) chunk.put(static_cast<std::uint8_t>(head[i]));
    for (std::size_t i = 0; i < title; ++i) chunk.put(static_cast<std::uint8_t>(palette.title[i]));
    chunk.end();
  }
  // zlib data of stored deflate blocks: each row a filter byte 0 and its pixels.
  const std::uint32_t row = 1 + 3 * width;
  const std::uint32_t raw = row * scale;
  const std::uint32_t blocks = raw / StoredBlock + (raw % StoredBlock != 0 ? 1 : 0);
  chunk.begin("IDAT", 2 + raw + 5 * blocks + 4);
  chunk.put(0x78);
  chunk.put(0x01);
  std::uint32_t left = raw, inBlock = 0, a = 1, b = 0;
  const auto put = [&](std::uint8_t byte) {
    if (inBlock == 0) {
      inBlock = left < StoredBlock ? left : StoredBlock;
      chunk.put(left == inBlock ? 1 : 0);
      chunk.put(static_cast<std::uint8_t>(inBlock));
      chunk.put(static_cast<std::uint8_t>(inBlock >> 8));
      chunk.put(static_cast<std::uint8_t>(~inBlock));
      chunk.put(static_cast<std::uint8_t>(~inBlock >> 8));
    }
    chunk.put(byte);
    --inBlock;
    --left;
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  };
  for (unsigned y = 0; y < scale; ++y) {
    put(0);
    for (unsigned i = 0; i < palette.count; ++i) {
      for (unsigned x = 0; x < scale; ++x) {
        put(palette.colors[i].r);
        put(palette.colors[i].g);
        put(palette.colors[i].b);
      }
    }
  }
  chunk.put32(b << 16 | a);
  chunk.end();
  chunk.begin("IEND", 0);
  chunk.end();
}

}  // namespace zova::exchange
