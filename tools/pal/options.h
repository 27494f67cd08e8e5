#pragma once

// zova-pal's command line: its options and files, and what it says of a
// command it cannot run.

#include <cstddef>
#include <cstdint>

#include "exchange/format.h"
#include "messages/console.h"
#include "state.h"

namespace zova::pal {

struct Options {
  std::uint8_t bits = 0;  // 0: not given
  int group = -1;         // -1: not given
  exchange::Format format = exchange::Format::Unknown;
  bool replace = false;  // -r: replace an output even where the new file loses some of it
  // An editor's palette as groups of `split` colours (-s16, -s256), or its
  // first 256 colours (-k); else one group of at most 256.
  std::uint16_t split = 0;
  bool keep = false;
  bool splits = false;  // both -s16 and -s256 given
  std::uint8_t scale = 1;  // -xN: pixels a side of each colour of a palette image written
  const char* files[MaxFiles] = {};
  std::size_t fileCount = 0;
};

void printUsage(Console& console);

// Says what was wrong (after `name`, where given), then the usage text;
// ExitUsage.
int misuse(Console& console, const char* what, const char* name = nullptr);

// A refusal of a command that was right: its reason alone; ExitUsage.
int refuse(Console& console, const char* name, const char* what);

// Reads the option `arg` ("-b12", "-g3", "-fgimp") into `o`; false for
// anything else.
bool readOption(const char* arg, Options& o);

}  // namespace zova::pal
