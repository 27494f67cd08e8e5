#include "palette/store.h"

namespace zova {

void clearStore(PaletteStore& store) {
  store.header = KcfHeader{};
  store.skipCount = 0;
  for (auto& row : store.colorTable) {
    for (Rgb& slot : row) slot = Rgb{};
  }
}

}  // namespace zova
