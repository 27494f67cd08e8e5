#pragma once

// zova-pal: converts palette files between the exchange formats and KiSS
// palette files.
//
//   zova-pal [-b12|-b24] [-gN] [-s16|-s256|-k] [-r] FILE... OUT.kcf
//       each FILE one group of OUT.kcf, in command-line order (a KiSS
//       palette file gives all its groups, as zova merges it, or with -g
//       its group N alone), at the deepest input's depth (24 bits for an
//       editor's palette) or -b's; an editor's palette as groups of 16 or
//       256 colours with -s, its first 256 with -k (one of more than 256
//       needs either)
//   zova-pal [-gN] [-k] [-xN] [-fFORMAT] [-r] FILE OUT
//       a KiSS palette file's group N (from 0) to OUT; without -g its one
//       group, or each of its groups to OUT with the group's number in place
//       of a "#"; any other FILE is converted as it is, every colour (up to
//       exchange::MaxPaletteColors and OUT's format's bound) unless -k; a
//       .png or .gif written has N x N pixels a colour with -x (1 to 64;
//       default 1)
//
// OUT's format is -f's (kcf, jasc, gimp, riff, act, aco, paintnet, hex,
// png, gif, ase), else
// its extension's. Nothing is written when an input cannot be read, when
// OUT is a pattern, or when an output would replace an input (the same file
// by any name), an existing file that is not a regular file or not a
// palette of OUT's format, or, without -r, a palette that the new file
// would not hold whole (groups, colours, depth, names, title). Each input
// is read once (one that is not a regular file is held in memory). An
// output that exists is replaced once the new one is complete; a new one
// that cannot be completed is removed. Where the target has no room for
// the groups (target::HoldsGroups false), the inputs are read a second
// time, a group at a time, while the output is written, and one that is
// not a regular file is refused; an input not found as it was fails the
// run.

#include <cstddef>
#include <span>
#include <string_view>

#include "messages/console.h"

namespace zova::pal {

inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;   // an input or an output failed
inline constexpr int ExitUsage = 255;  // misuse: nothing was read or written

// One run: args[0] is the program's name, the rest options and file names,
// alive for the whole run. Every message goes to `console`, flushed on
// return. Not reentrant: it works in the program's own static memory.
int run(std::span<const char* const> args, Console& console);

// Finds the typed argument that names the output, the last that run() takes
// for a file name, so that a command line's pattern expansion can leave it
// as typed: run() then refuses a pattern there.
class OutputArgument {
 public:
  // The next typed argument, the program's name not among them.
  void add(std::string_view arg) {
    ++count_;
    if (options_ && arg == "--") {
      options_ = false;
    } else if (!options_ || arg.size() < 2 || arg[0] != '-') {
      output_ = count_;
    }
  }
  // The output's place among the arguments added, from 1; 0 for none.
  std::size_t index() const { return output_; }

 private:
  std::size_t count_ = 0;
  std::size_t output_ = 0;
  bool options_ = true;
};

}  // namespace zova::pal
