#pragma once

#include <cstdint>
#include <ostream>

#include "palette/store.h"

namespace zova {

// Forced values for the output; 0 leaves the merged value alone.
struct Overrides {
  std::uint8_t bits = 0;
  std::uint16_t groups = 0;
  std::uint16_t colors = 0;
};

// Prints the skip line (non-zero skip count only) and the output line,
// applies the overrides to the store's header and prints its summary.
// Raises nothing.
void prepareOutput(const char* name, const Overrides& overrides, PaletteStore& store,
                   std::ostream& console);

// Creates or truncates the file `name` and writes the store to it; the file
// is closed on return and when an error leaves. Raises ErrorOpen when it
// cannot be opened, ErrorBadFile from the writer, and ErrorFatal with the OS
// error number (0 where unknown) when a write or the close fails; bytes
// written before a failure stay in the file.
void writeOutputFile(const char* name, const PaletteStore& store);

}  // namespace zova
