#pragma once

#include <memory>
#include <string>
#include <vector>

#include "exchange/formats.h"
#include "exchange/palette.h"
#include "exchange/problem.h"

namespace zova::test {

// What a reader made of some bytes.
struct ReadResult {
  bool ok = false;
  std::unique_ptr<exchange::Palette> palette = std::make_unique<exchange::Palette>();
  exchange::Report report;
};

// Reads `bytes` with the reader of `format`, through a small buffer.
ReadResult readAs(exchange::Format format, const std::string& bytes);

// What the writer of `format` makes of `palette`.
std::string writeAs(exchange::Format format, const exchange::Palette& palette);

// A palette of these colours, each "" or named.
std::unique_ptr<exchange::Palette> paletteOf(const std::vector<Rgb>& colors,
                                             const std::vector<std::string>& names = {},
                                             const std::string& title = "",
                                             std::uint16_t columns = 0);

// The palette's colours.
std::vector<Rgb> colorsOf(const exchange::Palette& palette);
std::vector<std::string> namesOf(const exchange::Palette& palette);

}  // namespace zova::test
