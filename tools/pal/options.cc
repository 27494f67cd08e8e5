/*
 * Turns single option words into fields of Options and prints what is wrong with a command.
 * readOption only answers true or false and prints nothing, leaving the message to its caller.
 * misuse and refuse both return ExitUsage, so a caller can return their result directly.
 */
#include "options.h"

#include <string_view>

#include "exchange/formats.h"
#include "exchange/notes.h"
#include "pal.h"

namespace zova::pal {

using exchange::Format;

void printUsage(Console& console) {
  console << "usage : zova-pal [-b12|-b24] [-gN] [-s16|-s256|-k] [-r] FILE... OUT.kcf\n"
             "        zova-pal [-gN] [-k] [-xN] [-fFORMAT] [-r] FILE OUT\n"
             "FORMAT : kcf, jasc (.pal), gimp (.gpl), riff, act (.act), aco (.aco),\n"
             "         paintnet (.txt), hex (.hex), png, gif, ase";
  console.endLine();
}

int misuse(Console& console, const char* what, const char* name) {
  if (name != nullptr) console << name << ": ";
  console << what;
  console.endLine();
  printUsage(console);
  return ExitUsage;
}

int refuse(Console& console, const char* name, const char* what) {
  console << name << ": " << what;
  console.endLine();
  return ExitUsage;
}

// `arg` must hold at least two characters, as the value is taken from the third on. Some cases set
// their field before checking the value (\"-rx\" sets replace and returns false), so `o` is not to
// be used after a false.
bool readOption(const char* arg, Options& o) {
  const std::string_view value(arg + 2);
  switch (arg[1]) {
    case 'b':
      if (value != "12" && value != "24") return false;
      o.bits = value == "12" ? 12 : 24;
      return true;
    case 'g': {
      // Any group number is an option; one the file lacks is its report.
      if (value.empty() || value.size() > 4) return false;
      int n = 0;
      for (const char c : value) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
      }
      o.group = n;
      return true;
    }
    case 'r': o.replace = true; return value.empty();
    case 's': {
      if (value != "16" && value != "256") return false;
      const std::uint16_t split = value == "16" ? 16 : 256;
      // Once set it stays set: -s16 -s256 -s256 still counts as both, while -s16 twice does not.
      o.splits = o.splits || (o.split != 0 && o.split != split);
      o.split = split;
      return true;
    }
    case 'k': o.keep = true; return value.empty();
    case 'x': {
      // ZOVAPAL.COM writes no images.
      if (!exchange::ImageFormatsBuilt || value.empty() || value.size() > 2) return false;
      unsigned n = 0;
      for (const char c : value) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<unsigned>(c - '0');
      }
      // Two digits at most, so 99 is the largest value and the cast loses nothing; \"-x0\" is
      // stored but refused by the range check.
      o.scale = static_cast<std::uint8_t>(n);
      return n >= 1 && n <= exchange::MaxImageScale;
    }
    case 'f': o.format = exchange::formatByKeyword(value); return o.format != Format::Unknown;
    default: return false;
  }
}

}  // namespace zova::pal
