#include <string>
#include <vector>

#include "arguments.h"
#include "run.h"

int main() {
  const std::vector<std::string> words = zova::win32Arguments();
  std::vector<const char*> args;
  for (const std::string& w : words) args.push_back(w.c_str());
  zova::FileConsole console(zova::platform::console());
  return zova::run(args, console.console());
}
