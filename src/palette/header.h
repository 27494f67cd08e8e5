#pragma once

#include <array>
#include <cstdint>

#include "palette/format.h"

namespace zova {

using HeaderBytes = std::array<unsigned char, HeaderSize>;

// The 32-byte palette header: the same record in a file and in the store.
struct KcfHeader {
  std::array<char, 4> magic{};
  std::uint8_t mark = 0;
  std::uint8_t bitsPerColor = 0;
  std::uint16_t reserved1 = 0;
  std::uint16_t colorCount = 0;
  std::uint16_t groupCount = 0;
  std::uint16_t reserved2 = 0;
  std::uint16_t reserved3 = 0;
  std::array<std::uint32_t, 4> reserved4{};

  static KcfHeader decode(const HeaderBytes& bytes);
  HeaderBytes encode() const;

  bool hasMagic() const;
  bool reservedIsZero() const;

  bool operator==(const KcfHeader&) const = default;
};

// One colour in memory, each component 0..255.
struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  bool operator==(const Rgb&) const = default;
};

}  // namespace zova
