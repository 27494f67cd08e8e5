#pragma once

#include <cstdint>

#include "palette/header.h"
#include "stream.h"

namespace zova {

// One colour record of a KiSS palette file (palette/format.h), at a depth of
// 12 or 24 bits; the caller has checked the depth.

// A 12-bit record's channels n become 17 n: 0 stays 0, 15 becomes 255.
inline Rgb readRecord(InStream& in, unsigned bits) {
  const auto expand4 = [](int nibble) { return static_cast<std::uint8_t>((nibble & 0x0F) * 17); };
  if (bits == 12) {
    const int first = in.get();
    const int second = in.get();
    return {expand4(first >> 4), expand4(second), expand4(first)};
  }
  Rgb rgb;
  rgb.r = static_cast<std::uint8_t>(in.get());
  rgb.g = static_cast<std::uint8_t>(in.get());
  rgb.b = static_cast<std::uint8_t>(in.get());
  return rgb;
}

// A 12-bit record keeps each channel's high four bits.
inline void writeRecord(OutStream& out, const Rgb& rgb, unsigned bits) {
  if (bits == 12) {
    out.put(static_cast<unsigned char>((rgb.r & 0xF0) | rgb.b >> 4));
    out.put(static_cast<unsigned char>(rgb.g >> 4));
  } else {
    out.put(rgb.r);
    out.put(rgb.g);
    out.put(rgb.b);
  }
}

}  // namespace zova
