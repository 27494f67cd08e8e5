// ZOVAPAL.COM's entry: the arguments from the command tail, as ZOVA.COM
// forms them.
#include <cstddef>
#include <span>
#include <string_view>

#include "arguments.h"
#include "pal.h"

// Called by the start-up code in start.cc; returns the exit status.
extern "C" int zova_dos_main() {
  // Room for patterns to expand into: 1.5 KiB of argument text (64 names
  // of 8.3 in a folder of 8 letters) and 80 arguments, more than the 64
  // files a run takes and its options.
  static char text[1536];
  static const char* args[80];
  static_assert(sizeof text >= zova::dos::MaxProgramPath + zova::MaxTailText &&
                sizeof args / sizeof args[0] >= zova::MaxTailArgs + 1);

  // The output's name is never expanded: a pattern there is refused.
  zova::pal::OutputArgument output;
  const std::string_view tail = zova::dos::programTail();
  zova::DosArgument argument;
  for (std::size_t at = 0; zova::nextDosArgument(tail, at, text, argument);) {
    output.add(std::string_view(text, argument.size));
  }
  const std::size_t count = zova::dos::programArguments(
      zova::ArgumentSpace{text, sizeof text, args, sizeof args / sizeof args[0]}, output.index());

  zova::FileConsole console(zova::platform::console());
  return zova::pal::run(std::span<const char* const>(args, count), console.console());
}
