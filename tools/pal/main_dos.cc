// ZOVAPAL.COM's entry: the arguments from the command tail, as ZOVA.COM
// forms them.
#include <cstddef>
#include <span>

#include "arguments.h"
#include "pal.h"

// Called by the start-up code in start.cc; returns the exit status.
extern "C" int zova_dos_main() {
  // Room for patterns to expand into: 2 KiB of argument text and 128
  // arguments, more than the 64 files a run takes.
  static char text[2048];
  static const char* args[128];
  static_assert(sizeof text >= zova::dos::MaxProgramPath + zova::MaxTailText &&
                sizeof args / sizeof args[0] >= zova::MaxTailArgs + 1);

  const std::size_t count = zova::dos::programArguments(
      zova::ArgumentSpace{text, sizeof text, args, sizeof args / sizeof args[0]});

  zova::FileConsole console(zova::platform::console());
  return zova::pal::run(std::span<const char* const>(args, count), console.console());
}
