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

// Every switch is read before the first file, so a switch applies to all
// files wherever it stands.
Options readSwitches(std::span<const char* const> args, Console& console) {
  Options options;
  for (const char* arg : args.subspan(1)) {
    const char* cursor = arg;
    if (!isSwitch(cursor)) continue;
    XERR error;
    if (!recover([&] { applySwitch(options, cursor); }, error)) {
      console << arg << " ";
      reportError(console, error);
    }
  }
  return options;
}

// The file is closed before anything is reported.
void analyse(const char* name, Console& console) {
  XERR error;
  if (!readPaletteFile(name, store, console, fileBuffer, sizeof fileBuffer, error)) {
    reportError(console, error);
    console << name << text(Text::Skipping);
    console.endLine();
  }
}

int runPhases(std::span<const char* const> args, Console& console) {
  if (args.size() <= 1) {
    printUsage(console);
    return ExitUsage;
  }
  const Options options = readSwitches(args, console);

  clearStore(store);
  store.skipCount = options.skip;

  for (const char* arg : args.subspan(1)) {
    const char* name = arg;
    if (isSwitch(name)) continue;
    console << name << text(Text::Analysing);
    console.endLine();
    analyse(name, console);
  }

  if (options.outputName == nullptr) return ExitOk;
  prepareOutput(options.outputName, options.overrides, store, console);
  OutputFile output(options.outputName, fileBuffer, sizeof fileBuffer);
  XERR error;
  if (!recover([&] { output.write(store); }, error)) {
    output.abandon();
    reportError(console, error);
    return ExitOutputFailed;
  }
  return ExitOk;
}

}  // namespace

int run(std::span<const char* const> args, Console& console) {
  const int status = runPhases(args, console);
  console.flush();
  return status;
}

}  // namespace zova
