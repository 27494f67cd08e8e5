#pragma once

// What the POSIX build differs in.

namespace zova::target {

#if defined(__APPLE__)
inline constexpr char PlatformWord[] = "macOS";
#elif defined(__linux__)
inline constexpr char PlatformWord[] = "Linux";
#else
inline constexpr char PlatformWord[] = "POSIX";
#endif

inline constexpr char LineEnd[] = "\n";
// Buffer of the input files and of the output file, one at a time.
inline constexpr unsigned FileBufferSize = 8192;
inline constexpr int IntBits = 32;          // width of the int that switch values end in
inline constexpr bool ObservesRuns = true;  // whether run() tells an observer what it did
// zova-pal holds the groups it reads, so that no input is read again while
// an output is written.
inline constexpr bool HoldsGroups = true;

}  // namespace zova::target
