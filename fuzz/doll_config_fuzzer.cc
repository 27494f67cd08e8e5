// Reads arbitrary bytes as a doll's configuration and draws every set of it
// with a few fixed cels and palette files (a.cel, b.cel, c.cel, p.kcf): the
// tables stay inside their limits, every name read is a terminated,
// non-empty name, and the drawing keeps to the playfield.
#include <cstdint>
#include <cstring>

#include "doll/draw.h"
#include "support.h"

namespace {

using namespace zova::doll;
using fuzz::check;

struct Held {
  const char* name;
  const unsigned char* bytes;
  std::size_t size;
};

// 4-bit 3x2 at -1,-1; 8-bit 2x2; 32-bit 1x1; a 12-bit palette of one group
// of 16 colours.
constexpr unsigned char CelA[] = {'K',  'i',  'S',  'S',  0x20, 4, 0, 0, 3,    0,    2,    0,
                                  0xFF, 0xFF, 0xFF, 0xFF, 0,    0, 0, 0, 0,    0,    0,    0,
                                  0,    0,    0,    0,    0,    0, 0, 0, 0x12, 0x30, 0x45, 0x60};
constexpr unsigned char CelB[] = {'K', 'i', 'S', 'S', 0x20, 8, 0, 0, 2, 0,  2, 0,
                                  0,   0,   0,   0,   0,    0, 0, 0, 0, 0,  0, 0,
                                  0,   0,   0,   0,   0,    0, 0, 0, 1, 20, 0, 255};
constexpr unsigned char CelC[] = {'K', 'i', 'S', 'S', 0x21, 32, 0, 0, 1,  0,  1,  0,
                                  0,   0,   0,   0,   0,    0,  0, 0, 0,  0,  0,  0,
                                  0,   0,   0,   0,   0,    0,  0, 0, 10, 20, 30, 128};
struct Palette {
  unsigned char bytes[32 + 16 * 2] = {'K', 'i', 'S', 'S', 0x10, 12, 0, 0, 16, 0, 1, 0};
  Palette() {
    for (int i = 0; i < 32; ++i) bytes[32 + i] = static_cast<unsigned char>(i * 37);
  }
} palette;

class Files final : public DollFiles {
 public:
  Files(const unsigned char* cnf, std::size_t size) : cnf_{"doll.cnf", cnf, size} {}
  zova::Source* open(const char* name, Origin) override {
    check(!open_);
    const Held held[] = {cnf_,
                         {"a.cel", CelA, sizeof CelA},
                         {"b.cel", CelB, sizeof CelB},
                         {"c.cel", CelC, sizeof CelC},
                         {"p.kcf", palette.bytes, sizeof palette.bytes}};
    for (const Held& h : held) {
      if (sameName(name, h.name)) {
        source_ = Bytes(h.bytes, h.size);
        open_ = true;
        return &source_;
      }
    }
    return nullptr;
  }
  void close(zova::Source*) override { open_ = false; }
  bool closed() const { return !open_; }

 private:
  struct Bytes final : zova::Source {
    Bytes() = default;
    Bytes(const unsigned char* d, std::size_t n) : data(d), size(n) {}
    std::ptrdiff_t read(unsigned char* to, std::size_t n) override {
      if (n > size - at) n = size - at;
      std::memcpy(to, data + at, n);
      at += n;
      return static_cast<std::ptrdiff_t>(n);
    }
    const unsigned char* data = nullptr;
    std::size_t size = 0, at = 0;
  };
  Held cnf_;
  Bytes source_;
  bool open_ = false;
};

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
  Files files(data, size);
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
