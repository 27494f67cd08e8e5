// Reads arbitrary bytes as one palette file into a store that already holds
// some groups. Input: byte 0 picks the groups already merged (0..32), byte 1
// the skip count (0..10), the rest is the file.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "messages/error.h"
#include "palette/reader.h"
#include "palette/writer.h"
#include "support.h"

namespace {

using zova::PaletteStore;

using fuzz::check;

using fuzz::Collect;

// A valid 12-bit file of 32 groups of 16 colours; a prefix of it with its
// group count set gives any number of groups.
struct HeldFile {
  unsigned char bytes[32 + 32 * 16 * 2] = {};
  HeldFile() {
    zova::KcfHeader h;
    h.magic = {'K', 'i', 'S', 'S'};
    h.mark = zova::PaletteMark;
    h.bitsPerColor = 12;
    h.colorCount = 16;
    const zova::HeaderBytes header = h.encode();
    std::memcpy(bytes, header.data(), header.size());
    for (unsigned i = 0; i < 32 * 16; ++i) {
      bytes[32 + 2 * i] = static_cast<unsigned char>(i);
      bytes[33 + 2 * i] = static_cast<unsigned char>(i >> 4);
    }
  }
};

PaletteStore store, before, again;
Collect printed, written;
unsigned char consoleBuffer[256], writeBuffer[4096];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static HeldFile held;
  zova::OutStream consoleStream(printed, consoleBuffer, sizeof consoleBuffer);
  zova::Console console(consoleStream);

  // The store of `groups` groups already merged, made once for each count.
  static PaletteStore heldStores[zova::MaxGroups + 1];
  static bool made[zova::MaxGroups + 1];
  const unsigned groups = data[0] % 33;
  if (!made[groups]) {
    zova::clearStore(heldStores[groups]);
    if (groups > 0) {
      held.bytes[10] = static_cast<unsigned char>(groups);
      zova::InStream in(held.bytes, 32 + groups * 16 * 2);
      zova::readPalette(in, heldStores[groups], console);
      check(heldStores[groups].header.groupCount == groups);
    }
    made[groups] = true;
  }
  std::memcpy(&store, &heldStores[groups], sizeof store);
  store.skipCount = data[1] % 11;
  std::memcpy(&before, &store, sizeof store);
  console.flush();
  printed.size = 0;

  zova::InStream in(data + 2, size - 2);
  zova::XERR error;
  if (!zova::recover([&] { zova::readPalette(in, store, console); }, error)) {
    check(error.type == zova::ErrorBadFile || error.type == zova::ErrorRead ||
          error.type == zova::ErrorTooManyGroups);
    check(error.num == 0);
    check(std::memcmp(&store, &before, sizeof store) == 0);  // a rejected file changes nothing
    console.flush();
    check(printed.size == 0);  // and prints nothing
    return 0;
  }
  const zova::KcfHeader& h = store.header;
  check(h.groupCount <= zova::MaxGroups);
  check(h.groupCount >= before.header.groupCount);
  check(h.colorCount <= zova::MaxColors);
  check(h.bitsPerColor == 12 || h.bitsPerColor == 24);
  // Rows past the merged groups are still zero.
  static_assert(sizeof(zova::Rgb) == 3, "rows compared as bytes");
  static const zova::Rgb zeroRows[zova::MaxGroups][zova::MaxColors] = {};
  const zova::Rgb* rest = &store.colorTable[0][0] + std::size_t{h.groupCount} * zova::MaxColors;
  check(std::memcmp(rest, zeroRows,
                    (zova::MaxGroups - h.groupCount) * sizeof store.colorTable[0]) == 0);

  // What was merged reads back the same after a write.
  written.size = 0;
  zova::OutStream out(written, writeBuffer, sizeof writeBuffer);
  zova::writePalette(out, store);
  check(out.flush());
  check(written.size ==
        32 + std::size_t{h.groupCount} * h.colorCount * zova::recordSize(h.bitsPerColor));
  zova::clearStore(again);
  zova::InStream back(written.bytes, written.size);
  zova::readPalette(back, again, console);
  check(again.header == store.header);
  for (int g = 0; g < h.groupCount; ++g) {
    check(std::memcmp(again.colorTable[g], store.colorTable[g], h.colorCount * 3) == 0);
  }
  return 0;
}
