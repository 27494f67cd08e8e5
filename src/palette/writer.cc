#include "palette/writer.h"

#include "messages/error.h"

namespace zova {

OutStream& writeHeader(OutStream& out, const KcfHeader& header) {
  const HeaderBytes bytes = header.encode();
  out.write(bytes.data(), bytes.size());
  return out;
}

void writeColor(const PaletteStore& store, OutStream& out, int group, int color, unsigned depth) {
  if (depth == 0) depth = store.header.bitsPerColor;
  const Rgb& rgb = store.colorTable[group][color];
  if (depth == 12) {
    // Each component keeps its high four bits.
    out.put(static_cast<unsigned char>((rgb.r & 0xF0) | rgb.b >> 4));
    out.put(static_cast<unsigned char>(rgb.g >> 4));
  } else if (depth == 24) {
    out.put(rgb.r);
    out.put(rgb.g);
    out.put(rgb.b);
  } else {
    raise(ErrorBadFile);
  }
}

OutStream& writePalette(OutStream& out, const PaletteStore& store) {
  // Counts past the table can only come from a store built by hand.
  if (store.header.groupCount > MaxGroups || store.header.colorCount > MaxColors) {
    raise(ErrorBadFile);
  }
  if (!writeHeader(out, store.header).good()) return out;
  for (int g = 0; g < store.header.groupCount; ++g) {
    for (int c = 0; c < store.header.colorCount; ++c) {
      writeColor(store, out, g, c, 0);
      if (!out.good()) return out;
    }
  }
  return out;
}

}  // namespace zova
