#pragma once

// A palette of one of the exchange formats, in memory: up to
// MaxPaletteColors colours, each with an optional name, and the palette's
// own title. Fixed sizes throughout, so that it lives in static memory on
// every target; DOS, whose one segment holds the program, keeps less.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "palette/format.h"
#include "palette/header.h"
#include "target.h"

namespace zova::exchange {

// The most colours a palette holds, and the longest name or title kept
// (its bytes, the terminating NUL included): every colour and name of an
// editor's palette where the target has room, 256 colours and 31 bytes a
// name on DOS.
inline constexpr std::uint32_t MaxPaletteColors = target::HoldsGroups ? 65536 : 256;
inline constexpr std::size_t NameSize = target::HoldsGroups ? 1024 : 32;
// The bytes of all names of a palette together, their NULs included.
inline constexpr std::uint32_t NameTextBytes = target::HoldsGroups ? std::uint32_t{4} << 20 : 2816;

// The colours' names: NUL-ended UTF-8, "" for an unnamed colour, read as
// names[i]; set through setColorName. Each name set takes room of its own
// until clear(): a name past NameTextBytes in all is not kept (counted as
// cut).
class NameTable {
 public:
  const char* operator[](std::uint32_t index) const { return text_ + at_[index]; }
  // Stores `size` bytes and a NUL as the name of `index`; false, the name
  // left as it was, when the room is used up.
  bool set(std::uint32_t index, const char* text, std::size_t size);
  // True when names `a` and `b` are equal.
  bool same(std::uint32_t a, std::uint32_t b) const;
  void clear();

 private:
  using Offset = std::conditional_t<(NameTextBytes > 0xFFFF), std::uint32_t, std::uint16_t>;
  Offset at_[MaxPaletteColors] = {};  // 0: the empty name at text_[0]
  // Each name's hash, where there are many names to compare.
  std::uint32_t hash_[target::HoldsGroups ? MaxPaletteColors : 1] = {};
  std::uint32_t used_ = 0;  // bytes taken after the empty name
  char text_[NameTextBytes] = {};
};

// An .ase's groups, where a build holds them (not on DOS, which reads no
// .ase): the palette's colours as runs in file order, each a group of its
// name or the colours outside any group, from colour `first` to the next
// run's (or the count). `count` 0 when the file has no groups, or more
// runs than MaxSwatchRuns (then read as one palette only).
inline constexpr std::uint32_t MaxSwatchRuns = 256;
struct SwatchRuns {
  struct Run {
    std::uint32_t first;
    bool group;
    char name[NameSize];
  };
  std::uint32_t count = 0;
  Run runs[MaxSwatchRuns] = {};
};
struct NoSwatchRuns {};
using Swatches = std::conditional_t<target::HoldsGroups, SwatchRuns, NoSwatchRuns>;

// Forgets the runs, where there are any.
template <class S>
void clearSwatches(S& swatches) {
  if constexpr (!std::is_empty_v<S>) swatches.count = 0;
}

// The runs held, 0 where a build holds none.
template <class S>
std::uint32_t swatchRunCount(const S& swatches) {
  if constexpr (std::is_empty_v<S>) {
    return 0;
  } else {
    return swatches.count;
  }
}

struct Palette {
  std::uint32_t count = 0;    // colours held, 0..MaxPaletteColors
  std::uint16_t columns = 0;  // a GIMP palette's column count; 0 when not given
  bool columnsGiven = false;  // a Columns: line gave `columns`, 0 among them
  // An .act file's transparent index as its trailer gives it (0xFFFF for
  // none), where it has a trailer.
  bool hasTransparent = false;
  std::uint16_t transparent = 0;
  char title[NameSize] = {};  // a GIMP palette's Name:, or ""
  Rgb colors[MaxPaletteColors] = {};
  NameTable names;
  // The texts a reader had to cut to fit NameSize (the title among them),
  // and which of the names they are: bit i % 8 of byte i / 8.
  std::uint32_t cut = 0;
  unsigned char cutNames[MaxPaletteColors / 8] = {};
  // The colours the file holds, those not kept included (Window).
  std::uint32_t total = 0;
  // What a reader changed to read the file, to be said (Notice bits).
  unsigned notices = 0;
  std::uint32_t converted = 0;  // the colours a Notice::Cmyk counts
  // What a reader of images and swatch exchange files says of the file
  // besides (exchange/notes.h).
  std::uint8_t notes = 0;
  [[no_unique_address]] Swatches swatches;
};

// What a reader made of a file that its format's rules did not quite allow.
namespace Notice {
inline constexpr unsigned Blanked = 1;  // control characters in names made blanks
inline constexpr unsigned Columns = 2;  // a Columns: line out of range, taken as 16
inline constexpr unsigned Cmyk = 4;     // `converted` CMYK colours by the plain formula
}  // namespace Notice

// Which colours of a file a reader keeps: up to MaxPaletteColors of them,
// from colour `first` (counted from 0) on, as colours 0 onwards of the
// palette. A file of more than MaxColors (256) colours is refused unless
// `wide`; a wide window counts every colour of the file, so that its total
// says how many groups it would make or how many a cut leaves out.
struct Window {
  std::uint32_t first = 0;
  bool wide = false;

  // True when the file's colour `index` is kept, as colour index - first.
  bool keeps(std::uint32_t index) const {
    return index >= first && index - first < MaxPaletteColors;
  }
  // The most colours a file may hold.
  std::uint32_t limit() const { return wide ? ~std::uint32_t{0} : MaxColors; }
  // The palette's count for a file of `total` colours.
  std::uint32_t kept(std::uint32_t total) const {
    if (total <= first) return 0;
    return total - first < MaxPaletteColors ? total - first : MaxPaletteColors;
  }
};

// Empties the palette: no colours, no names, no title, nothing counted.
// The colours past `count` are left as they were.
void clear(Palette& palette);

// Copies `size` bytes of `text` into `to` (NameSize bytes), cut to fit at a
// UTF-8 character boundary; control characters become spaces, a byte that
// is not part of a valid UTF-8 character becomes U+FFFD, and blanks at
// either end are dropped, those a cut leaves included. True when the cut
// dropped more than blanks.
bool setName(char (&to)[NameSize], const char* text, std::size_t size);

// Names colour `index` (below MaxPaletteColors) with `text` as setName
// does, and counts the cut, if any, in `cut` and `cutNames`, and a control
// character made a blank as Notice::Blanked.
void setColorName(Palette& palette, unsigned index, const char* text, std::size_t size);

// The colour names counted as cut (cut less a cut title).
std::uint32_t cutNameCount(const Palette& palette);

// Counts name `index` as cut, once.
void markCut(Palette& palette, unsigned index);

// Titles the palette with `text` as setName does, and counts a cut in
// `cut`, a control character as setColorName does.
void setTitle(Palette& palette, const char* text, std::size_t size);

// Makes every cut name that equals another name of the palette's first
// `count` colours different from it: its end gives way to "~2", "~3"...
// within NameSize. Names that were not cut stay as they are, and so does
// the first of several equal cut names. Only the first 256 cut names are
// told apart, which bounds the work: names are rarely cut where they run to
// NameSize.
void separateCutNames(Palette& palette);

// Titles the palette with the last part of the file name `name`, without
// its extension: what a GIMP palette written to `name` is called.
void setTitleFromName(Palette& palette, std::string_view name);

}  // namespace zova::exchange
