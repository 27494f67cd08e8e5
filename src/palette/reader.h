#pragma once

#include <cstddef>

#include "messages/console.h"
#include "messages/error.h"
#include "palette/header.h"
#include "palette/shape.h"
#include "palette/store.h"
#include "stream.h"

namespace zova {

// Reads one colour record of `depth` bits (0: the store's depth) into the
// table slot (group, color), which must lie inside the table. Raises
// ErrorBadFile for a depth other than 12 and 24. A record cut short by the
// end of the stream leaves the stream not good(); what the slot then holds
// is for the caller to undo.
void readColor(PaletteStore& store, InStream& in, int group, int color, unsigned depth);

// Reads one palette file from the stream's position, prints its lines to
// `console` and merges it into the store. A file that is rejected
// (ErrorBadFile, ErrorRead, ErrorTooManyGroups) leaves the store unchanged
// and prints nothing. Bytes after the last record are not read. A merged
// file's shape goes to `shape` where given.
InStream& readPalette(InStream& in, PaletteStore& store, Console& console,
                      FileShape* shape = nullptr);

// A file's recovery scope: opens the file `name`, reads it with readPalette
// through `buffer` (at least HeaderSize bytes) and closes it, on both paths.
// False, with the record in `error`, when it could not be opened or was
// rejected; nothing is reported here. A merged file's shape goes to `shape`
// where given.
bool readPaletteFile(const char* name, PaletteStore& store, Console& console, unsigned char* buffer,
                     std::size_t capacity, XERR& error, FileShape* shape = nullptr);

}  // namespace zova
