#pragma once

// What a reader says of a file it read besides its colours: bits of
// Palette::notes, each said once by printNotes.

#include <cstdint>

#include "exchange/palette.h"
#include "messages/console.h"

namespace zova::exchange {

enum Note : std::uint8_t {
  NoteLocalTable = 1,    // a GIF without a global colour table: its first image's table read
  NoteCmyk = 2,          // CMYK colours converted as R = 255 x (1 - C) x (1 - K), ...
  NoteGroups = 4,        // swatch groups read as one palette, in their order
  NoteTransparency = 8,  // a PNG's or GIF's transparency not kept
};

// Prints "NAME: TEXT." for each note of `palette`, one line each.
void printNotes(Console& console, const char* name, const Palette& palette);

}  // namespace zova::exchange
