// Reads arbitrary bytes as one palette file into a store that already holds
// some groups. Input: byte 0 picks the groups already merged (0..32), byte 1
// the skip count (0..10), the rest is the file.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "messages/error.h"
#include "palette/reader.h"
#include "palette/writer.h"

namespace {

using zova::PaletteStore;

void check(bool ok) {
  if (!ok) std::abort();
}

// A valid 12-bit file of `groups` groups of 16 colours.
std::string twelveBitFile(unsigned groups) {
  zova::KcfHeader h;
  h.magic = {'K', 'i', 'S', 'S'};
  h.mark = zova::PaletteMark;
  h.bitsPerColor = 12;
  h.colorCount = 16;
  h.groupCount = static_cast<std::uint16_t>(groups);
  const zova::HeaderBytes bytes = h.encode();
  std::string file(bytes.begin(), bytes.end());
  for (unsigned i = 0; i < groups * 16; ++i) file += std::string{char(i), char(i >> 4)};
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  auto store = std::make_unique<PaletteStore>();
  zova::clearStore(*store);
  std::ostringstream console;

  const unsigned held = data[0] % 33;
  if (held > 0) {
    std::istringstream in(twelveBitFile(held));
    zova::readPalette(in, *store, console);
    check(store->header.groupCount == held);
  }
  store->skipCount = data[1] % 11;

  const auto before = std::make_unique<PaletteStore>(*store);
  std::istringstream in(std::string(reinterpret_cast<const char*>(data + 2), size - 2));
  console.str("");
  try {
    zova::readPalette(in, *store, console);
  } catch (const zova::XERR& e) {
    check(e.type == zova::ErrorBadFile || e.type == zova::ErrorRead ||
          e.type == zova::ErrorTooManyGroups);
    check(e.num == 0);
    check(*store == *before);      // a rejected file changes nothing
    check(console.str().empty());  // and prints nothing
    return 0;
  }
  const zova::KcfHeader& h = store->header;
  check(h.groupCount <= zova::MaxGroups);
  check(h.groupCount >= before->header.groupCount);
  check(h.colorCount <= zova::MaxColors);
  check(h.bitsPerColor == 12 || h.bitsPerColor == 24);

  // What was merged reads back the same after a write.
  std::ostringstream out;
  zova::writePalette(out, *store);
  check(out.str().size() ==
        32 + std::size_t{h.groupCount} * h.colorCount * zova::recordSize(h.bitsPerColor));
  auto again = std::make_unique<PaletteStore>();
  zova::clearStore(*again);
  std::istringstream back(out.str());
  zova::readPalette(back, *again, console);
  check(again->header == store->header);
  for (int g = 0; g < h.groupCount; ++g) {
    for (int c = 0; c < h.colorCount; ++c)
      check(again->colorTable[g][c] == store->colorTable[g][c]);
  }
  return 0;
}
