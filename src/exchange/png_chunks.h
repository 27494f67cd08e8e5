#pragma once

// The chunks of a PNG file, read in order with their CRCs checked, and what
// the reader of its pixels needs of its header.

#include <cstdint>

#include "exchange/palette.h"
#include "exchange/problem.h"
#include "stream.h"

namespace zova::exchange {

// The CRC-32 of PNG (and zlib's gzip), continued over `byte`; start from
// 0xFFFFFFFF and invert at the end.
std::uint32_t crc32Step(std::uint32_t crc, std::uint8_t byte);

class PngChunks {
 public:
  PngChunks(InStream& in, Report& report) : in_(in), report_(report) {}
  // Checks the CRC of the chunk begun, if any, and begins the next one:
  // its length and type. Fails with EndsEarly at the end of the file.
  void next();
  // Passes over the rest of the chunk begun, if any, and checks its CRC.
  void end();
  // The type of the chunk begun: four ASCII letters, big-endian.
  std::uint32_t type() const { return type_; }
  std::uint32_t left() const { return left_; }
  // The chunk's next byte; -1 at its end.
  int byte();
  std::uint8_t need();  // byte(), failing with EndsEarly at the chunk's end
  std::uint32_t need32();

  // The bytes of consecutive IDAT chunks as one stream, from the IDAT begun:
  // -1 once the next chunk is not an IDAT, which is then the one begun.
  int data();

 private:
  InStream& in_;
  Report& report_;
  std::uint32_t type_ = 0;
  std::uint32_t left_ = 0;
  std::uint32_t crc_ = 0;
  bool begun_ = false;
};

constexpr std::uint32_t chunkType(const char (&name)[5]) {
  return std::uint32_t{static_cast<unsigned char>(name[0])} << 24 |
         std::uint32_t{static_cast<unsigned char>(name[1])} << 16 |
         std::uint32_t{static_cast<unsigned char>(name[2])} << 8 |
         static_cast<unsigned char>(name[3]);
}

struct PngHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t depth = 0;
  std::uint8_t colorType = 0;  // 0 grey, 2 RGB, 3 indexed, 4 grey and alpha, 6 RGBA
  std::uint8_t interlace = 0;
};

// Reads the pixels of a truecolour or greyscale image from the IDAT begun
// through its last IDAT, and takes them as a palette strip or grid: squares
// of one colour, all of one size, in reading order. Raises ErrorBadFile,
// reported, for data that is not what the header says, and for a picture
// that is no such grid. Sets palette.total and palette.count.
void readPngPixels(PngChunks& chunks, const PngHeader& header, Palette& palette, Report& report,
                   const Window& window);

}  // namespace zova::exchange
