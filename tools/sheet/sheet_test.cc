#include "sheet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace zova::sheet {
namespace {

constexpr Rgb Bg{0x30, 0x30, 0x30};
constexpr Rgb Lit{0xd0, 0xd0, 0xd0};

std::unique_ptr<PaletteStore> store(int groups, int colors) {
  auto s = std::make_unique<PaletteStore>();
  s->header.groupCount = static_cast<std::uint16_t>(groups);
  s->header.colorCount = static_cast<std::uint16_t>(colors);
  for (int g = 0; g < MaxGroups; ++g)
    for (int c = 0; c < MaxColors; ++c)
      s->colorTable[g][c] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(g), 200};
  return s;
}

TEST(Sheet, Size) {
  struct Case {
    int groups, colors, width, height;
  };
  const Case cases[] = {
      {2, 3, 82, 54},        // one line a group, one-digit numbers
      {10, 16, 316, 230},    // the old format
      {1, 256, 316, 302},    // 16 lines of 16
      {12, 16, 324, 274},    // two-digit numbers
      {3, 0, 22, 76},        // numbers only
      {0, 16, 16, 16},       // margins only
      {40, 300, 324, 9354},  // counts beyond the store: 32 x 256
  };
  for (const Case& c : cases) {
    const Image image = drawSheet(*store(c.groups, c.colors));
    EXPECT_EQ(image.width, c.width) << c.groups << " x " << c.colors;
    EXPECT_EQ(image.height, c.height) << c.groups << " x " << c.colors;
    EXPECT_EQ(image.rgb.size(), 3u * c.width * c.height);
  }
}

struct Probe {
  int x, y;
  Rgb expected;
  const char* what;
};

void expectPixels(const Image& image, std::initializer_list<Probe> probes) {
  for (const Probe& p : probes) {
    const Rgb got = image.pixel(p.x, p.y);
    EXPECT_EQ(got, p.expected) << p.what << " at (" << p.x << ", " << p.y << "): " << int{got.r}
                               << ' ' << int{got.g} << ' ' << int{got.b};
  }
}

TEST(Sheet, TwoGroupsOfThree) {
  PaletteStore s{};
  s.header.groupCount = 2;
  s.header.colorCount = 3;
  s.colorTable[0][0] = {255, 0, 0};
  s.colorTable[0][1] = {0, 255, 0};
  s.colorTable[0][2] = {0, 0, 255};
  s.colorTable[1][0] = {10, 20, 30};
  s.colorTable[1][2] = {70, 80, 90};
  s.colorTable[1][3] = {1, 2, 3};  // beyond the colour count
  s.colorTable[2][0] = {4, 5, 6};  // beyond the group count
  expectPixels(drawSheet(s), {
                                 {0, 0, Bg, "margin"},
                                 {22, 8, {255, 0, 0}, "group 0 colour 0, top left"},
                                 {37, 23, {255, 0, 0}, "group 0 colour 0, bottom right"},
                                 {38, 8, Bg, "gap between squares"},
                                 {39, 23, Bg, "gap between squares"},
                                 {40, 8, {0, 255, 0}, "group 0 colour 1"},
                                 {73, 23, {0, 0, 255}, "group 0 colour 2, bottom right"},
                                 {74, 8, Bg, "right margin"},
                                 {22, 24, Bg, "gap between groups"},
                                 {22, 29, Bg, "gap between groups"},
                                 {22, 30, {10, 20, 30}, "group 1 colour 0"},
                                 {58, 45, {70, 80, 90}, "group 1 colour 2, bottom right"},
                                 {76, 30, Bg, "no square past the colour count"},
                                 {22, 46, Bg, "bottom margin"},
                                 {21, 8, Bg, "between number and squares"},
                                 {8, 10, Bg, "above the 0"},
                                 {8, 11, Lit, "0, top left"},
                                 {13, 20, Lit, "0, bottom right"},
                                 {10, 13, Bg, "hole of the 0"},
                                 {11, 18, Bg, "hole of the 0"},
                                 {14, 11, Bg, "right of the 0"},
                                 {8, 33, Bg, "1, blank top left"},
                                 {10, 33, Lit, "1, top stroke"},
                                 {8, 35, Lit, "1, flag"},
                                 {8, 41, Lit, "1, foot"},
                             });
}

TEST(Sheet, WrapsAfterSixteenColours) {
  expectPixels(drawSheet(*store(1, 20)), {
                                             {292, 8, {15, 0, 200}, "colour 15, end of line 0"},
                                             {22, 24, Bg, "gap between lines"},
                                             {22, 26, {16, 0, 200}, "colour 16, start of line 1"},
                                             {76, 41, {19, 0, 200}, "colour 19"},
                                             {94, 26, Bg, "no colour 20"},
                                             {22, 42, Bg, "bottom margin"},
                                         });
}

TEST(Sheet, NumbersAlignRight) {
  // 12 groups of 16: group g's block starts at y = 8 + 22 g, its digits 3 lower.
  expectPixels(drawSheet(*store(12, 16)), {
                                              {8, 209, Bg, "9: no tens digit"},
                                              {16, 209, Lit, "9: units digit"},
                                              {8, 231, Bg, "10: tens digit, blank top left"},
                                              {10, 231, Lit, "10: tens digit 1"},
                                              {14, 231, Bg, "10: between the digits"},
                                              {16, 231, Lit, "10: units digit 0"},
                                              {30, 228, {0, 10, 200}, "group 10 colour 0"},
                                          });
}

}  // namespace
}  // namespace zova::sheet
