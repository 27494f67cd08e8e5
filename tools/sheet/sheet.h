#pragma once

// The swatch sheet of a palette. A caption line on top; under it the column
// indexes 0 to F; then one block per group, its number at its left, one
// square per colour, 16 squares a line. When a group takes more than one
// line, each line is labelled with the hexadecimal index of its first
// colour. Every square has a 1-pixel outline that contrasts with both the
// square and the background; colour 0 of every group, the colour KiSS shows
// as transparent, carries a triangle of that outline in its top left corner.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "palette/header.h"
#include "palette/store.h"

namespace zova::sheet {

// Layout, in pixels.
inline constexpr int Margin = 8;      // around the whole sheet
inline constexpr int Swatch = 16;     // side of a colour square, its outline included
inline constexpr int Gap = 2;         // between squares and between lines of a group
inline constexpr int GroupGap = 6;    // between the blocks of two groups
inline constexpr int LabelGap = 6;    // right of the group numbers and of the line labels
inline constexpr int CaptionGap = 6;  // under the caption
inline constexpr int HeaderGap = 3;   // between the column indexes and the squares
inline constexpr int MarkSize = 5;    // legs of the colour-0 triangle
inline constexpr int SwatchesPerLine = 16;

inline constexpr Rgb Background{0x30, 0x30, 0x30};
inline constexpr Rgb Ink{0xd0, 0xd0, 0xd0};  // the caption and the group numbers
inline constexpr Rgb Dim{0x90, 0x90, 0x90};  // the column indexes and the line labels
inline constexpr Rgb LightOutline{0xff, 0xff, 0xff};
inline constexpr Rgb DarkOutline{0x68, 0x68, 0x68};

// An RGB picture: 3 bytes a pixel, rows top to bottom, no padding.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  Rgb pixel(int x, int y) const;  // x, y inside the image
};

// The outline of a square of `colour`: LightOutline, unless its contrast with
// the square (as the ratio of relative luminances) is below DarkOutline's
// with the background.
Rgb outline(Rgb colour);

// Draws groups x colors colours under `caption`; colour(g, c) gives colour c
// of group g. Groups are numbered from 0. The counts are clamped to
// 0..MaxGroups and 0..MaxColors; the image is widened to hold the caption.
Image drawSheet(int groups, int colors, const std::function<Rgb(int group, int color)>& colour,
                std::string_view caption);

// The caption of the file `name`: "NAME: G groups, C colours, B bits", in
// the singular for a count of 1. The name is taken as UTF-8; a character
// outside printable ASCII becomes one '?'.
std::string caption(std::string_view name, const KcfHeader& header);

// Draws header.groupCount groups of header.colorCount colours of the store,
// under the caption of `name` and the store's header.
Image drawSheet(const PaletteStore& store, std::string_view name);

}  // namespace zova::sheet
