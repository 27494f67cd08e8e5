#include "sheet.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "font.h"

namespace zova::sheet {
namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

int textWidth(std::size_t length) {
  return length == 0 ? 0 : static_cast<int>(length) * GlyphAdvance - 1;
}

// Lines of squares a group takes; an empty group still has its line.
int linesPerGroup(int colors) {
  return std::max(1, (colors + SwatchesPerLine - 1) / SwatchesPerLine);
}

int span(int count, int size, int gap) { return count == 0 ? 0 : count * size + (count - 1) * gap; }

// WCAG's relative luminance, from the sRGB components.
double luminance(Rgb c) {
  const auto linear = [](std::uint8_t v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(Rgb a, Rgb b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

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

  void text(int x, int y, std::string_view s, Rgb ink) {
    for (const char ch : s) {
      const std::uint8_t* rows = glyph(static_cast<unsigned char>(ch));
      for (int row = 0; row < GlyphHeight; ++row)
        for (int col = 0; col < GlyphWidth; ++col)
          if (rows[row] >> (GlyphWidth - 1 - col) & 1) fill(x + col, y + row, 1, 1, ink);
      x += GlyphAdvance;
    }
  }

  void textRight(int right, int y, std::string_view s, Rgb ink) {
    text(right - textWidth(s.size()), y, s, ink);
  }

  void square(int x, int y, Rgb colour, bool transparent) {
    const Rgb line = outline(colour);
    fill(x, y, Swatch, Swatch, line);
    fill(x + 1, y + 1, Swatch - 2, Swatch - 2, colour);
    if (transparent)
      for (int row = 0; row < MarkSize; ++row) fill(x + 1, y + 1 + row, MarkSize - row, 1, line);
  }

 private:
  Image& image_;
};

}  // namespace

Rgb Image::pixel(int x, int y) const {
  const std::uint8_t* p = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
  return {p[0], p[1], p[2]};
}

Rgb outline(Rgb colour) {
  return contrast(LightOutline, colour) < contrast(DarkOutline, Background) ? DarkOutline
                                                                            : LightOutline;
}

Image drawSheet(int groups, int colors, const std::function<Rgb(int, int)>& colour,
                std::string_view caption) {
  groups = std::clamp(groups, 0, MaxGroups);
  colors = std::clamp(colors, 0, MaxColors);
  const int columns = groups == 0 ? 0 : std::min(colors, SwatchesPerLine);
  const int lines = linesPerGroup(colors);
  const int blockHeight = span(lines, Swatch, Gap);
  const int numberWidth = groups == 0 ? 0 : textWidth(std::to_string(groups - 1).size());
  const int lineLabelLeft = Margin + numberWidth + LabelGap;
  const int lineLabelWidth = lines > 1 ? textWidth(2) : 0;
  const int swatchLeft = lineLabelLeft + (lines > 1 ? lineLabelWidth + LabelGap : 0);
  const int captionBottom = Margin + GlyphHeight;
  const int gridTop = captionBottom + CaptionGap + (columns == 0 ? 0 : CapHeight + HeaderGap);
  const int labelDrop = (Swatch - CapHeight) / 2;

  Image image;
  image.width = std::max(groups == 0 ? 0 : swatchLeft + span(columns, Swatch, Gap) + Margin,
                         2 * Margin + textWidth(caption.size()));
  image.height =
      groups == 0 ? captionBottom + Margin : gridTop + span(groups, blockHeight, GroupGap) + Margin;
  image.rgb.resize(3 * static_cast<std::size_t>(image.width) * image.height);
  Canvas canvas(image);
  canvas.fill(0, 0, image.width, image.height, Background);
  canvas.text(Margin, Margin, caption, Ink);

  for (int c = 0; c < columns; ++c)
    canvas.text(swatchLeft + c * (Swatch + Gap) + (Swatch - GlyphWidth) / 2,
                gridTop - HeaderGap - CapHeight, std::string_view(&HexDigits[c], 1), Dim);
  for (int g = 0; g < groups; ++g) {
    const int top = gridTop + g * (blockHeight + GroupGap);
    canvas.textRight(Margin + numberWidth, top + labelDrop, std::to_string(g), Ink);
    if (lines > 1) {
      for (int line = 0; line < lines; ++line) {
        const char label[2] = {HexDigits[line], '0'};
        canvas.text(lineLabelLeft, top + line * (Swatch + Gap) + labelDrop,
                    std::string_view(label, 2), Dim);
      }
    }
    for (int c = 0; c < colors; ++c) {
      const int x = swatchLeft + c % SwatchesPerLine * (Swatch + Gap);
      const int y = top + c / SwatchesPerLine * (Swatch + Gap);
      canvas.square(x, y, colour(g, c), c == 0);
    }
  }
  return image;
}

std::string caption(std::string_view name, const KcfHeader& header) {
  const auto count = [](unsigned n, const char* what) {
    return std::to_string(n) + ' ' + what + (n == 1 ? "" : "s");
  };
  // Names are taken as UTF-8: a character outside ASCII is drawn as one '?'.
  std::string text;
  bool inCharacter = false;
  for (const char ch : name) {
    const auto byte = static_cast<unsigned char>(ch);
    if (inCharacter && byte >= 0x80 && byte < 0xc0) continue;
    inCharacter = byte >= 0x80;
    text += byte >= 0x20 && byte < 0x7f ? ch : '?';
  }
  return text + ": " + count(header.groupCount, "group") + ", " +
         count(header.colorCount, "colour") + ", " + count(header.bitsPerColor, "bit");
}

Image drawSheet(const PaletteStore& store, std::string_view name) {
  return drawSheet(
      store.header.groupCount, store.header.colorCount,
      [&store](int g, int c) { return store.colorTable[g][c]; }, caption(name, store.header));
}

}  // namespace zova::sheet
