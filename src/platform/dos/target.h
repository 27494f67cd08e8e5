#pragma once

// What the 16-bit MS-DOS build differs in.

namespace zova::target {

inline constexpr char PlatformWord[] = "DOS";
inline constexpr char LineEnd[] = "\r\n";
// Buffer of the input files and of the output file, one at a time.
inline constexpr unsigned FileBufferSize = 4096;
inline constexpr int IntBits = 16;  // width of the int that switch values end in
// No caller observes a run: run() leaves out the code that tells one.
inline constexpr bool ObservesRuns = false;
// No room for zova-pal to hold 32 groups: it reads its inputs again, a group
// at a time, while it writes. An existing output is always replaced through a
// temporary here, so no input is written while it is read.
inline constexpr bool HoldsGroups = false;

}  // namespace zova::target
