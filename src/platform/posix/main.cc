#include <csignal>
#include <span>

#include "run.h"

int main(int argc, char** argv) {
  // A console that went away, or a file-size limit, must fail a write, not
  // end the run before the output is written or reported.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  zova::FileConsole console(zova::platform::console());
  return zova::run(std::span<const char* const>(argv, static_cast<std::size_t>(argc)),
                   console.console());
}
