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

// Applies the switch whose letter is at `letter` (either case) to the
// options. Raises ErrorBadSwitch for an unknown letter or a value out of
// range; the options are then unchanged.
void applySwitch(Options& options, const char* letter);

}  // namespace zova
