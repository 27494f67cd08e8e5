#pragma once

#include <cstdint>

#include "palette/output.h"

namespace zova {

// What the switches set. An output name points into its argument, which must
// outlive the options.
struct Options {
  const char* outputName = nullptr;  // /oNAME; may be empty
  Overrides overrides;               // /bN, /pN, /cN
  std::uint16_t skip = 0;            // /sN
};

// True when the argument at `cursor` is a switch: "/" or "-" then the letter,
// where the cursor is left. "--name" is no switch: the cursor is left on
// "-name", the file it names. Any other argument leaves the cursor alone.
bool isSwitch(const char*& cursor);

// The leading decimal number of a switch value: blanks, an optional sign,
// digits up to the first non-digit. Accumulates modulo 2^32 and negates last;
// no digits read as 0.
std::int32_t readNumber(const char* text);

// The value a switch number has in a build whose int is `bits` wide: all of
// it at 32 bits; at 16 only its low 16 bits, taken as signed.
constexpr std::int32_t narrowToInt(std::int32_t n, int bits) {
  return bits == 16 ? static_cast<std::int16_t>(static_cast<std::uint16_t>(n)) : n;
}

// Applies the switch whose letter is at `letter` (either case) to the
// options. Raises ErrorBadSwitch for an unknown letter or a value out of
// range; the options are then unchanged. The range test is made on the
// number as narrowToInt leaves it in this build.
void applySwitch(Options& options, const char* letter);

}  // namespace zova
