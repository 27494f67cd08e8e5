#pragma once

#include <cstdint>

#include "palette/format.h"
#include "palette/header.h"

namespace zova {

// The merge buffer: one fixed table for the whole run. A merged group always
// fills a whole row; the header holds the merged counts, depth and marks.
struct PaletteStore {
  KcfHeader header;
  std::uint16_t skipCount = 0;  // groups dropped at the start of every file
  Rgb colorTable[MaxGroups][MaxColors];

  bool operator==(const PaletteStore&) const = default;
};

// Sets every field and every colour of the store to 0.
void clearStore(PaletteStore& store);

}  // namespace zova
