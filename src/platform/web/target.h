#pragma once

// What the web build differs in: the console is LF-ended bytes, as on Linux.

namespace zova::target {

inline constexpr char PlatformWord[] = "Web";
inline constexpr char LineEnd[] = "\n";
// Buffer of the input files and of the output file, one at a time.
inline constexpr unsigned FileBufferSize = 8192;
inline constexpr int IntBits = 32;          // width of the int that switch values end in
inline constexpr bool ObservesRuns = true;  // whether run() tells an observer what it did
// zova-pal holds the groups it reads, so that no input is read again while
// an output is written.
inline constexpr bool HoldsGroups = true;

}  // namespace zova::target
