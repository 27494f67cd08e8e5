#pragma once

#include <ostream>
#include <span>

namespace zova {

inline constexpr int ExitOk = 0;
inline constexpr int ExitOutputFailed = 1;
inline constexpr int ExitUsage = 255;

// One run of zova: args[0] is the program's name, the rest switches and file
// names, each alive for the whole run. Every message goes to `console`.
// Returns the exit status.
int run(std::span<const char* const> args, std::ostream& console);

}  // namespace zova
