/*
 * Holds the one definition of each shared buffer and palette, with array sizes chosen through
 * target::HoldsGroups.
 */
#include "state.h"

namespace zova::pal {

exchange::Palette palette;
unsigned char fileBuffer[target::HoldsGroups ? target::FileBufferSize : 256];
unsigned char inputBuffer[target::HoldsGroups ? 1024 : 256];
char outName[MaxNameBytes];
std::array<std::array<Rgb, MaxColors>, target::HoldsGroups ? MaxGroups : 0> held;

}  // namespace zova::pal
