#pragma once

// What the readers of palette images and swatch exchange files say besides
// colours: bits of Palette::notes, each said once by printNotes; and the
// texts of their refusals.

#include <cstdint>

#include "exchange/palette.h"
#include "exchange/problem.h"
#include "messages/console.h"
#include "target.h"

namespace zova::exchange {

enum Note : std::uint8_t {
  NoteLocalTable = 1,    // a GIF without a global colour table: its first image's table read
  NoteGroups = 4,        // swatch groups read as one palette, in their order
  NoteTransparency = 8,  // a PNG's or GIF's transparency not kept
};

// Prints "NAME: TEXT." for each note of `palette`, one line each.
void printNotes(Console& console, const char* name, const Palette& palette);

// The text of a report of the readers of images and swatch exchange files,
// for printReport: without the file's name and the full stop.
void printImageProblem(Console& console, const Report& report);

// Whether the build has PNG, GIF and .ase: every build with room for 32
// groups. Where it has not (ZOVAPAL.COM, one 64 KiB segment), their files
// are told but refused with NoImageRoom, and none of these sources is built.
inline constexpr bool ImageFormatsBuilt = target::HoldsGroups;

}  // namespace zova::exchange
