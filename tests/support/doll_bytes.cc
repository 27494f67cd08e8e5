#include "doll_bytes.h"

namespace zova::test {
namespace {

std::string le16(int v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

std::string header(unsigned mark, unsigned bits, int width, int height, int x, int y) {
  return std::string("KiSS") + static_cast<char>(mark) + static_cast<char>(bits) +
         std::string(2, '\0') + le16(width) + le16(height) + le16(x) + le16(y) +
         std::string(16, '\0');
}

std::string packed(unsigned bits, int width, int height, const std::vector<int>& pixels) {
  std::string out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int v = pixels.at(static_cast<std::size_t>(y * width + x));
      if (bits == 8) {
        out += static_cast<char>(v);
      } else if (x % 2 == 0) {
        out += static_cast<char>(v << 4);
      } else {
        out.back() = static_cast<char>(out.back() | v);
      }
    }
  }
  return out;
}

}  // namespace

std::string celFile(unsigned bits, int width, int height, int xOffset, int yOffset,
                    const std::vector<int>& pixels) {
  return header(0x20, bits, width, height, xOffset, yOffset) + packed(bits, width, height, pixels);
}

std::string oldCelFile(int width, int height, const std::vector<int>& pixels) {
  return le16(width) + le16(height) + packed(4, width, height, pixels);
}

std::string cel32File(int width, int height, int xOffset, int yOffset,
                      const std::vector<Bgra>& pixels) {
  std::string out = header(0x21, 32, width, height, xOffset, yOffset);
  for (const Bgra& p : pixels) {
    out += {static_cast<char>(p.b), static_cast<char>(p.g), static_cast<char>(p.r),
            static_cast<char>(p.a)};
  }
  return out;
}

std::string kcf24File(const std::vector<std::vector<std::uint32_t>>& groups) {
  const int colors = groups.empty() ? 0 : static_cast<int>(groups[0].size());
  std::string out = std::string("KiSS") + '\x10' + '\x18' + std::string(2, '\0') + le16(colors) +
                    le16(static_cast<int>(groups.size())) + std::string(20, '\0');
  for (const auto& g : groups) {
    for (std::uint32_t c : g) {
      out += {static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c)};
    }
  }
  return out;
}

}  // namespace zova::test
