#include "palette/writer.h"

#include "messages/error.h"

namespace zova {

std::ostream& writeHeader(std::ostream& out, const KcfHeader& header) {
  const HeaderBytes bytes = header.encode();
  return out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void writeColor(const PaletteStore& store, std::ostream& out, int group, int color,
                unsigned depth) {
  if (depth == 0) depth = store.header.bitsPerColor;
  const Rgb& rgb = store.colorTable[group][color];
  if (depth == 12) {
    // Each component keeps its high four bits.
    const char record[2] = {static_cast<char>((rgb.r & 0xF0) | rgb.b >> 4),
                            static_cast<char>(rgb.g >> 4)};
    out.write(record, sizeof record);
  } else if (depth == 24) {
    const char record[3] = {static_cast<char>(rgb.r), static_cast<char>(rgb.g),
                            static_cast<char>(rgb.b)};
    out.write(record, sizeof record);
  } else {
    raise(ErrorBadFile);
  }
}

std::ostream& writePalette(std::ostream& out, const PaletteStore& store) {
  // Counts past the table can only come from a store built by hand.
  if (store.header.groupCount > MaxGroups || store.header.colorCount > MaxColors) {
    raise(ErrorBadFile);
  }
  if (!writeHeader(out, store.header)) return out;
  for (int g = 0; g < store.header.groupCount; ++g) {
    for (int c = 0; c < store.header.colorCount; ++c) {
      writeColor(store, out, g, c, 0);
      if (!out) return out;
    }
  }
  return out;
}

}  // namespace zova
