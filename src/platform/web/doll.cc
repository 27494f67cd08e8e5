#include <cstddef>
#include <cstdint>

#include "doll/draw.h"
#include "imports.h"
#include "messages/console.h"

// The doll's entry point for web/zova.js: one call reads a configuration and
// draws one set of it into fixed buffers that the JavaScript side reads.
// Names come in one area, each ended by a 0: the configuration's, then the
// replacements' pairs (palette file, its stand-in).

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
constinit Config config;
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
} celViews[MaxCels];

struct PaletteFileView {
  const char* name;
  std::uint32_t line;
  std::uint32_t groupCount;  // 0 where the file could not be read
  std::uint32_t colorCount;
  std::uint32_t bitsPerColor;
  std::uint32_t groupDrawn;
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
} view;

// The next name of the area from `at`; null past its end.
const char* nextName(std::size_t& at) {
  if (at >= NameBytes) return nullptr;
  const char* name = names + at;
  while (at < NameBytes && names[at] != '\0') ++at;
  if (at == NameBytes) return nullptr;
  ++at;
  return name;
}

}  // namespace

ZOVA_EXPORT("zova_doll_names") char* zovaDollNames() { return names; }
ZOVA_EXPORT("zova_doll_name_bytes") std::size_t zovaDollNameBytes() { return NameBytes; }
ZOVA_EXPORT("zova_doll_canvas_pixels") std::size_t zovaDollCanvasPixels() { return CanvasPixels; }

// Reads the configuration named first in the area and draws set `set` with
// the `pairs` replacements named after it, in palette group `group` (-1: the
// set's own). The reports go to the console.
ZOVA_EXPORT("zova_doll_draw")
const DollView* zovaDollDraw(std::int32_t set, std::int32_t pairs, std::int32_t group) {
  reports.clear();
  WebFiles files;
  std::size_t at = 0;
  const char* cnf = nextName(at);
  Replacement replacements[MaxReplacements];
  int count = 0;
  while (count < pairs && count < MaxReplacements) {
    const char* from = nextName(at);
    const char* to = nextName(at);
    if (from == nullptr || to == nullptr) break;
    replacements[count++] = {from, to};
  }
  SetInfo info{};
  bool drawn = false;
  const bool loaded = cnf != nullptr && loadDoll(cnf, files, config, scratch, reports);
  Canvas canvas = canvasFor(loaded ? static_cast<std::size_t>(config.width) * config.height : 0);
  if (loaded) {
    drawn = drawSet(config, set, replacements, count, files, canvas, info, scratch, reports, group);
  }
  const bool given = loaded && set >= 0 && set < MaxSets && config.sets[set].given;
  const std::int32_t setGroup = given ? config.sets[set].group : 0;
  const std::int32_t setGroupAt = given ? static_cast<std::int32_t>(config.sets[set].groupAt) : 0;
  const std::int32_t setGroupDigits = given ? config.sets[set].groupDigits : 0;
  zova::FileConsole console(zova::platform::console());
  printReports(console.console(), cnf != nullptr ? cnf : "", reports);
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
                   usable ? c.shape.height : 0u};
  }
  for (int p = 0; p < config.paletteCount; ++p) {
    const PaletteEntry& e = config.palettes[p];
    paletteViews[p] = {e.name,
                       e.line,
                       drawn ? info.groupCount[p] : 0u,
                       drawn ? info.colorCount[p] : 0u,
                       drawn ? info.bitsPerColor[p] : 0u,
                       drawn ? info.groupDrawn[p] : 0u};
  }
  view = {drawn,        canvas.width,   canvas.height,   info.group, canvas.rgb,
          canvas.cel,   canvas.index,   config.celCount, celViews,   config.paletteCount,
          paletteViews, setsOf(config), setGroup, setGroupAt, setGroupDigits};
  return &view;
}
