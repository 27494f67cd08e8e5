#include <string>
#include <vector>

#include "arguments.h"
#include "run.h"

int main() {
  const std::vector<std::string> words = zova::win32Arguments();
  std::vector<const char*> args;
  for (const std::string& w : words) args.push_back(w.c_str());
  zova::FileDevice standardOutput(zova::platform::console());
  static unsigned char buffer[512];
  zova::OutStream out(standardOutput, buffer, sizeof buffer);
  zova::Console console(out);
  return zova::run(args, console);
}
