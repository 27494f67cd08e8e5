// Reads arbitrary bytes as a doll and a sequence of events, plays them on it
// and draws the set shown: every file opened is closed, no object is left
// moved outside the playfield where it fits in it, doll time is the waits' sum,
// and the drawing keeps to its canvas. The bounds of the player keep each
// run short, whatever the script.
//
// The input's last byte n gives the events: the n records of 5 bytes before
// it (as many as there are), each a kind (press, move, release, set, group,
// wait), x and y near the playfield's corner, and a 16-bit number; the bytes
// before them are the configuration.
#include <cstdint>
#include <cstring>

#include "doll/draw.h"
#include "doll/play.h"
#include "doll_files.h"
#include "support.h"

namespace {

using namespace zova::doll;
using fuzz::check;

Config config;
DollScratch scratch;
Reports reports;
Play play;
constexpr std::size_t Capacity = 64 * 64;
std::uint8_t rgb[Capacity * 3 + 1];
std::uint8_t values[Capacity + 1];

Position before[MaxSets][MaxObjects];

// Every position play changed lies inside the playfield, where the object
// fits in it (its cels' offset + size, as the drawer keeps it).
void keptInside(const Config& c) {
  for (int o = 0; o < MaxObjects; ++o) {
    int right = 0, bottom = 0;
    for (int i = 0; i < c.celCount; ++i) {
      const CelShape& s = c.cels[i].shape;
      if (c.cels[i].object != o || !s.usable) continue;
      if (s.xOffset + s.width > right) right = s.xOffset + s.width;
      if (s.yOffset + s.height > bottom) bottom = s.yOffset + s.height;
    }
    for (int set = 0; set < MaxSets; ++set) {
      const Position p = c.sets[set].positions[o], q = before[set][o];
      if (p.x == q.x && p.y == q.y && p.given == q.given) continue;
      check(p.given && p.x >= 0 && p.y >= 0);
      check(right > c.width || p.x + right <= c.width);
      check(bottom > c.height || p.y + bottom <= c.height);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t records = data[size - 1];
  if (records * 5 > size - 1) records = (size - 1) / 5;
  const std::size_t cnfSize = size - 1 - records * 5;
  const std::uint8_t* events = data + cnfSize;
  fuzz::Files files(data, cnfSize);
  reports.clear();
  check(loadDoll("doll.cnf", files, config, scratch, reports));
  play.open(config, files, reports);
  check(files.closed());
  std::uint64_t waited = 0;
  for (std::size_t r = 0; r < records; ++r) {
    for (int set = 0; set < MaxSets; ++set) {
      std::memcpy(before[set], config.sets[set].positions, sizeof before[set]);
    }
    const std::uint8_t* e = events + r * 5;
    const int x = e[1] - 16, y = e[2] - 16;
    const unsigned n = e[3] | e[4] << 8;
    switch (e[0] % 6) {
      case 0: play.press(x, y); break;
      case 1: play.move(x, y); break;
      case 2: play.release(x, y); break;
      case 3: play.showSet(static_cast<int>(n % 12)); break;
      case 4: play.showGroup(static_cast<int>(n % 260)); break;
      default:
        play.pass(n % 5000);
        waited += n % 5000;
        break;
    }
    check(files.closed());
    check(play.now() == waited);
    check(play.set() >= 0 && play.set() < MaxSets);
    keptInside(config);
  }
  rgb[Capacity * 3] = 0xA5;
  values[Capacity] = 0xA5;
  Canvas canvas{Capacity, rgb, nullptr, values};
  SetInfo info;
  const bool drawn = drawSet(config, play.set(), nullptr, 0, files, canvas, info, scratch, reports);
  check(files.closed());
  check(drawn == (std::size_t(config.width) * config.height <= Capacity));
  check(rgb[Capacity * 3] == 0xA5 && values[Capacity] == 0xA5);
  check(reports.count() <= Reports::Capacity);
  play.close();
  check(files.closed());
  return 0;
}
