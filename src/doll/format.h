#pragma once

// A KiSS cel (".cel"), all fields little-endian. With a header:
//
//   offset  size  field
//        0     4  magic         "KiSS"
//        4     1  mark          0x20 palette cel, 0x21 32-bit cel
//        5     1  bitsPerPixel  4 or 8 (mark 0x20), 32 (mark 0x21)
//        6     2  reserved
//        8     2  width
//       10     2  height
//       12     2  xOffset       from the object's position
//       14     2  yOffset
//       16    16  reserved
//
// An old cel has no header: width and height (2 bytes each), then 4-bit
// pixels, offsets 0. Rows are whole bytes; 4-bit pixels go two a byte, the
// high nibble first. A 32-bit pixel is B, G, R, A. Pixel value 0 of a
// palette cel is transparent.

#include <cstddef>
#include <cstdint>

namespace zova::doll {

inline constexpr std::size_t CelHeaderSize = 32;
inline constexpr std::size_t OldCelHeaderSize = 4;
inline constexpr std::uint8_t PaletteCelMark = 0x20;
inline constexpr std::uint8_t TrueColorCelMark = 0x21;

// The limits of one configuration, which fix the reader's tables.
inline constexpr int MaxSets = 10;
inline constexpr int MaxCels = 1024;
inline constexpr int MaxObjects = 1024;
inline constexpr int MaxPaletteFiles = 32;
inline constexpr std::size_t MaxNameSize = 64;  // a file name, its terminating 0 included
inline constexpr std::size_t MaxLineSize = 4096;
inline constexpr int MaxPlayfieldSide = 4096;

// The playfield when the configuration gives none.
inline constexpr int DefaultWidth = 640;
inline constexpr int DefaultHeight = 480;

// Bytes of one row of pixels.
constexpr std::uint32_t rowBytes(std::uint32_t width, unsigned bits) {
  return bits == 4 ? (width + 1) / 2 : width * (bits / 8);
}

}  // namespace zova::doll
