#pragma once

#include "palette/header.h"
#include "palette/store.h"
#include "stream.h"

namespace zova {

// Writes the 32 header bytes in one write.
OutStream& writeHeader(OutStream& out, const KcfHeader& header);

// Writes the table slot (group, color), which must lie inside the table, as
// one record of `depth` bits (0: the store's depth). Raises ErrorBadFile for
// a depth other than 12 and 24.
void writeColor(const PaletteStore& store, OutStream& out, int group, int color, unsigned depth);

// Writes the store's header and then groupCount x colorCount records at the
// store's depth. Stops at the first failed write, leaving the stream not
// good(); raises ErrorBadFile as writeColor does, when the first record is
// due.
OutStream& writePalette(OutStream& out, const PaletteStore& store);

}  // namespace zova
