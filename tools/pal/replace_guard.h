#pragma once

// What zova-pal may replace: an output that is a regular file and a
// palette of its format, whose colours, groups, depth, names and title the
// new file keeps, unless -r.

#include <cstdint>

#include "exchange/format.h"
#include "exchange/palette.h"
#include "messages/console.h"
#include "palette/header.h"

namespace zova::pal {

// True when `name` may take a new file of `format`: nothing is there, an
// empty file, or a palette file of that format. Uses `scratch` to read it.
bool mayReplace(const char* name, exchange::Format format, exchange::Palette& scratch);

// True, reported, when the output `name` may not take a new file of
// `format`: something there that is not a regular file (not opened: a pipe
// would wait for a writer), or a file that mayReplace refuses.
bool refusesOutput(Console& console, const char* name, exchange::Format format);

// What an existing output holds that a file of its format keeps: its
// colours (a KiSS palette file's groups, colours a group and depth), the
// colours that have names and the title.
struct Holding {
  bool known = false;  // the output exists and reads as a palette of its format
  bool kcf = false;    // a KiSS palette file
  std::uint32_t colors = 0;
  std::uint32_t groups = 0;
  std::uint32_t bits = 0;
  char title[exchange::NameSize] = {};  // "" for none
  unsigned char named[exchange::MaxPaletteColors / 8] = {};  // bit i % 8 of byte i / 8
};

// What the output `name` of `format` holds; read through `scratch`.
Holding holdingOf(const char* name, exchange::Format format, exchange::Palette& scratch);

// True, reported, when the new file `made` (with `kcf` for a KiSS palette
// file) would lose something that `old`, the output it replaces, holds.
bool loses(Console& console, const char* name, const Holding& old, const exchange::Palette& made,
           const KcfHeader& kcf = {});

}  // namespace zova::pal
