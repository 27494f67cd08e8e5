/*
 * Turns what a reader recorded about a file into text on the console. Notes are bits in the
 * palette, and each one set gives a whole line with the file's name. A refusal gives only a
 * fragment with no line end, chosen by the report's problem; its numbers a and b mean different
 * things from one problem to the next, such as width and height, a byte count or a colour's index.
 */
#include "exchange/notes.h"

namespace zova::exchange {

void printNotes(Console& console, const char* name, const Palette& palette) {
  static constexpr struct {
    Note note;
    const char* text;
  } texts[] = {
      {NoteLocalTable, "no global colour table: the first image's own table read"},
      {NoteGroups, "its groups read as one palette, in their order"},
      {NoteTransparency, "its transparency not kept: in KiSS colour 0 is the transparent one"},
  };
  for (const auto& t : texts) {
    // The bits are tested in table order, so several notes print in that order whatever order they
    // were set in.
    if ((palette.notes & t.note) == 0) continue;
    console << name << ": " << t.text << ".";
    console.endLine();
  }
}

void printImageProblem(Console& console, const Report& r) {
  switch (r.problem) {
    case Problem::ChunkCrc: console << "a chunk whose CRC does not match its bytes"; break;
    case Problem::PngHeader:
      console << "no valid PNG header (IHDR)";
      // A width of 0 leaves the size out of the message.
      if (r.a != 0) console << ": " << r.a << " x " << r.b << " pixels";
      break;
    case Problem::PngChunk: console << "a critical chunk that is not known or out of place"; break;
    case Problem::PngNoPalette: console << "an indexed image without its palette (PLTE)"; break;
    case Problem::PngPalette: console << "a colour table of " << r.a << " bytes, not whole"; break;
    case Problem::PngTooLarge:
      console << r.a << " x " << r.b << " pixels, larger than a palette image is";
      break;
    case Problem::PngPicture:
      console << "a picture of " << r.a << " x " << r.b
              << " pixels, not a palette: its colours are not a strip or grid of equal squares";
      break;
    case Problem::PngNoPixels: console << "no image data (IDAT)"; break;
    case Problem::PngData: console << "image data that is not valid compressed data"; break;
    case Problem::PngAdler: console << "image data whose Adler-32 does not match"; break;
    case Problem::PngDataSize: console << "image data of another size than its rows"; break;
    case Problem::PngInterlaced:
      console << "an interlaced image: only an indexed one or one saved without interlacing is read";
      break;
    case Problem::GifNoTable: console << "a GIF without a colour table"; break;
    case Problem::GifBlock: console << "byte " << r.a << " begins no GIF block"; break;
    case Problem::AseColorSpace: {
      console << "colour " << r.b << " is in ";
      // r.a packs four characters, the first in the highest byte; the fifth element stays NUL to
      // end the string. Bytes outside printable ASCII become '?', so file data cannot send control
      // codes to the console. For example, 0x48534220 unpacks to "HSB ".
      char model[5] = {};
      for (unsigned i = 0; i < 4; ++i) {
        const auto c = static_cast<char>(r.a >> (24 - 8 * i) & 0xFF);
        model[i] = c >= ' ' && c < 0x7F ? c : '?';
      }
      // Drops the padding, so "HSB " prints as "HSB"; testing i > 0 first stops the loop when all
      // four are spaces.
      for (unsigned i = 4; i > 0 && model[i - 1] == ' '; --i) model[i - 1] = '\0';
      if (r.a == 0x4C414220) {
        console << "Lab, which is not converted";
      } else {
        console << "colour model \"" << model << "\", not RGB, CMYK or Gray";
      }
      break;
    }
    case Problem::AseBlock: console << "block " << r.a << " overruns its length or the file"; break;
    case Problem::AseBadNumber: console << "colour " << r.b << " has a channel that is not a number"; break;
    default: break;  // NoImageRoom: not raised where these readers are built
  }
}

}  // namespace zova::exchange
