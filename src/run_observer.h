#pragma once

#include <cstddef>
#include <cstdint>

#include "messages/error.h"

namespace zova {

// What the reader took of one file it merged.
struct FileShape {
  std::uint16_t groups = 0;    // groups in the file (10 for a headerless one)
  std::uint16_t colors = 0;    // colours a group
  std::uint8_t bits = 0;       // bits a colour
  bool legacy = false;         // headerless: read as the old fixed layout
  bool reservedSet = false;    // a header whose reserved bytes are not all 0
  std::uint16_t dropped = 0;   // its first groups, dropped by the skip count
  std::uint16_t firstRow = 0;  // the merged group its first kept group became
};

// The counts and depth of a palette: the merged one, or the output's.
struct PaletteCounts {
  std::uint16_t groups = 0;
  std::uint16_t colors = 0;
  std::uint8_t bits = 0;
};

// Told by a run what it did, argument by argument, in the order it does it,
// for a caller that shows the outcome in its own words. `arg` is the
// argument's index in the run's list (the program's name is 0). An error
// record lives only for the call. Every method does nothing unless
// overridden; an observer outlives the run it is given to.
class RunObserver {
 public:
  // A switch: read, or refused with `refused` (ErrorBadSwitch).
  virtual void switchRead(std::size_t /*arg*/) {}
  virtual void switchRefused(std::size_t /*arg*/, const XERR& /*refused*/) {}
  // A file: merged, or skipped with the error that rejected it.
  virtual void fileMerged(std::size_t /*arg*/, const FileShape& /*shape*/) {}
  virtual void fileSkipped(std::size_t /*arg*/, const XERR& /*error*/) {}
  // After every file: the merge buffer's counts.
  virtual void merged(const PaletteCounts& /*counts*/) {}
  // With an output: the counts it is written with (the switches applied),
  // then whether it was written.
  virtual void outputCounts(const PaletteCounts& /*counts*/) {}
  virtual void outputWritten() {}
  virtual void outputFailed(const XERR& /*error*/) {}

 protected:
  ~RunObserver() = default;
};

}  // namespace zova
