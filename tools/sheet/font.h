#pragma once

// The sheet's own bitmap font: printable ASCII in a 5 x 8 cell. Capitals and
// digits take rows 0 to 6; row 7 holds the descenders.

#include <cstdint>

namespace zova::sheet {

inline constexpr int GlyphWidth = 5;
inline constexpr int GlyphHeight = 8;
inline constexpr int CapHeight = 7;
inline constexpr int GlyphAdvance = GlyphWidth + 1;  // one blank column between glyphs

// The rows of character c, top first, the leftmost pixel in bit 4. A byte
// outside 0x20..0x7e is drawn as '?'.
const std::uint8_t* glyph(unsigned char c);

}  // namespace zova::sheet
