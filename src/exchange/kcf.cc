#include "exchange/kcf.h"

#include <algorithm>
#include <cstring>

namespace zova::exchange {

void toStore(const Palette* const* palettes, int count, std::uint8_t bits, PaletteStore& store) {
  clearStore(store);
  KcfHeader& h = store.header;
  std::copy(std::begin(Magic), std::end(Magic), h.magic.begin());
  h.mark = PaletteMark;
  h.bitsPerColor = bits;
  for (int g = 0; g < count && g < MaxGroups; ++g) {
    const Palette& p = *palettes[g];
    std::copy(p.colors, p.colors + p.count, store.colorTable[g]);
    h.colorCount = std::max(h.colorCount, p.count);
    h.groupCount = static_cast<std::uint16_t>(g + 1);
  }
}

void fromStore(const PaletteStore& store, int group, const char* title, Palette& palette) {
  clear(palette);
  const unsigned colors = std::min<unsigned>(store.header.colorCount, MaxColors);
  std::copy(store.colorTable[group], store.colorTable[group] + colors, palette.colors);
  palette.count = static_cast<std::uint16_t>(colors);
  palette.columns = 16;
  setName(palette.title, title, std::strlen(title));
}

}  // namespace zova::exchange
