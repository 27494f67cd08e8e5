// zova-pal's entry on Windows: the arguments from the raw command line, as
// zova forms them.
#include <new>
#include <string>
#include <vector>

#include "arguments.h"
#include "pal.h"

int main() {
  zova::FileConsole console(zova::platform::console());
  try {
    // The output's name is never expanded: a pattern there is refused.
    zova::pal::OutputArgument output;
    const std::vector<std::string> typed = zova::win32TypedArguments();
    for (std::size_t i = 1; i < typed.size(); ++i) output.add(typed[i]);
    const std::vector<std::string> words = zova::win32Arguments(output.index());
    std::vector<const char*> args;
    for (const std::string& w : words) args.push_back(w.c_str());
    return zova::pal::run(args, console.console());
  } catch (const std::bad_alloc&) {
    console.console() << "zova-pal: not enough memory.";
    console.console().endLine();
    return 1;
  }
}
