#pragma once

// The doll fuzz targets' files: the configuration under test and a few
// fixed cels and palette files (a.cel, b.cel, c.cel, p.kcf).

#include <cstdint>
#include <cstring>

#include "doll/draw.h"
#include "support.h"

namespace fuzz {

using zova::doll::DollFiles;
using zova::doll::sameName;

struct Held {
  const char* name;
  const unsigned char* bytes;
  std::size_t size;
};

// 4-bit 3x2 at -1,-1; 8-bit 2x2; 32-bit 1x1; a 12-bit palette of one group
// of 16 colours.
constexpr unsigned char CelA[] = {'K',  'i',  'S',  'S',  0x20, 4, 0, 0, 3,    0,    2,    0,
                                  0xFF, 0xFF, 0xFF, 0xFF, 0,    0, 0, 0, 0,    0,    0,    0,
                                  0,    0,    0,    0,    0,    0, 0, 0, 0x12, 0x30, 0x45, 0x60};
constexpr unsigned char CelB[] = {'K', 'i', 'S', 'S', 0x20, 8, 0, 0, 2, 0,  2, 0,
                                  0,   0,   0,   0,   0,    0, 0, 0, 0, 0,  0, 0,
                                  0,   0,   0,   0,   0,    0, 0, 0, 1, 20, 0, 255};
constexpr unsigned char CelC[] = {'K', 'i', 'S', 'S', 0x21, 32, 0, 0, 1,  0,  1,  0,
                                  0,   0,   0,   0,   0,    0,  0, 0, 0,  0,  0,  0,
                                  0,   0,   0,   0,   0,    0,  0, 0, 10, 20, 30, 128};
struct Palette {
  unsigned char bytes[32 + 16 * 2] = {'K', 'i', 'S', 'S', 0x10, 12, 0, 0, 16, 0, 1, 0};
  Palette() {
    for (int i = 0; i < 32; ++i) bytes[32 + i] = static_cast<unsigned char>(i * 37);
  }
} palette;

class Files final : public DollFiles {
 public:
  Files(const unsigned char* cnf, std::size_t size) : cnf_{"doll.cnf", cnf, size} {}
  zova::Source* open(const char* name, Origin) override {
    fuzz::check(!open_);
    const Held held[] = {cnf_,
                         {"a.cel", CelA, sizeof CelA},
                         {"b.cel", CelB, sizeof CelB},
                         {"c.cel", CelC, sizeof CelC},
                         {"p.kcf", palette.bytes, sizeof palette.bytes}};
    for (const Held& h : held) {
      if (sameName(name, h.name)) {
        source_ = Bytes(h.bytes, h.size);
        open_ = true;
        return &source_;
      }
    }
    return nullptr;
  }
  void close(zova::Source*) override { open_ = false; }
  bool closed() const { return !open_; }

 private:
  struct Bytes final : zova::Source {
    Bytes() = default;
    Bytes(const unsigned char* d, std::size_t n) : data(d), size(n) {}
    std::ptrdiff_t read(unsigned char* to, std::size_t n) override {
      if (n > size - at) n = size - at;
      std::memcpy(to, data + at, n);
      at += n;
      return static_cast<std::ptrdiff_t>(n);
    }
    const unsigned char* data = nullptr;
    std::size_t size = 0, at = 0;
  };
  Held cnf_;
  Bytes source_;
  bool open_ = false;
};

}  // namespace fuzz
