#include "sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace zova::sheet {
namespace {

constexpr Rgb Bg{0x30, 0x30, 0x30};
constexpr Rgb Lit{0xd0, 0xd0, 0xd0};   // caption and group numbers
constexpr Rgb Grey{0x90, 0x90, 0x90};  // column indexes and line labels
constexpr Rgb White{0xff, 0xff, 0xff};
constexpr Rgb Mid{0x68, 0x68, 0x68};

std::unique_ptr<PaletteStore> store(int groups, int colors) {
  auto s = std::make_unique<PaletteStore>();
  s->header.groupCount = static_cast<std::uint16_t>(groups);
  s->header.colorCount = static_cast<std::uint16_t>(colors);
  s->header.bitsPerColor = 24;
  for (int g = 0; g < MaxGroups; ++g)
    for (int c = 0; c < MaxColors; ++c)
      s->colorTable[g][c] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(g), 200};
  return s;
}

Image draw(const PaletteStore& s, const std::string& caption = "") {
  return drawSheet(
      s.header.groupCount, s.header.colorCount, [&s](int g, int c) { return s.colorTable[g][c]; },
      caption);
}

TEST(Sheet, Size) {
  struct Case {
    int groups, colors;
    std::string caption;
    int width, height;
  };
  const Case cases[] = {
      {2, 3, "", 79, 78},          // one line a group, one-digit numbers
      {10, 16, "", 313, 254},      // the old format
      {1, 256, "", 330, 326},      // 16 lines of 16, each labelled
      {12, 16, "", 319, 298},      // two-digit numbers
      {3, 0, "", 27, 90},          // numbers only, no column indexes
      {0, 16, "", 16, 24},         // margins and an empty caption line
      {40, 300, "", 336, 9378},    // counts beyond the store: 32 x 256
      {1, 1, "abcd", 43, 56},      // the squares are wider than the caption
      {1, 1, "abcdefgh", 63, 56},  // the caption widens the sheet
  };
  for (const Case& c : cases) {
    const Image image = draw(*store(c.groups, c.colors), c.caption);
    const std::string row = std::to_string(c.groups) + " x " + std::to_string(c.colors);
    EXPECT_EQ(image.width, c.width) << row << " '" << c.caption << "'";
    EXPECT_EQ(image.height, c.height) << row << " '" << c.caption << "'";
    EXPECT_EQ(image.rgb.size(), 3u * c.width * c.height) << row;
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

// Two groups of three: squares at x = 19, 37, 55 (16 wide, 2 apart), group 0
// at y = 32, group 1 at y = 54; column indexes at y = 22; group numbers at
// x = 8, 4 below their squares' top.
PaletteStore twoGroupsOfThree() {
  PaletteStore s{};
  s.header.groupCount = 2;
  s.header.colorCount = 3;
  s.header.bitsPerColor = 12;
  s.colorTable[0][0] = {255, 0, 0};
  s.colorTable[0][1] = {0, 255, 0};
  s.colorTable[0][2] = {0, 0, 255};
  s.colorTable[1][0] = {10, 20, 30};
  s.colorTable[1][1] = Bg;  // the background's own colour
  s.colorTable[1][2] = {70, 80, 90};
  s.colorTable[1][3] = {1, 2, 3};  // beyond the colour count
  s.colorTable[2][0] = {4, 5, 6};  // beyond the group count
  return s;
}

TEST(Sheet, TwoGroupsOfThree) {
  expectPixels(draw(twoGroupsOfThree()),
               {
                   {0, 0, Bg, "margin"},
                   {19, 32, White, "group 0 colour 0, outline top left"},
                   {34, 47, White, "group 0 colour 0, outline bottom right"},
                   {25, 33, {255, 0, 0}, "group 0 colour 0, right of the mark"},
                   {33, 46, {255, 0, 0}, "group 0 colour 0, inside bottom right"},
                   {35, 32, Bg, "gap between squares"},
                   {36, 47, Bg, "gap between squares"},
                   {37, 32, Mid, "group 0 colour 1, a light colour: dark outline"},
                   {38, 33, {0, 255, 0}, "group 0 colour 1, no mark"},
                   {55, 40, White, "group 0 colour 2, outline left"},
                   {69, 46, {0, 0, 255}, "group 0 colour 2, inside bottom right"},
                   {71, 32, Bg, "right margin"},
                   {19, 48, Bg, "gap between groups"},
                   {19, 53, Bg, "gap between groups"},
                   {19, 54, White, "group 1 colour 0, outline"},
                   {38, 55, Bg, "group 1 colour 1, the background's colour"},
                   {37, 54, White, "group 1 colour 1, outlined"},
                   {52, 62, White, "group 1 colour 1, outline right"},
                   {56, 55, {70, 80, 90}, "group 1 colour 2: no mark"},
                   {73, 54, Bg, "no square past the colour count"},
                   {19, 70, Bg, "bottom margin"},
                   {18, 40, Bg, "between number and squares"},
                   {8, 35, Bg, "above the 0"},
                   {9, 36, Lit, "0, top"},
                   {8, 36, Bg, "0, rounded corner"},
                   {11, 38, Lit, "0, slash"},
                   {10, 38, Bg, "0, inside"},
                   {9, 42, Lit, "0, bottom"},
                   {8, 43, Bg, "below the 0"},
                   {10, 58, Lit, "1, top"},
                   {9, 59, Lit, "1, flag"},
                   {8, 58, Bg, "1, blank top left"},
                   {9, 64, Lit, "1, foot"},
                   {25, 22, Grey, "column index 0, top"},
                   {24, 22, Bg, "column index 0, rounded corner"},
                   {44, 22, Grey, "column index 1, top"},
                   {60, 22, Bg, "column index 2, rounded corner"},
                   {61, 22, Grey, "column index 2, top"},
                   {24, 29, Bg, "under the column indexes"},
               });
}

TEST(Sheet, ColourZeroIsMarked) {
  // A triangle of the outline's colour in the top left corner of colour 0,
  // legs of 5 pixels: rows 33 to 37 hold 5, 4, 3, 2, 1 pixels from x = 20.
  const Image image = draw(twoGroupsOfThree());
  for (int row = 0; row < 6; ++row) {
    for (int col = 0; col < 6; ++col) {
      const bool mark = row < 5 && col < 5 - row;
      EXPECT_EQ(image.pixel(20 + col, 33 + row), (mark ? White : Rgb{255, 0, 0}))
          << "group 0, row " << row << " column " << col;
      EXPECT_EQ(image.pixel(20 + col, 55 + row), (mark ? White : Rgb{10, 20, 30}))
          << "group 1, row " << row << " column " << col;
      EXPECT_EQ(image.pixel(38 + col, 33 + row), (Rgb{0, 255, 0}))
          << "colour 1, row " << row << " column " << col;
    }
  }
}

TEST(Sheet, CaptionOnTop) {
  // "p.kcf: 2 groups, 3 colours, 12 bits" from x = 8, y = 8, 6 pixels a character.
  PaletteStore s = twoGroupsOfThree();
  const Image image = drawSheet(s, "p.kcf");
  EXPECT_EQ(image.width, 2 * 8 + 35 * 6 - 1);
  EXPECT_EQ(image.height, 78);
  expectPixels(image, {
                          {8, 9, Bg, "p: above the x-height"},
                          {8, 10, Lit, "p, top left"},
                          {11, 10, Lit, "p, top"},
                          {12, 10, Bg, "p, top right corner"},
                          {8, 15, Lit, "p, descender"},
                          {9, 15, Bg, "p, right of the descender"},
                          {16, 14, Lit, "'.'"},
                          {20, 8, Lit, "k, stem"},
                          {40, 9, Bg, "':', above its dots"},
                          {40, 10, Lit, "':', upper dot"},
                          {40, 11, Bg, "':', between its dots"},
                          {40, 13, Lit, "':', lower dot"},
                          {51, 8, Lit, "2, top"},
                          {218, 8, Bg, "right margin"},
                          {19, 32, White, "the squares below it"},
                      });
}

TEST(Sheet, CaptionText) {
  KcfHeader h{};
  h.groupCount = 13;
  h.colorCount = 256;
  h.bitsPerColor = 24;
  EXPECT_EQ(caption("build/merged.kcf", h), "build/merged.kcf: 13 groups, 256 colours, 24 bits");
  h.groupCount = 1;
  h.colorCount = 1;
  h.bitsPerColor = 12;
  EXPECT_EQ(caption("a b.kcf", h), "a b.kcf: 1 group, 1 colour, 12 bits");
  h = {};
  EXPECT_EQ(caption("", h), ": 0 groups, 0 colours, 0 bits");
  // UTF-8 "パレット" is four characters of three bytes; a stray byte is one.
  EXPECT_EQ(caption("\xe3\x83\x91\xe3\x83\xac\xe3\x83\x83\xe3\x83\x88.kcf", h),
            "????.kcf: 0 groups, 0 colours, 0 bits");
  EXPECT_EQ(caption("a\x82\xa0\tb\x7f", h), "a??b?: 0 groups, 0 colours, 0 bits");
}

TEST(Sheet, WrapsAfterSixteenColoursAndLabelsTheLines) {
  // Line labels "00" and "10" at x = 19; squares from x = 36.
  expectPixels(draw(*store(1, 20)), {
                                        {36, 32, White, "colour 0, outline"},
                                        {40, 40, {0, 0, 200}, "colour 0"},
                                        {306, 32, White, "colour 15, end of line 0"},
                                        {310, 40, {15, 0, 200}, "colour 15"},
                                        {322, 40, Bg, "right margin"},
                                        {40, 48, Bg, "gap between lines"},
                                        {36, 50, White, "colour 16, start of line 1"},
                                        {37, 51, {16, 0, 200}, "colour 16: no mark"},
                                        {94, 58, {19, 0, 200}, "colour 19"},
                                        {108, 58, Bg, "no colour 20"},
                                        {40, 66, Bg, "bottom margin"},
                                        {20, 36, Grey, "00, first 0"},
                                        {26, 36, Grey, "00, second 0"},
                                        {21, 54, Grey, "10, the 1"},
                                        {20, 54, Bg, "10, left of the 1's top"},
                                        {26, 54, Grey, "10, the 0"},
                                        {13, 36, Bg, "between number and line label"},
                                        {12, 37, Lit, "group number 0"},
                                        {12, 55, Bg, "the group number only once"},
                                    });
}

TEST(Sheet, GroupsWithoutColoursHaveNumbersButNoLineLabels) {
  // The caption widens the sheet to where line labels would stand (x = 19);
  // below it, at y = 22 on, only the group numbers at x = 8 to 12 are drawn.
  const Image image = draw(*store(3, 0), "abcdefghijkl");
  ASSERT_EQ(image.width, 87);
  int numberPixels = 0;
  for (int y = 22; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.pixel(x, y) == Bg) continue;
      if (x >= 8 && x <= 12) {
        ++numberPixels;
      } else {
        ADD_FAILURE() << "drawn at (" << x << ", " << y << ")";
        return;
      }
    }
  }
  EXPECT_GT(numberPixels, 0);
}

