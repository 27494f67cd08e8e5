#pragma once

// The swatch sheet of a palette: one row block per group, labelled with the
// group's number at its left, one square per colour, 16 squares to a line.

#include <cstdint>
#include <functional>
#include <vector>

#include "palette/header.h"
#include "palette/store.h"

namespace zova::sheet {

// Layout, in pixels.
inline constexpr int Margin = 8;    // around the whole sheet
inline constexpr int Swatch = 16;   // side of a colour square
inline constexpr int Gap = 2;       // between squares and between lines of a group
inline constexpr int GroupGap = 6;  // between the row blocks of two groups
inline constexpr int LabelGap = 8;  // between the group numbers and the squares
inline constexpr int SwatchesPerLine = 16;
inline constexpr int DigitScale = 2;  // a 3 x 5 digit is drawn 6 x 10

inline constexpr Rgb Background{0x30, 0x30, 0x30};
inline constexpr Rgb Ink{0xd0, 0xd0, 0xd0};  // the group numbers

// An RGB picture: 3 bytes a pixel, rows top to bottom, no padding.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  Rgb pixel(int x, int y) const;  // x, y inside the image
};

// Draws groups x colors colours; colour(g, c) gives colour c of group g.
// Groups are numbered from 0. The counts are clamped to 0..MaxGroups and
// 0..MaxColors; the image is never empty.
Image drawSheet(int groups, int colors, const std::function<Rgb(int group, int color)>& colour);

// Draws header.groupCount groups of header.colorCount colours of the store.
Image drawSheet(const PaletteStore& store);

}  // namespace zova::sheet
