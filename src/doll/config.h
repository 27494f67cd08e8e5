#pragma once

// A doll's configuration (".cnf"), read line by line from a stream into
// fixed tables. What a line holds:
//   (W,H)                         the playfield's size
//   [N                            the border colour (not drawn)
//   %NAME.KCF                     a palette file, numbered 0, 1, ... in order
//   #OBJ[.FIX] NAME.CEL [*PAL] [:SETS] [;... %tN]
//                                 a cel of object OBJ, with palette file PAL,
//                                 in the sets listed (every set without ":"),
//                                 of transparency N (0 opaque, 255 unseen);
//                                 an empty FIX reads as 0, and the set list
//                                 ends at anything but digits and blanks
//   $G X,Y X,Y * ...              set 0, 1, ... in order: its palette group
//                                 and the position of object 0, 1, ...;
//                                 continued on lines that begin with a blank
//   ;...                          a comment
//   ;@...                         after ";@EventHandler": FKiSS events and
//                                 their actions, "name(arg, ...)" each, read
//                                 into the configuration's script (fkiss.h)
// Other lines are ignored.
//
// The tables hold the doll as written; playing it (play.h) changes the
// cels' mapped state and transparency, the sets' positions and groups.

#include <cstdint>

#include "doll/fkiss.h"
#include "doll/format.h"
#include "doll/report.h"
#include "stream.h"

namespace zova::doll {

struct PaletteEntry {
  char name[MaxNameSize] = {};
  std::uint32_t line = 0;
  // Where the name lies in the configuration's bytes: from byte nameAt,
  // nameSize of them.
  std::uint32_t nameAt = 0;
  std::uint8_t nameSize = 0;
};

// What the cel's own file says, once checked (see checkCel).
struct CelShape {
  bool usable = false;  // the file was found and holds every pixel
  std::uint8_t bits = 0;
  std::uint32_t dataOffset = 0;  // where the pixels begin
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::int16_t xOffset = 0;
  std::int16_t yOffset = 0;
};

struct CelEntry {
  char name[MaxNameSize] = {};
  std::uint32_t line = 0;
  std::uint16_t object = 0;
  std::uint16_t palette = 0;      // as written: may lie beyond the list
  std::uint16_t sets = 0;         // bit s: shown in set s
  std::uint8_t transparency = 0;  // "%tN": drawn at opacity 255 - N
  std::int32_t fix = 0;
  bool unmapped = false;  // by FKiSS
  CelShape shape;
};

struct Position {
  std::int16_t x = 0;
  std::int16_t y = 0;
  bool given = false;
};

struct SetEntry {
  bool given = false;  // a "$" line for it
  std::uint32_t line = 0;
  std::uint16_t group = 0;
  // Where the digits of the group lie in the configuration's bytes: from
  // byte groupAt, groupDigits of them; groupDigits 0 when the line gives no
  // group that was read (no digit right after "$", or one beyond 255).
  std::uint32_t groupAt = 0;
  std::uint8_t groupDigits = 0;
  Position positions[MaxObjects];
};

struct Config {
  // All zero until read (so that a static Config takes no room in a
  // program's data); readConfig sets every field.
  bool playfieldGiven = false;
  int width = 0;
  int height = 0;
  int border = 0;
  int paletteCount = 0;
  int celCount = 0;
  int setCount = 0;  // "$" lines read
  PaletteEntry palettes[MaxPaletteFiles];
  CelEntry cels[MaxCels];
  SetEntry sets[MaxSets];
  Script script;
};

// Scratch of the reader: one line at a time.
struct LineBuffer {
  char text[MaxLineSize] = {};
};

// Reads a configuration from the stream's position to its end (or a ^Z)
// into `config`, which it resets first. Lines end in LF, CR LF or CR. Every
// line that cannot be read is reported with its number and skipped; nothing
// raises. Cel shapes are left unchecked.
void readConfig(InStream& in, Config& config, LineBuffer& scratch, Reports& reports);

// The same over bytes in memory.
void readConfig(const unsigned char* data, std::size_t size, Config& config, LineBuffer& scratch,
                Reports& reports);

// True when a and b are the same name without regard to ASCII case.
bool sameName(const char* a, const char* b);

}  // namespace zova::doll
