#include "run.h"

#include <fstream>

#include "messages/error.h"
#include "messages/texts.h"
#include "palette/output.h"
#include "palette/reader.h"
#include "palette/store.h"
#include "switches.h"

namespace zova {
namespace {

// Every switch is read before the first file, so a switch applies to all
// files wherever it stands.
Options readSwitches(std::span<const char* const> args, std::ostream& console) {
  Options options;
  for (const char* arg : args.subspan(1)) {
    const char* cursor = arg;
    if (!isSwitch(cursor)) continue;
    try {
      applySwitch(options, cursor);
    } catch (const XERR& error) {
      console << arg << ' ';
      reportError(console, error);
    }
  }
  return options;
}

// Closes the input when its file's scope is left, however it is left.
struct InputScope {
  std::ifstream& in;
  ~InputScope() {
    in.close();
    in.clear();
  }
};

void analyse(std::ifstream& in, const char* name, PaletteStore& store, std::ostream& console) {
  InputScope scope{in};
  in.open(name, std::ios::binary);
  if (!in) raise(ErrorOpen);
  readPalette(in, store, console);
}

}  // namespace

int run(std::span<const char* const> args, std::ostream& console) {
  if (args.size() <= 1) {
    printUsage(console);
    return ExitUsage;
  }
  const Options options = readSwitches(args, console);

  PaletteStore store;
  clearStore(store);
  store.skipCount = options.skip;

  std::ifstream in;  // one stream serves every file in turn
  for (const char* arg : args.subspan(1)) {
    const char* name = arg;
    if (isSwitch(name)) continue;
    console << name << text(Text::Analysing);
    endLine(console);
    try {
      analyse(in, name, store, console);
    } catch (const XERR& error) {
      reportError(console, error);
      console << name << text(Text::Skipping);
      endLine(console);
    }
  }

  if (options.outputName == nullptr) return ExitOk;
  prepareOutput(options.outputName, options.overrides, store, console);
  try {
    writeOutputFile(options.outputName, store);
  } catch (const XERR& error) {
    reportError(console, error);
    return ExitOutputFailed;
  }
  return ExitOk;
}

}  // namespace zova
