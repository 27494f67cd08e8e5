#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "run.h"
#ifdef _WIN32
#include "win32_arguments.h"
#endif

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
  const std::vector<std::string> args = zova::win32Arguments();
#else
  // A console that went away must not end the run before the output is written.
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> args(argv, argv + argc);
#endif
  return zova::run(args, std::cout);
}
