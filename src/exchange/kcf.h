#pragma once

// Between exchange palettes and a store of KiSS palette groups, which zova's
// own reader fills and writer writes (palette/reader.h, palette/writer.h).

#include <cstdint>

#include "exchange/palette.h"
#include "palette/store.h"

namespace zova::exchange {

// Appends `palette` (1..MaxColors colours, 256) to the store as its next group,
// if the store has a row left; false when it has not. Groups hold as many
// colours as the largest one: a shorter one's row stays black, as zova pads
// a merge. The store's header becomes a "KiSS" palette header; its depth is
// left alone.
bool addGroup(PaletteStore& store, const Palette& palette);

// The same for the `count` colours (1..MaxColors) at `colors`.
bool addGroup(PaletteStore& store, const Rgb* colors, std::uint32_t count);

// Group `group` (below the store's groupCount) of the store as a palette of
// colorCount colours, unnamed, titled `title` (cut to NameSize), laid out in
// 16 columns as KiSS shows a group. A store of no colours gives an empty
// palette.
void fromStore(const PaletteStore& store, int group, const char* title, Palette& palette);

}  // namespace zova::exchange
