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

// A source that hands out `data` at most `piece` bytes at a time, as a file
// might.
struct Pieces final : zova::Source {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t piece = 5;
  std::ptrdiff_t read(unsigned char* to, std::size_t n) override {
    if (n > piece) n = piece;
    if (n > size) n = size;
    std::memcpy(to, data, n);
    data += n;
    size -= n;
    return static_cast<std::ptrdiff_t>(n);
  }
};

}  // namespace fuzz
