#pragma once

#include <istream>
#include <ostream>
#include <streambuf>

#include "palette/header.h"
#include "palette/store.h"

namespace zova {

// Reads the 32 header bytes in one read; the stream's gcount() tells how many
// arrived.
std::istream& readHeader(std::istream& in, HeaderBytes& bytes);

// Reads one colour record of `depth` bits (0: the store's depth) into the
// table slot (group, color), which must lie inside the table. Raises
// ErrorBadFile for a depth other than 12 and 24, ErrorRead when the records
// end early.
void readColor(PaletteStore& store, std::streambuf& in, int group, int color, unsigned depth);

// Reads one palette file from the stream's position, prints its lines to
// `console` and merges it into the store. A file that is rejected
// (ErrorBadFile, ErrorRead, ErrorTooManyGroups) leaves the store unchanged
// and prints nothing. Bytes after the last record are not read.
std::istream& readPalette(std::istream& in, PaletteStore& store, std::ostream& console);

}  // namespace zova
