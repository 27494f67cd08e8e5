#pragma once

// What the fuzz targets share.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "stream.h"

namespace fuzz {

// Ends the run as a finding when an invariant does not hold.
inline void check(bool ok) {
  if (!ok) std::abort();
}

// A sink that keeps what it is given in a fixed buffer: console lines, or a
// written palette (at most 32 + 32 x 256 x 3 bytes).
struct Collect final : zova::Sink {
  unsigned char bytes[32 + 32 * 256 * 3];
  std::size_t size = 0;
  bool write(const unsigned char* from, std::size_t n, std::int32_t&) override {
    check(n <= sizeof bytes - size);
    std::memcpy(bytes + size, from, n);
    size += n;
    return true;
  }
};

}  // namespace fuzz
