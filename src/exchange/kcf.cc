#include "exchange/kcf.h"

#include <algorithm>
#include <cstring>

namespace zova::exchange {

bool addGroup(PaletteStore& store, const Palette& palette) {
  return addGroup(store, palette.colors, palette.count);
}

bool addGroup(PaletteStore& store, const Rgb* colors, std::uint32_t count) {
  KcfHeader& h = store.header;
  if (h.groupCount >= MaxGroups) return false;
  std::copy(std::begin(Magic), std::end(Magic), h.magic.begin());
  h.mark = PaletteMark;
  Rgb* row = store.colorTable[h.groupCount];
  std::copy(colors, colors + count, row);
  std::fill(row + count, row + MaxColors, Rgb{});
  h.colorCount = std::max<std::uint16_t>(h.colorCount, static_cast<std::uint16_t>(count));
  ++h.groupCount;
  return true;
}

void fromStore(const PaletteStore& store, int group, const char* title, Palette& palette) {
  clear(palette);
  const unsigned colors = std::min<unsigned>(store.header.colorCount, MaxColors);
  std::copy(store.colorTable[group], store.colorTable[group] + colors, palette.colors);
  palette.count = colors;
  palette.columns = 16;
  setName(palette.title, title, std::strlen(title));
}

}  // namespace zova::exchange
