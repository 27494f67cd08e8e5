#pragma once

#include <ostream>
#include <span>
#include <string>

namespace zova {

inline constexpr int ExitOk = 0;
inline constexpr int ExitOutputFailed = 1;
inline constexpr int ExitUsage = 255;

// One run of zova: args[0] is the program's name, the rest switches and file
// names. Every message goes to `console`. Returns the exit status.
int run(std::span<const std::string> args, std::ostream& console);

}  // namespace zova
