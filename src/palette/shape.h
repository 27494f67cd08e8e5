#pragma once

#include <cstdint>

namespace zova {

// What the reader took of one file it merged.
struct FileShape {
  std::uint16_t groups = 0;    // groups in the file (10 for a headerless one)
  std::uint16_t colors = 0;    // colours a group
  std::uint8_t bits = 0;       // bits a colour
  bool legacy = false;         // headerless: read as the old fixed layout
  bool reservedSet = false;    // a header whose reserved bytes are not all 0
  std::uint16_t dropped = 0;   // its first groups, dropped by the skip count
  std::uint16_t firstRow = 0;  // the merged group its first kept group became
};

// The counts and depth of a palette: the merged one, or the output's.
struct PaletteCounts {
  std::uint16_t groups = 0;
  std::uint16_t colors = 0;
  std::uint8_t bits = 0;
};

}  // namespace zova
