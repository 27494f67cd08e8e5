#include <cstddef>
#include <cstdint>

#include "doll/draw.h"
#include "doll/play.h"
#include "imports.h"
#include "messages/console.h"

// The doll's entry points for web/zova.js: one call reads a configuration and
// draws one set of it into fixed buffers that the JavaScript side reads;
// or opens it for play, and each event of play after that draws the set
// shown as it then stands. Names come in one area, each ended by a 0: the
// configuration's, then the replacements' pairs (palette file, its
// stand-in).

namespace {

using namespace zova::doll;

// The largest playfield drawn.
constexpr std::size_t CanvasPixels = std::size_t{MaxPlayfieldSide} * MaxPlayfieldSide;
constexpr std::size_t PageBytes = 65536;
constexpr std::size_t NameBytes = 8192;
constexpr int MaxReplacements = 32;

// constinit: a static with a constructor would run it again at every call
// into the module, which has no start of its own.
char names[NameBytes];
char playNames[NameBytes];  // the names of the doll in play, kept while it is
constinit Config config;
constinit Play play;
int playPairs = 0;
constinit DollScratch scratch;
constinit Reports reports;
std::size_t canvasPixels = 0;  // what the memory past the static data holds

}  // namespace

// wasm-ld's: the first byte past the static data and the stack.
extern "C" unsigned char __heap_base;

namespace {

// A canvas for `pixels` pixels past the static data, the memory grown for
// it where it is short (it never shrinks); capacity 0 when it cannot grow.
Canvas canvasFor(std::size_t pixels) {
  const std::uintptr_t base =
      (reinterpret_cast<std::uintptr_t>(&__heap_base) + 15) & ~std::uintptr_t{15};
  if (pixels > canvasPixels) {
    const std::size_t end = base + pixels * 6;
    const std::size_t have = __builtin_wasm_memory_size(0) * PageBytes;
    if (end > have && __builtin_wasm_memory_grow(0, (end - have + PageBytes - 1) / PageBytes) ==
                          static_cast<std::size_t>(-1)) {
      return Canvas{};
    }
    canvasPixels = pixels;
  }
  auto* cel = reinterpret_cast<std::uint16_t*>(base);
  auto* rgb = reinterpret_cast<std::uint8_t*>(base + pixels * 2);
  return Canvas{pixels, rgb, cel, rgb + pixels * 3};
}

class WebFiles final : public PlatformDollFiles {};

// Read by the JavaScript side as 32-bit words.
struct CelView {
  const char* name;
  std::uint32_t line;
  std::uint32_t object;
  std::uint32_t palette;  // the palette file drawn with
  std::uint32_t bits;     // 0 where the cel could not be read
  std::uint32_t sets;
  std::uint32_t pixelsAt;  // where its pixels begin in its file
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t opacity;  // as drawn: 255 - its transparency
} celViews[MaxCels];

struct PaletteFileView {
  const char* name;
  std::uint32_t line;
  std::uint32_t groupCount;  // 0 where the file could not be read
  std::uint32_t colorCount;
  std::uint32_t bitsPerColor;
  std::uint32_t groupDrawn;
  std::uint32_t nameAt;  // where the "%" line's name lies in the configuration
  std::uint32_t nameSize;
} paletteViews[MaxPaletteFiles];

struct DollView {
  std::int32_t drawn;
  std::int32_t width;
  std::int32_t height;
  std::int32_t group;
  const std::uint8_t* rgb;
  const std::uint16_t* cel;  // 1 + the number of the top cel at each pixel, 0 for none
  const std::uint8_t* index;
  std::int32_t celCount;
  const CelView* cels;
  std::int32_t paletteCount;
  const PaletteFileView* palettes;
  std::int32_t setCount;
  std::int32_t setGroup;  // the group the set's "$" line gives
  std::int32_t setGroupAt;      // where its digits begin in the configuration
  std::int32_t setGroupDigits;  // how many; 0 where the line gives no group read
  std::int32_t offered;         // bit s: set s has a cel shown in it
  std::int32_t set;             // the set drawn
  std::uint32_t now;            // in play: the doll's time, in milliseconds
} view;

// The next name of the area from `at`; null past its end.
const char* nextName(const char* area, std::size_t& at) {
  if (at >= NameBytes) return nullptr;
  const char* name = area + at;
  while (at < NameBytes && area[at] != '\0') ++at;
  if (at == NameBytes) return nullptr;
  ++at;
  return name;
}

}  // namespace

ZOVA_EXPORT("zova_doll_names") char* zovaDollNames() { return names; }
ZOVA_EXPORT("zova_doll_name_bytes") std::size_t zovaDollNameBytes() { return NameBytes; }
ZOVA_EXPORT("zova_doll_canvas_pixels") std::size_t zovaDollCanvasPixels() { return CanvasPixels; }

