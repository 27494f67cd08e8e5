#pragma once

// A palette of one of the exchange formats, in memory: at most MaxColors
// colours, each with an optional name, and the palette's own title. Fixed
// sizes throughout, so that it lives in static memory on every target.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "palette/format.h"
#include "palette/header.h"

namespace zova::exchange {

// Bytes a name keeps, its terminating NUL included. Longer names are cut at
// a UTF-8 character boundary.
inline constexpr std::size_t NameSize = 32;

struct Palette {
  std::uint16_t count = 0;    // colours held, 0..MaxColors
  std::uint16_t columns = 0;  // a GIMP palette's column count; 0 when not given
  char title[NameSize] = {};  // a GIMP palette's Name:, or ""
  Rgb colors[MaxColors] = {};
  char names[MaxColors][NameSize] = {};  // UTF-8, "" for an unnamed colour
  // The texts a reader had to cut to fit NameSize (the title among them),
  // and which of the names they are: bit i % 8 of byte i / 8.
  std::uint16_t cut = 0;
  unsigned char cutNames[MaxColors / 8] = {};
  // The colours the file holds, those not kept included (Window).
  std::uint32_t total = 0;
  // What a reader says of the file besides (exchange/notes.h).
  std::uint8_t notes = 0;
};

// Which colours of a file a reader keeps: up to MaxColors of them, from
// colour `first` (counted from 0) on, as colours 0 onwards of the palette.
// A file of more than MaxColors colours is refused unless `wide`; a wide
// window counts every colour of the file, so that its total says how many
// groups it would make or how many a cut leaves out.
struct Window {
  std::uint32_t first = 0;
  bool wide = false;

  // True when the file's colour `index` is kept, as colour index - first.
  bool keeps(std::uint32_t index) const { return index >= first && index - first < MaxColors; }
  // The most colours a file may hold.
  std::uint32_t limit() const { return wide ? ~std::uint32_t{0} : MaxColors; }
  // The palette's count for a file of `total` colours.
  std::uint16_t kept(std::uint32_t total) const {
    if (total <= first) return 0;
    return static_cast<std::uint16_t>(total - first < MaxColors ? total - first : MaxColors);
  }
};

// Empties the palette: no colours, no names, no title.
void clear(Palette& palette);

// Copies `size` bytes of `text` into `to` (NameSize bytes), cut to fit at a
// UTF-8 character boundary; control characters become spaces, a byte that
// is not part of a valid UTF-8 character becomes U+FFFD, and blanks at
// either end are dropped, those a cut leaves included. True when the cut
// dropped more than blanks.
bool setName(char (&to)[NameSize], const char* text, std::size_t size);

// Names colour `index` (below MaxColors) with `text` as setName does, and
// counts the cut, if any, in `cut` and `cutNames`.
void setColorName(Palette& palette, unsigned index, const char* text, std::size_t size);

// Counts name `index` as cut, once.
void markCut(Palette& palette, unsigned index);

// Titles the palette with `text` as setName does, and counts a cut in `cut`.
void setTitle(Palette& palette, const char* text, std::size_t size);

// Makes every cut name that equals another name of the palette's first
// `count` colours different from it: its end gives way to "~2", "~3"...
// within NameSize. Names that were not cut stay as they are, and so does
// the first of several equal cut names.
void separateCutNames(Palette& palette);

// Titles the palette with the last part of the file name `name`, without
// its extension: what a GIMP palette written to `name` is called.
void setTitleFromName(Palette& palette, std::string_view name);

}  // namespace zova::exchange
