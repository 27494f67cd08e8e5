#pragma once

// zova-pal's static memory, shared by its jobs: the palette read, the
// buffers of the files, the groups held and the output's name.

#include <array>
#include <cstddef>

#include "exchange/palette.h"
#include "palette/format.h"
#include "target.h"

namespace zova::pal {

inline constexpr std::size_t MaxFiles = 64;
// An output's name with its group's number; DOS's command tail is at most
// 127 bytes.
inline constexpr std::size_t MaxNameBytes = target::HoldsGroups ? 512 : 160;

extern exchange::Palette palette;
// The output's buffer, and the inputs' until the output is open: smaller
// where the program's one segment holds everything.
extern unsigned char fileBuffer[target::HoldsGroups ? target::FileBufferSize : 256];
// The inputs' while the output is open: a KiSS palette file is written as
// its inputs are read again, a group at a time, so that no more than one
// group is held.
extern unsigned char inputBuffer[target::HoldsGroups ? 1024 : 256];
extern char outName[MaxNameBytes];
// Every group read, where the target has room for them; each row padded
// with black.
extern std::array<std::array<Rgb, MaxColors>, target::HoldsGroups ? MaxGroups : 0> held;

}  // namespace zova::pal
