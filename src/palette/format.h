#pragma once

// KiSS/GS palette file ("KCF"), all fields little-endian:
//
//   offset  size  field
//        0     4  magic         "KiSS"
//        4     1  mark          0x10 for a palette file
//        5     1  bitsPerColor  12 or 24
//        6     2  reserved1     0
//        8     2  colorCount    colours in every group, at most 256
//       10     2  groupCount    palette groups in the file
//       12     2  reserved2     0
//       14     2  reserved3     0
//       16    16  reserved4     four 32-bit words, 0
//
// groupCount groups of colorCount records follow. A 12-bit record is two
// bytes: red << 4 | blue, then green in the low four bits. A 24-bit record is
// red, green, blue. A file that does not begin with "KiSS" is a legacy file:
// no header, 10 groups of 16 colours in 12-bit records.

#include <cstddef>
#include <cstdint>

namespace zova {

inline constexpr std::size_t HeaderSize = 32;
inline constexpr char Magic[4] = {'K', 'i', 'S', 'S'};
inline constexpr std::uint8_t PaletteMark = 0x10;

inline constexpr int MaxGroups = 32;        // rows of the merge buffer
inline constexpr int MaxColors = 256;       // colours in a group; largest /c
inline constexpr int MaxOutputGroups = 10;  // largest /p
inline constexpr int MaxSkip = 10;          // largest /s

inline constexpr std::uint16_t LegacyGroups = 10;
inline constexpr std::uint16_t LegacyColors = 16;
inline constexpr std::uint8_t LegacyBits = 12;

// Bytes of one colour record at a depth; 0 for a depth the format lacks.
constexpr std::size_t recordSize(unsigned bits) { return bits == 12 ? 2 : bits == 24 ? 3 : 0; }

}  // namespace zova
