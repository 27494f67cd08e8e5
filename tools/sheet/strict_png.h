#pragma once

// A PNG reader for the tests that forgives nothing.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace zova::test {

struct DecodedPng {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, rows top to bottom
};

// Decodes the file with libpng's full reader: every chunk's CRC and the
// image data's checksum checked, warnings taken as errors, the IEND chunk
// required and nothing allowed after it, the image data one zlib stream
// with nothing after its end. Only 8-bit RGB without interlacing
// is accepted, the form zova-sheet writes. nullopt for anything else.
std::optional<DecodedPng> decodeStrictly(const std::filesystem::path& path);

}  // namespace zova::test
