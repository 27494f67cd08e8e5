#include "palette/writer.h"

#include "messages/error.h"
#include "palette/format.h"
#include "palette/record.h"

namespace zova {

OutStream& writeHeader(OutStream& out, const KcfHeader& header) {
  const HeaderBytes bytes = header.encode();
  out.write(bytes.data(), bytes.size());
  return out;
}

void writeColor(const PaletteStore& store, OutStream& out, int group, int color, unsigned depth) {
  if (depth == 0) depth = store.header.bitsPerColor;
  if (recordSize(depth) == 0) raise(ErrorBadFile);
  writeRecord(out, store.colorTable[group][color], depth);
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