TEST(Sheet, NumbersAlignRight) {
  // 12 groups of 16: group g's block starts at y = 32 + 22 g, its number 4 lower.
  expectPixels(draw(*store(12, 16)), {
                                         {8, 234, Bg, "9: no tens digit"},
                                         {15, 234, Lit, "9: units digit"},
                                         {10, 256, Lit, "10: tens digit 1"},
                                         {13, 256, Bg, "10: between the digits"},
                                         {15, 256, Lit, "10: units digit 0"},
                                         {25, 252, White, "group 10 colour 0, outline"},
                                         {35, 260, {0, 10, 200}, "group 10 colour 0"},
                                         {26, 253, White, "group 10 colour 0, mark"},
                                     });
}

// WCAG's contrast ratio, computed apart from the sheet's own.
double relativeLuminance(Rgb c) {
  const auto lin = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
double ratio(Rgb a, Rgb b) {
  const double x = relativeLuminance(a), y = relativeLuminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST(Sheet, OutlinesContrastWithSquareAndBackground) {
  const struct {
    Rgb colour, expected;
    const char* what;
  } cases[] = {
      {Bg, White, "the background's colour"},
      {{0, 0, 0}, White, "black"},
      {{0x33, 0x33, 0x33}, White, "near the background"},
      {{0x80, 0x80, 0x80}, White, "mid grey"},
      {{0xb0, 0xb0, 0xb0}, Mid, "light grey"},
      {{0xff, 0xff, 0xff}, Mid, "white"},
      {{0xff, 0xff, 0x00}, Mid, "yellow"},
      {{0x00, 0x00, 0xff}, White, "blue"},
      {Mid, White, "the dark outline's colour"},
  };
  for (const auto& c : cases) EXPECT_EQ(outline(c.colour), c.expected) << c.what;
  double worst = 100;
  for (int r = 0; r < 256; r += 5)
    for (int g = 0; g < 256; g += 5)
      for (int b = 0; b < 256; b += 5) {
        const Rgb colour{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                         static_cast<std::uint8_t>(b)};
        const Rgb line = outline(colour);
        worst = std::min({worst, ratio(line, colour), ratio(line, Bg)});
      }
  EXPECT_GE(worst, 2.3);
}

}  // namespace
}  // namespace zova::sheet