namespace {

// The configuration and the replacements named in `area`.
struct Named {
  const char* cnf = nullptr;
  Replacement replacements[MaxReplacements];
  int count = 0;
};

Named namesOf(const char* area, std::int32_t pairs) {
  Named n;
  std::size_t at = 0;
  n.cnf = nextName(area, at);
  while (n.count < pairs && n.count < MaxReplacements) {
    const char* from = nextName(area, at);
    const char* to = nextName(area, at);
    if (from == nullptr || to == nullptr) break;
    n.replacements[n.count++] = {from, to};
  }
  return n;
}

// Draws set `set` of the doll loaded (when `loaded`) and fills the view.
const DollView* drawView(const Named& n, bool loaded, std::int32_t set, std::int32_t group,
                         std::uint32_t now, DollFiles& files) {
  SetInfo info{};
  bool drawn = false;
  Canvas canvas = canvasFor(loaded ? static_cast<std::size_t>(config.width) * config.height : 0);
  if (loaded) {
    drawn = drawSet(config, set, n.replacements, n.count, files, canvas, info, scratch, reports,
                    group);
  }
  const bool given = loaded && set >= 0 && set < MaxSets && config.sets[set].given;
  const std::int32_t setGroup = given ? config.sets[set].group : 0;
  const std::int32_t setGroupAt = given ? static_cast<std::int32_t>(config.sets[set].groupAt) : 0;
  const std::int32_t setGroupDigits = given ? config.sets[set].groupDigits : 0;
  // Every set a viewer does not offer is said with each drawing, which the
  // page then leaves out.
  for (int s = 0; loaded && s < MaxSets; ++s) {
    if (config.sets[s].given && !setHasCels(config, s)) {
      reports.add(Problem::EmptySet, config.sets[s].line, nullptr, s);
    }
  }
  zova::FileConsole console(zova::platform::console());
  printReports(console.console(), n.cnf != nullptr ? n.cnf : "", reports);
  console.console().flush();

  for (int i = 0; i < config.celCount; ++i) {
    const CelEntry& c = config.cels[i];
    const int p = c.palette < config.paletteCount ? c.palette : 0;
    const bool usable = c.shape.usable;
    celViews[i] = {c.name,
                   c.line,
                   c.object,
                   static_cast<std::uint32_t>(p),
                   usable ? c.shape.bits : 0u,
                   c.sets,
                   usable ? c.shape.dataOffset : 0u,
                   usable ? c.shape.width : 0u,
                   usable ? c.shape.height : 0u,
                   255u - c.transparency};
  }
  for (int p = 0; p < config.paletteCount; ++p) {
    const PaletteEntry& e = config.palettes[p];
    paletteViews[p] = {e.name,
                       e.line,
                       drawn ? info.groupCount[p] : 0u,
                       drawn ? info.colorCount[p] : 0u,
                       drawn ? info.bitsPerColor[p] : 0u,
                       drawn ? info.groupDrawn[p] : 0u,
                       e.nameAt,
                       e.nameSize};
  }
  std::int32_t offered = 0;
  for (int s = 0; loaded && s < MaxSets; ++s) offered |= setHasCels(config, s) ? 1 << s : 0;
  view = {drawn,          canvas.width,   canvas.height,   info.group, canvas.rgb,
          canvas.cel,     canvas.index,   config.celCount, celViews,   config.paletteCount,
          paletteViews,   loaded ? setsOf(config) : 1,     setGroup,   setGroupAt,
          setGroupDigits, offered,        set,             now};
  return &view;
}

}  // namespace

// Reads the configuration named first in the area and draws set `set` with
// the `pairs` replacements named after it, in palette group `group` (-1: the
// set's own), as the doll opens. The reports go to the console.
ZOVA_EXPORT("zova_doll_draw")
const DollView* zovaDollDraw(std::int32_t set, std::int32_t pairs, std::int32_t group) {
  reports.clear();
  WebFiles files;
  const Named n = namesOf(names, pairs);
  const bool loaded = n.cnf != nullptr && loadDoll(n.cnf, files, config, scratch, reports);
  if (loaded) play.open(config, files, reports);
  playPairs = -1;  // the doll in play, if any, is gone
  return drawView(n, loaded, set, group, 0, files);
}

// Reads the configuration and replacements named in the area, as
// zova_doll_draw does, and opens the doll for play: draws the set shown.
ZOVA_EXPORT("zova_play_open")
const DollView* zovaPlayOpen(std::int32_t pairs) {
  reports.clear();
  WebFiles files;
  for (std::size_t i = 0; i < NameBytes; ++i) playNames[i] = names[i];
  const Named n = namesOf(playNames, pairs);
  const bool loaded = n.cnf != nullptr && loadDoll(n.cnf, files, config, scratch, reports);
  if (loaded) play.open(config, files, reports);
  playPairs = loaded ? pairs : -1;
  return drawView(n, loaded, play.set(), SetGroup, 0, files);
}

// One event of play on the doll opened by zova_play_open: 0 a press at
// a,b; 1 a move to a,b; 2 a release at a,b; 3 the key of set a; 4 Ctrl and
// group a; 5 a milliseconds of doll time; then draws the set shown. Null
// when no doll is in play (zova_doll_draw read another).
ZOVA_EXPORT("zova_play_step")
const DollView* zovaPlayStep(std::int32_t kind, std::int32_t a, std::int32_t b) {
  if (playPairs < 0) return nullptr;
  reports.clear();
  WebFiles files;
  play.attach(files, reports);
  switch (kind) {
    case 0: play.press(a, b); break;
    case 1: play.move(a, b); break;
    case 2: play.release(a, b); break;
    case 3: play.showSet(a); break;
    case 4: play.showGroup(a); break;
    case 5: play.pass(a < 0 ? 0u : static_cast<std::uint32_t>(a)); break;
    default: break;
  }
  return drawView(namesOf(playNames, playPairs), true, play.set(), SetGroup,
                  static_cast<std::uint32_t>(play.now()), files);
}
