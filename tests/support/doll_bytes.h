#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zova::test {

// A cel with a "KiSS" header of 4 or 8 bits a pixel; `pixels` row by row.
std::string celFile(unsigned bits, int width, int height, int xOffset, int yOffset,
                    const std::vector<int>& pixels);

// An old cel without a header: 4 bits a pixel.
std::string oldCelFile(int width, int height, const std::vector<int>& pixels);

struct Bgra {
  std::uint8_t b, g, r, a;
};

// A 32-bit cel.
std::string cel32File(int width, int height, int xOffset, int yOffset,
                      const std::vector<Bgra>& pixels);

// A 24-bit palette file of the groups given, each a list of r, g, b triples.
std::string kcf24File(const std::vector<std::vector<std::uint32_t>>& groups);

}  // namespace zova::test
