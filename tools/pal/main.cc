// zova-pal's entry on POSIX systems.
#include <csignal>
#include <new>
#include <span>

#include "pal.h"

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  zova::FileConsole console(zova::platform::console());
  try {
    return zova::pal::run(std::span<const char* const>(argv, static_cast<std::size_t>(argc)),
                          console.console());
  } catch (const std::bad_alloc&) {
    console.console() << "zova-pal: not enough memory.";
    console.console().endLine();
    return 1;
  }
}
