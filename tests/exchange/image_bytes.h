#pragma once

// Palette images and swatch exchange files as the tests make them: PNG
// chunks with their CRCs, rows filtered and compressed, GIF tables, .ase
// blocks.

#include <cstdint>
#include <string>
#include <vector>

namespace zova::test {

std::string be16(unsigned n);
std::string be32(std::uint32_t n);

// A PNG chunk: length, type, data, CRC-32.
std::string pngChunk(const std::string& type, const std::string& data);
std::string pngHeader(std::uint32_t width, std::uint32_t height, int depth, int colorType,
                      int interlace = 0);
// The signature, then these chunks, then IEND.
std::string pngFile(const std::vector<std::string>& chunks);

// zlib data of `raw`: compressed at level 9 where the tests have zlib, in
// stored blocks else.
std::string zlibOf(const std::string& raw);
// Rows of pixel bytes, each filtered with filter y % 5 as an encoder would.
std::string filteredRows(const std::vector<std::string>& rows, unsigned pixelBytes);

// An 8-bit RGB (or RGBA) image of `colors` (0xRRGGBB), `across` a row,
// each `side` x `side` pixels.
std::string rgbPng(const std::vector<std::uint32_t>& colors, unsigned across, unsigned side,
                   bool alpha = false);

// An .ase colour entry and a group's start and end.
std::string aseName(const std::u16string& name);
std::string aseColor(const std::u16string& name, const std::string& model,
                     const std::vector<float>& values);
std::string aseGroup(const std::u16string& name);
std::string aseGroupEnd();
std::string aseFile(std::uint32_t blocks, const std::string& body);

}  // namespace zova::test
