#include "exchange/notes.h"

namespace zova::exchange {

void printNotes(Console& console, const char* name, const Palette& palette) {
  static constexpr struct {
    Note note;
    const char* text;
  } texts[] = {
      {NoteLocalTable, "no global colour table: the first image's own table read"},
      {NoteCmyk, "CMYK colours converted as R = 255 x (1 - C) x (1 - K), and so G and B"},
      {NoteGroups, "its groups read as one palette, in their order"},
      {NoteTransparency, "its transparency not kept: in KiSS colour 0 is the transparent one"},
  };
  for (const auto& t : texts) {
    if ((palette.notes & t.note) == 0) continue;
    console << name << ": " << t.text << ".";
    console.endLine();
  }
}

}  // namespace zova::exchange
