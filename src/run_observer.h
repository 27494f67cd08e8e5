#pragma once

#include <cstddef>

#include "messages/error.h"
#include "palette/shape.h"

namespace zova {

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
