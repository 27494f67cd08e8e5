// Builds a store from arbitrary bytes, writes it with the overrides the input
// picks, and checks the length of what was written and that it reads back
// as the colours at the written depth.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "messages/error.h"
#include "palette/output.h"
#include "palette/reader.h"
#include "palette/writer.h"
#include "support.h"

namespace {

using fuzz::check;

std::uint8_t quantized(std::uint8_t v, unsigned bits) {
  return bits == 12 ? static_cast<std::uint8_t>((v >> 4) * 17) : v;
}

using fuzz::Collect;

struct Discard final : zova::Sink {
  bool write(const unsigned char*, std::size_t, std::int32_t&) override { return true; }
};

zova::PaletteStore store, back;
Collect written;
Discard discard;
unsigned char consoleBuffer[256], writeBuffer[4096];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  static constexpr std::uint8_t Depths[] = {0, 12, 24, 8};
  zova::clearStore(store);
  zova::KcfHeader& h = store.header;
  h.magic = {'K', 'i', 'S', 'S'};
  h.mark = 0x10;
  h.bitsPerColor = Depths[data[0] & 3];
  h.groupCount = data[1] % (zova::MaxGroups + 1);
  h.colorCount = static_cast<std::uint16_t>((data[2] | (data[3] & 1) << 8) % (zova::MaxColors + 1));
  static constexpr std::uint8_t ForcedDepths[] = {0, 12, 24, 0};
  const zova::Overrides overrides{
      ForcedDepths[(data[0] >> 2) & 3],
      static_cast<std::uint16_t>(data[4] % (zova::MaxOutputGroups + 1)),
      static_cast<std::uint16_t>((data[5] * 3) % (zova::MaxColors + 1))};
  // The rest of the input fills the table's slots in order.
  static_assert(sizeof(zova::Rgb) == 3, "slots filled as bytes");
  const std::size_t slots = std::min((size - 6) / 3, sizeof store.colorTable / 3);
  std::memcpy(static_cast<void*>(store.colorTable), data + 6, slots * 3);

  zova::OutStream consoleStream(discard, consoleBuffer, sizeof consoleBuffer);
  zova::Console console(consoleStream);
  zova::prepareOutput("out", overrides, store, console);
  const unsigned bits = h.bitsPerColor;
  const std::size_t records = std::size_t{h.groupCount} * h.colorCount;
  written.size = 0;
  zova::OutStream out(written, writeBuffer, sizeof writeBuffer);
  zova::XERR error;
  const bool wrote = zova::recover([&] { zova::writePalette(out, store); }, error);
  check(out.flush());
  if (!wrote) {
    check(error.type == zova::ErrorBadFile);
    check(zova::recordSize(bits) == 0 && records > 0);
    check(written.size == 32);
    return 0;
  }
  check(written.size == 32 + records * zova::recordSize(bits));
  if (zova::recordSize(bits) == 0) return 0;

  zova::clearStore(back);
  zova::InStream in(written.bytes, written.size);
  zova::readPalette(in, back, console);
  check(back.header == h);
  // Rows the input filled are compared slot by slot; the black rest as bytes.
  static const zova::Rgb black[zova::MaxColors] = {};
  for (int g = 0; g < h.groupCount; ++g) {
    const std::size_t filled =
        std::size_t(g) * zova::MaxColors < slots
            ? std::min<std::size_t>(slots - std::size_t(g) * zova::MaxColors, h.colorCount)
            : 0;
    for (std::size_t c = 0; c < filled; ++c) {
      const zova::Rgb& a = store.colorTable[g][c];
      const zova::Rgb& b = back.colorTable[g][c];
      check(b.r == quantized(a.r, bits) && b.g == quantized(a.g, bits) &&
            b.b == quantized(a.b, bits));
    }
    check(std::memcmp(back.colorTable[g] + filled, black, (h.colorCount - filled) * 3) == 0);
  }
  return 0;
}
