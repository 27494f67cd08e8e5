#include "picture.h"

#include <algorithm>

#include "font.h"

namespace zova::dolltool {

std::string caption(int set, int group) {
  return "set " + std::to_string(set) + ", group " + std::to_string(group);
}

Picture sideBySide(const std::vector<DrawnSet>& sets, int width, int height) {
  const int count = static_cast<int>(sets.size());
  const int columns = std::min(count, SetsPerRow);
  const int rows = (count + SetsPerRow - 1) / SetsPerRow;
  const int cellWidth = std::max(width, 20 * sheet::GlyphAdvance);
  const int cellHeight = sheet::GlyphHeight + CaptionGap + height;
  Picture p;
  p.width = Margin + columns * (cellWidth + Margin);
  p.height = Margin + rows * (cellHeight + Margin);
  p.rgb.resize(static_cast<std::size_t>(p.width) * p.height * 3);
  for (std::size_t i = 0; i < p.rgb.size(); ++i) p.rgb[i] = Background[i % 3];
  auto put = [&](int x, int y, const std::uint8_t* c) {
    std::uint8_t* at = &p.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3];
    at[0] = c[0];
    at[1] = c[1];
    at[2] = c[2];
  };
  for (int i = 0; i < count; ++i) {
    const int left = Margin + (i % SetsPerRow) * (cellWidth + Margin);
    const int top = Margin + (i / SetsPerRow) * (cellHeight + Margin);
    const std::string text = caption(sets[i].number, sets[i].group);
    for (std::size_t k = 0; k < text.size(); ++k) {
      const std::uint8_t* glyph = sheet::glyph(static_cast<unsigned char>(text[k]));
      for (int gy = 0; gy < sheet::GlyphHeight; ++gy) {
        for (int gx = 0; gx < sheet::GlyphWidth; ++gx) {
          const int x = left + static_cast<int>(k) * sheet::GlyphAdvance + gx;
          if ((glyph[gy] >> (sheet::GlyphWidth - 1 - gx) & 1) != 0 && x < p.width)
            put(x, top + gy, Ink);
        }
      }
    }
    const Picture& s = sets[i].picture;
    if (s.width != width || s.height != height) continue;
    const int y0 = top + sheet::GlyphHeight + CaptionGap;
    for (int y = 0; y < height; ++y) {
      std::copy_n(&s.rgb[static_cast<std::size_t>(y) * width * 3], width * 3,
                  &p.rgb[(static_cast<std::size_t>(y0 + y) * p.width + left) * 3]);
    }
  }
  return p;
}

}  // namespace zova::dolltool
