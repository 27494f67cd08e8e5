#include "sheet.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace zova::sheet {
namespace {

constexpr int DigitWidth = 3;
constexpr int DigitHeight = 5;

// One row of bits a line, the leftmost pixel in bit 2.
constexpr std::uint8_t Digits[10][DigitHeight] = {
    {7, 5, 5, 5, 7},  // 0
    {2, 6, 2, 2, 7},  // 1
    {7, 1, 7, 4, 7},  // 2
    {7, 1, 7, 1, 7},  // 3
    {5, 5, 7, 1, 1},  // 4
    {7, 4, 7, 1, 7},  // 5
    {7, 4, 7, 5, 7},  // 6
    {7, 1, 1, 1, 1},  // 7
    {7, 5, 7, 5, 7},  // 8
    {7, 5, 7, 1, 7},  // 9
};

// Width of a number of n digits, one blank digit column between digits.
int labelWidth(int n) { return n == 0 ? 0 : DigitScale * (n * (DigitWidth + 1) - 1); }

// Lines of squares a group takes; an empty group still has its line.
int linesPerGroup(int colors) {
  return std::max(1, (colors + SwatchesPerLine - 1) / SwatchesPerLine);
}

int span(int count, int size, int gap) { return count == 0 ? 0 : count * size + (count - 1) * gap; }

class Canvas {
 public:
  explicit Canvas(Image& image) : image_(image) {}

  void fill(int x, int y, int w, int h, Rgb c) {
    for (int row = y; row < y + h; ++row) {
      std::uint8_t* p = &image_.rgb[3 * (static_cast<std::size_t>(row) * image_.width + x)];
      for (int i = 0; i < w; ++i, p += 3) {
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
      }
    }
  }

  // Draws the decimal number with its right edge at x.
  void number(int right, int y, int value) {
    const std::string text = std::to_string(value);
    int x = right - labelWidth(static_cast<int>(text.size()));
    for (char ch : text) {
      const std::uint8_t* glyph = Digits[ch - '0'];
      for (int row = 0; row < DigitHeight; ++row)
        for (int col = 0; col < DigitWidth; ++col)
          if (glyph[row] >> (DigitWidth - 1 - col) & 1)
            fill(x + col * DigitScale, y + row * DigitScale, DigitScale, DigitScale, Ink);
      x += (DigitWidth + 1) * DigitScale;
    }
  }

 private:
  Image& image_;
};

}  // namespace

Rgb Image::pixel(int x, int y) const {
  const std::uint8_t* p = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
  return {p[0], p[1], p[2]};
}

Image drawSheet(int groups, int colors, const std::function<Rgb(int, int)>& colour) {
  groups = std::clamp(groups, 0, MaxGroups);
  colors = std::clamp(colors, 0, MaxColors);
  const int columns = groups == 0 ? 0 : std::min(colors, SwatchesPerLine);
  const int lines = linesPerGroup(colors);
  const int blockHeight = span(lines, Swatch, Gap);
  const int labels =
      groups == 0 ? 0 : labelWidth(static_cast<int>(std::to_string(groups - 1).size()));
  const int swatchLeft = Margin + labels + (columns == 0 ? 0 : LabelGap);

  Image image;
  image.width = swatchLeft + span(columns, Swatch, Gap) + Margin;
  image.height = 2 * Margin + span(groups, blockHeight, GroupGap);
  image.rgb.resize(3 * static_cast<std::size_t>(image.width) * image.height);
  Canvas canvas(image);
  canvas.fill(0, 0, image.width, image.height, Background);

  for (int g = 0; g < groups; ++g) {
    const int top = Margin + g * (blockHeight + GroupGap);
    canvas.number(Margin + labels, top + (Swatch - DigitHeight * DigitScale) / 2, g);
    for (int c = 0; c < colors; ++c) {
      const int x = swatchLeft + c % SwatchesPerLine * (Swatch + Gap);
      const int y = top + c / SwatchesPerLine * (Swatch + Gap);
      canvas.fill(x, y, Swatch, Swatch, colour(g, c));
    }
  }
  return image;
}

Image drawSheet(const PaletteStore& store) {
  return drawSheet(store.header.groupCount, store.header.colorCount,
                   [&store](int g, int c) { return store.colorTable[g][c]; });
}

}  // namespace zova::sheet
