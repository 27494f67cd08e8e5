#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "run.h"

int main(int argc, char** argv) {
#ifdef SIGPIPE
  // A console that went away must not end the run before the output is written.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  const std::vector<std::string> args(argv, argv + argc);
  return zova::run(args, std::cout);
}
