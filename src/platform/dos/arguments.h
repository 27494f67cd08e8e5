#pragma once

// The arguments of a DOS program: its path and its command tail, split and
// with patterns expanded as formDosArguments does.

#include <cstddef>
#include <string_view>

#include "dos_command_line.h"

namespace zova::dos {

// Bytes of the program's path that args[0] keeps, its NUL included.
inline constexpr std::size_t MaxProgramPath = 128;

// Forms the arguments into `space`, args[0] the program's full path (empty
// when the environment has none); the count, 0 when they do not fit. Sets
// the disk transfer area of the program's own for the searches, which stays
// set for the rest of the run.
std::size_t programArguments(const ArgumentSpace& space);

// The program's command tail, as dosCommandTail gives it.
std::string_view programTail();

// As programArguments, but typed argument `keep` (1 for the first; 0 for
// none) is passed as typed, pattern or not.
std::size_t programArguments(const ArgumentSpace& space, std::size_t keep);

}  // namespace zova::dos
