#include "picture.h"

#include <algorithm>

#include "font.h"

namespace zova::dolltool {

std::string caption(int set, int group) {
  return "set " + std::to_string(set) + ", group " + std::to_string(group);
}

Layout layout(int count, int width, int height) {
  Layout l;
  l.count = count;
  l.width = width;
  l.height = height;
  l.cellWidth = std::max(width, 20 * sheet::GlyphAdvance);
  l.cellHeight = sheet::GlyphHeight + CaptionGap + height;
  l.rows = (count + SetsPerRow - 1) / SetsPerRow;
  l.sheetWidth = Margin + std::min(count, SetsPerRow) * (l.cellWidth + Margin);
  l.sheetHeight = Margin + l.rows * (l.cellHeight + Margin);
  return l;
}

void startBand(const Layout& l, int b, Picture& band) {
  band.width = l.sheetWidth;
  band.height = l.bandTop(b + 1) - l.bandTop(b);
  band.rgb.resize(static_cast<std::size_t>(band.width) * band.height * 3);
  for (std::size_t i = 0; i < band.rgb.size(); ++i) band.rgb[i] = Background[i % 3];
}

void placeSet(const Layout& l, int index, int number, int group, const std::uint8_t* rgb,
              Picture& band) {
  const int left = Margin + (index % SetsPerRow) * (l.cellWidth + Margin);
  const int top = Margin;
  auto put = [&](int x, int y, const std::uint8_t* c) {
    std::uint8_t* at = &band.rgb[(static_cast<std::size_t>(y) * band.width + x) * 3];
    at[0] = c[0];
    at[1] = c[1];
    at[2] = c[2];
  };
  const std::string text = caption(number, group);
  for (std::size_t k = 0; k < text.size(); ++k) {
    const std::uint8_t* glyph = sheet::glyph(static_cast<unsigned char>(text[k]));
    for (int gy = 0; gy < sheet::GlyphHeight; ++gy) {
      for (int gx = 0; gx < sheet::GlyphWidth; ++gx) {
        const int x = left + static_cast<int>(k) * sheet::GlyphAdvance + gx;
        if ((glyph[gy] >> (sheet::GlyphWidth - 1 - gx) & 1) != 0 && x < band.width)
          put(x, top + gy, Ink);
      }
    }
  }
  if (rgb == nullptr) return;
  const int y0 = top + sheet::GlyphHeight + CaptionGap;
  const std::size_t stride = static_cast<std::size_t>(l.width) * 3;
  for (int y = 0; y < l.height; ++y) {
    std::copy_n(rgb + y * stride, stride,
                &band.rgb[(static_cast<std::size_t>(y0 + y) * band.width + left) * 3]);
  }
}

}  // namespace zova::dolltool
