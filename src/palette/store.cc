#include "palette/store.h"

#include <cstring>

namespace zova {

void clearStore(PaletteStore& store) {
  // Every byte, padding too: a cleared store compares equal byte for byte.
  std::memset(static_cast<void*>(&store), 0, sizeof store);
}

}  // namespace zova
