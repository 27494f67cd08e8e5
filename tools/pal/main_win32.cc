// zova-pal's entry on Windows: the arguments from the raw command line, as
// zova forms them.
#include <string>
#include <vector>

#include "arguments.h"
#include "pal.h"

int main() {
  const std::vector<std::string> words = zova::win32Arguments();
  std::vector<const char*> args;
  for (const std::string& w : words) args.push_back(w.c_str());
  zova::FileConsole console(zova::platform::console());
  return zova::pal::run(args, console.console());
}
