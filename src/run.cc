#include "run.h"

#include "messages/error.h"
#include "messages/texts.h"
#include "palette/output.h"
#include "palette/reader.h"
#include "palette/store.h"
#include "switches.h"
#include "target.h"

namespace zova {
namespace {

// The run's memory: the merge buffer, and one file buffer that serves every
// input file in turn and then the output.
constinit PaletteStore store;
unsigned char fileBuffer[target::FileBufferSize];
static_assert(sizeof fileBuffer >= HeaderSize, "a legacy file goes back to its first byte");

// Whether there is an observer to tell; never in a build where no caller
// observes, which then leaves out every call to one.
bool observed(const RunObserver* observer) { return target::ObservesRuns && observer != nullptr; }

// Every switch is read before the first file, so a switch applies to all
// files wherever it stands.
Options readSwitches(std::span<const char* const> args, Console& console, RunObserver* observer) {
  Options options;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const char* cursor = args[i];
    if (!isSwitch(cursor)) continue;
    XERR error;
    if (!recover([&] { applySwitch(options, cursor); }, error)) {
      console << args[i] << " ";
      reportError(console, error);
      if (observed(observer)) observer->switchRefused(i, error);
    } else if (observed(observer)) {
      observer->switchRead(i);
    }
  }
  return options;
}

// The file is closed before anything is reported.
void analyse(std::size_t arg, const char* name, Console& console, RunObserver* observer) {
  XERR error;
  FileShape shape;
  if (!readPaletteFile(name, store, console, fileBuffer, sizeof fileBuffer, error,
                       observed(observer) ? &shape : nullptr)) {
    reportError(console, error);
    console << name << text(Text::Skipping);
    console.endLine();
    if (observed(observer)) observer->fileSkipped(arg, error);
  } else if (observed(observer)) {
    observer->fileMerged(arg, shape);
  }
}

PaletteCounts countsOf(const KcfHeader& h) { return {h.groupCount, h.colorCount, h.bitsPerColor}; }

int runPhases(std::span<const char* const> args, Console& console, RunObserver* observer) {
  if (args.size() <= 1) {
    printUsage(console);
    return ExitUsage;
  }
  const Options options = readSwitches(args, console, observer);

  clearStore(store);
  store.skipCount = options.skip;

  for (std::size_t i = 1; i < args.size(); ++i) {
    const char* name = args[i];
    if (isSwitch(name)) continue;
    console << name << text(Text::Analysing);
    console.endLine();
    analyse(i, name, console, observer);
  }
  if (observed(observer)) observer->merged(countsOf(store.header));

  if (options.outputName == nullptr) return ExitOk;
  prepareOutput(options.outputName, options.overrides, store, console);
  if (observed(observer)) observer->outputCounts(countsOf(store.header));
  OutputFile output(options.outputName, fileBuffer, sizeof fileBuffer);
  XERR error;
  if (!recover([&] { output.write(store); }, error)) {
    output.abandon();
    reportError(console, error);
    if (observed(observer)) observer->outputFailed(error);
    return ExitOutputFailed;
  }
  if (observed(observer)) observer->outputWritten();
  return ExitOk;
}

}  // namespace

int run(std::span<const char* const> args, Console& console, RunObserver* observer) {
  const int status = runPhases(args, console, observer);
  console.flush();
  return status;
}

}  // namespace zova
