#include <csignal>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "run.h"
#ifdef _WIN32
#include "win32_arguments.h"
#endif

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
  const std::vector<std::string> words = zova::win32Arguments();
  std::vector<const char*> args;
  for (const std::string& w : words) args.push_back(w.c_str());
  return zova::run(args, std::cout);
#else
  // A console that went away must not end the run before the output is written.
  std::signal(SIGPIPE, SIG_IGN);
  return zova::run(std::span<const char* const>(argv, static_cast<std::size_t>(argc)), std::cout);
#endif
}
