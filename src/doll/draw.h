#pragma once

// Drawing a set of a doll: its playfield filled with colour 0 of the first
// palette file, then its cels from the last listed to the first, each at
// its object's position in the set plus its own offsets. Palette cels take
// their colours from group G of their palette file (its group 0 where it
// has fewer groups), G being the set's or the one asked for; value 0 is
// transparent. A 32-bit cel's alpha a, and a cel's opacity o (255 - its
// "%t" transparency), blend it over what is below at a * o / 255, a channel
// becoming below + (top - below) * a / 255, each division truncated toward
// zero.
//
// Every object is kept inside the playfield, as a viewer keeps it: a
// negative position becomes 0, and an object whose widest or tallest cel
// (offset + size, over all its cels) would end past the right or bottom
// edge is moved back until it ends there, where it fits.

#include <cstddef>
#include <cstdint>

#include "doll/config.h"
#include "doll/report.h"
#include "palette/store.h"
#include "platform.h"
#include "stream.h"

namespace zova::doll {

// Where the doll's files come from: one open at a time.
class DollFiles {
 public:
  enum class Origin {
    Doll,    // a name the configuration gives
    Caller,  // the configuration's own name, or a replacement's
  };
  // Opens `name` for reading; null when there is none. The source stays
  // valid until close(source).
  virtual Source* open(const char* name, Origin origin) = 0;
  virtual void close(Source* source) = 0;
  // Why the last open() gave null: FileOpen, or OutsideDoll or
  // NotRegularFile for a file refused.
  Problem refusal() const { return refusal_; }

 protected:
  ~DollFiles() = default;
  Problem refusal_ = Problem::FileOpen;
};

// Whether a name the configuration gives stays inside the doll's folder:
// not absolute, no drive letter, no ".." among its parts ('/' and '\\'
// both separate them).
bool staysInside(const char* name);

// The pixels one doll may cost: each distinct cel file's checked once,
// plus each cel line's once for every set it is shown in. The cel line
// that would pass the bound, and every one after it, is not drawn.
inline constexpr std::uint64_t MaxDollPixelBytes = std::uint64_t{1} << 30;

// The files of the platform: open() calls openFile, platform::openRead by
// default.
class PlatformDollFiles : public DollFiles {
 public:
  Source* open(const char* name, Origin origin) override;
  void close(Source* source) override;

 protected:
  ~PlatformDollFiles() = default;
  virtual platform::File openFile(const char* name, Origin origin);

 private:
  platform::File file_ = platform::NoFile;
  FileDevice device_{platform::NoFile};
};

// A palette file of the configuration (`from`, matched without regard to
// case) drawn from another file (`to`, opened as Origin::Caller).
struct Replacement {
  const char* from;
  const char* to;
};

// Where a set is drawn: buffers of `capacity` pixels, rows top to bottom.
struct Canvas {
  std::size_t capacity = 0;
  std::uint8_t* rgb = nullptr;   // 3 bytes a pixel
  std::uint16_t* cel = nullptr;  // or null: 1 + the number of the top cel at each pixel, 0 for none
  std::uint8_t* index = nullptr;  // or null: that cel's pixel value (0 for a 32-bit cel)
  int width = 0;                  // of the last drawing
  int height = 0;
};

// What a drawing used, palette file by palette file.
struct SetInfo {
  int group = 0;                              // the set's palette group
  std::uint16_t groupCount[MaxPaletteFiles];  // 0 where the file could not be read
  std::uint16_t colorCount[MaxPaletteFiles];
  std::uint8_t bitsPerColor[MaxPaletteFiles];
  std::uint16_t groupDrawn[MaxPaletteFiles];
};

// The drawer's working memory: large, so static or the caller's.
struct DollScratch {
  LineBuffer line{};
  PaletteStore store{};
  Rgb colors[MaxPaletteFiles][MaxColors] = {};
  unsigned char buffer[8192] = {};
  // Object by object, for the set being drawn.
  std::int32_t right[MaxObjects] = {};   // of its cels' offset + width, the largest
  std::int32_t bottom[MaxObjects] = {};  // offset + height
  bool shown[MaxObjects] = {};           // a cel of it is in the set
  Position placed[MaxObjects] = {};
};

// Reads the configuration `cnfName` (Origin::Caller) into `config` and
// checks every cel it names, setting their shapes; a file named by several
// lines is read once. Reports what is wrong; false only when the
// configuration cannot be opened.
bool loadDoll(const char* cnfName, DollFiles& files, Config& config, DollScratch& scratch,
              Reports& reports);

// Checks the cels of a configuration already read (see loadDoll).
void checkCels(Config& config, DollFiles& files, DollScratch& scratch, Reports& reports);

// drawSet's `group` for the group the set's "$" line gives.
inline constexpr int SetGroup = -1;

// Draws set `set` (0-9) of a loaded doll into the canvas, with the
// replacements given, in palette group `group` (0-255; SetGroup: the set's
// own); a palette file named by several lines is read once. Reports what is
// wrong and draws the rest. False, and nothing drawn (width and height 0),
// when the playfield exceeds the canvas or the set or group lies outside its
// range.
bool drawSet(const Config& config, int set, const Replacement* replacements, int replacementCount,
             DollFiles& files, Canvas& canvas, SetInfo& info, DollScratch& scratch,
             Reports& reports, int group = SetGroup);

// The sets to show, 0 to setsOf() - 1: 1 + the last set a cel is shown
// in, at least 1. Those of them that setHasCels are the ones offered.
int setsOf(const Config& config);

// True when a cel line names set `set` (0-9) among its sets (a cel line
// without ":" names every set, so that the sets after the last "$" line
// are shown too); a doll without a "$" line has set 0 only. A set no cel
// names is one a viewer does not offer; drawSet reports it and draws its
// empty playfield.
bool setHasCels(const Config& config, int set);

}  // namespace zova::doll
