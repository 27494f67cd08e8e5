#pragma once

#include <cstdint>

#include "doll/config.h"
#include "stream.h"

namespace zova::doll {

enum class CelCheck {
  Ok,       // `shape` describes the cel; every pixel is there
  Short,    // the file ends before its header or its pixels do
  NotACel,  // a "KiSS" header of no cel: another mark, or a depth not of its mark
  TooLarge,  // its pixels take more than the bytes allowed: not passed over
};

// Reads the header of the cel that begins at the stream's position, with
// or without a "KiSS" header, and passes over its pixels to see that they
// are all there, unless they take more than `maxPixelBytes`. Bytes after
// them are not read. `shape` is set for Ok only, and for TooLarge.
CelCheck checkCel(InStream& in, CelShape& shape, std::uint64_t maxPixelBytes = UINT64_MAX);

// The bytes of a cel's pixels.
constexpr std::uint64_t pixelBytes(const CelShape& s) {
  return std::uint64_t{rowBytes(s.width, s.bits)} * s.height;
}

}  // namespace zova::doll
