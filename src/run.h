#pragma once

#include <span>

#include "messages/console.h"
#include "run_observer.h"

namespace zova {

inline constexpr int ExitOk = 0;
inline constexpr int ExitOutputFailed = 1;
inline constexpr int ExitUsage = 255;

// One run of zova: args[0] is the program's name, the rest switches and file
// names, each alive for the whole run. Every message goes to `console`,
// flushed on return. Returns the exit status. An observer, where given, is
// told what the run did; it changes nothing of what the run prints or
// writes. Not reentrant: the merge buffer and the file buffer are the
// program's own static memory.
int run(std::span<const char* const> args, Console& console, RunObserver* observer = nullptr);

}  // namespace zova
