#pragma once

// The pictures zova-doll writes: one set as drawn, or every set side by
// side, five to a row, each under a caption "set N, group G". The sheet of
// every set is made one row of sets (a band) at a time.

#include <cstdint>
#include <string>
#include <vector>

#include "palette/format.h"

namespace zova::dolltool {

inline constexpr int Margin = 8;      // around the picture and between sets
inline constexpr int CaptionGap = 4;  // under a caption
inline constexpr int SetsPerRow = 5;
inline constexpr std::uint8_t Background[3] = {0x30, 0x30, 0x30};
inline constexpr std::uint8_t Ink[3] = {0xd0, 0xd0, 0xd0};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// Where the sets of a sheet go.
struct Layout {
  int count = 0;   // sets
  int width = 0;   // of a set
  int height = 0;
  int cellWidth = 0;   // a set, or its caption where that is wider
  int cellHeight = 0;  // caption and set
  int rows = 0;
  int sheetWidth = 0;
  int sheetHeight = 0;

  // The first row of the sheet in band `band` (0 to rows), each band a
  // margin and a row of cells, the last band the bottom margin too.
  int bandTop(int band) const { return band == rows ? sheetHeight : band * (cellHeight + Margin); }
};

// The sheet of `count` sets of width x height (count >= 1).
Layout layout(int count, int width, int height);

// Makes `band` band number `b` of the sheet, its cells empty: rows
// bandTop(b) to bandTop(b + 1) of the sheet, the band's storage reused.
void startBand(const Layout& l, int b, Picture& band);

// Puts set `index` (of the band started last) into it: its caption and,
// where `rgb` is not null, its width x height pixels.
void placeSet(const Layout& l, int index, int number, int group, const std::uint8_t* rgb,
              Picture& band);

// "set N, group G".
std::string caption(int set, int group);

}  // namespace zova::dolltool
