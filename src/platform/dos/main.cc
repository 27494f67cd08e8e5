#include <cstddef>
#include <span>

#include "arguments.h"
#include "run.h"

// Called by the start-up code in start.cc; returns the exit status.
extern "C" int zova_dos_main() {
  // Room for patterns to expand into: 4 KiB of argument text and 256
  // arguments. With the merge buffer and the file buffer the segment keeps
  // about 16 KiB for the stack.
  static char text[4096];
  static const char* args[256];
  static_assert(sizeof text >= zova::dos::MaxProgramPath + zova::MaxTailText &&
                sizeof args / sizeof args[0] >= zova::MaxTailArgs + 1);

  const std::size_t count = zova::dos::programArguments(
      zova::ArgumentSpace{text, sizeof text, args, sizeof args / sizeof args[0]});

  zova::FileConsole console(zova::platform::console());
  return zova::run(std::span<const char* const>(args, count), console.console());
}
