#pragma once

// Between exchange palettes and a store of KiSS palette groups, which zova's
// own reader fills and writer writes (palette/reader.h, palette/writer.h).

#include <cstdint>

#include "exchange/palette.h"
#include "palette/store.h"

namespace zova::exchange {

// Fills a cleared store with `count` palettes (1..MaxGroups), one group each
// in their order, at `bits` (12 or 24) bits a colour: as many colours a
// group as the largest palette has, a shorter palette's group padded with
// black, as zova pads a merge. The header is a "KiSS" one.
void toStore(const Palette* const* palettes, int count, std::uint8_t bits, PaletteStore& store);

// Group `group` (below the store's groupCount) of the store as a palette of
// colorCount colours, unnamed, titled `title` (cut to NameSize), laid out in
// 16 columns as KiSS shows a group. A store of no colours gives an empty
// palette.
void fromStore(const PaletteStore& store, int group, const char* title, Palette& palette);

}  // namespace zova::exchange
