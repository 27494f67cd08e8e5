// Reads arbitrary bytes as a doll's configuration and draws every set of it
// with a few fixed cels and palette files (a.cel, b.cel, c.cel, p.kcf): the
// tables stay inside their limits, every name read is a terminated,
// non-empty name, and the drawing keeps to the playfield.
#include <cstdint>
#include <cstring>

#include "doll/draw.h"
#include "doll_files.h"
#include "support.h"

namespace {

using namespace zova::doll;
using fuzz::check;

Config config;
DollScratch scratch;
Reports reports;
constexpr std::size_t Capacity = 64 * 64;
std::uint8_t rgb[Capacity * 3 + 1];
std::uint16_t cels[Capacity + 1];
std::uint8_t values[Capacity + 1];

bool terminated(const char (&name)[MaxNameSize]) {
  return name[0] != '\0' && std::memchr(name, '\0', MaxNameSize) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Files files(data, size);
  reports.clear();
  check(loadDoll("doll.cnf", files, config, scratch, reports));
  check(files.closed());
  check(config.paletteCount >= 0 && config.paletteCount <= MaxPaletteFiles);
  check(config.celCount >= 0 && config.celCount <= MaxCels);
  check(config.setCount >= 0 && config.setCount <= MaxSets);
  check(config.width >= 1 && config.width <= MaxPlayfieldSide);
  check(config.height >= 1 && config.height <= MaxPlayfieldSide);
  for (int i = 0; i < config.paletteCount; ++i) check(terminated(config.palettes[i].name));
  for (int i = 0; i < config.celCount; ++i) {
    check(terminated(config.cels[i].name));
    check(config.cels[i].object < MaxObjects);
    check(config.cels[i].sets < 0x400);
  }
  // Sentinels just past the canvas: nothing is drawn beyond it.
  rgb[Capacity * 3] = 0xA5;
  cels[Capacity] = 0xA5A5;
  values[Capacity] = 0xA5;
  Canvas canvas{Capacity, rgb, cels, values};
  SetInfo info;
  for (int set = 0; set < setsOf(config); ++set) {
    const Replacement replace{"P.KCF", "c.cel"};
    const bool drawn =
        drawSet(config, set, &replace, set & 1, files, canvas, info, scratch, reports);
    check(files.closed());
    check(drawn == (std::size_t(config.width) * config.height <= Capacity));
    const int shown = canvas.width * canvas.height;
    for (int i = 0; i < shown; ++i) check(cels[i] <= config.celCount);
  }
  check(rgb[Capacity * 3] == 0xA5 && cels[Capacity] == 0xA5A5 && values[Capacity] == 0xA5);
  check(reports.count() <= Reports::Capacity);
  return 0;
}
