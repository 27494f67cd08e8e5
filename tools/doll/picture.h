#pragma once

// The pictures zova-doll writes: one set as drawn, or every set side by
// side, five to a row, each under a caption "set N, group G".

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

struct DrawnSet {
  int number = 0;
  int group = 0;
  Picture picture;  // empty when the set could not be drawn
};

// Every set of `sets` (all of one size, or empty) in rows of SetsPerRow.
Picture sideBySide(const std::vector<DrawnSet>& sets, int width, int height);

// "set N, group G".
std::string caption(int set, int group);

}  // namespace zova::dolltool
