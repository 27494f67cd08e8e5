#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zova::sheet {

// Writes an 8-bit RGB picture (3 bytes a pixel, rows top to bottom, no
// padding) to path as a PNG file, creating or replacing it. Returns false
// when the picture is empty or rgb is not width x height x 3 bytes (nothing
// is written then), or when the file cannot be opened, written or closed;
// a regular file left half written is removed.
bool writePng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb);

}  // namespace zova::sheet
