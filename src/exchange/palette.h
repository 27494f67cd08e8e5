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
};

// Empties the palette: no colours, no names, no title.
void clear(Palette& palette);

// Copies `size` bytes of `text` into `to` (NameSize bytes), cut to fit at a
// UTF-8 character boundary; control characters become spaces, and blanks at
// either end are dropped.
void setName(char (&to)[NameSize], const char* text, std::size_t size);

// Titles the palette with the last part of the file name `name`, without
// its extension: what a GIMP palette written to `name` is called.
void setTitleFromName(Palette& palette, std::string_view name);

}  // namespace zova::exchange
