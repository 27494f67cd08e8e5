// Unpacks arbitrary bytes as an LZH archive: every file handed on holds what
// its header promised (the unpacker checked length and CRC), within the
// limits, and a fault names no file beyond them.
#include <cstdint>
#include <cstring>

#include "lzh_unpack.h"
#include "support.h"

namespace {

using fuzz::check;

struct Count final : zova::lzh::Visitor {
  void file(const char* name, const unsigned char* bytes, std::size_t size) override {
    check(name != nullptr);
    check(size <= zova::lzh::MaxFileSize);
    total += size;
    check(total <= zova::lzh::MaxTotalSize);
    // Every byte is there to read.
    if (size != 0) sum += bytes[0] + bytes[size - 1];
  }
  std::size_t total = 0;
  unsigned sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Count count;
  char name[64];
  const zova::lzh::Fault fault = zova::lzh::unpack(data, size, count, name, sizeof name);
  check(std::strlen(name) < sizeof name);
  if (fault == zova::lzh::Fault::None || fault == zova::lzh::Fault::NotAnArchive)
    check(name[0] == '\0');
  return 0;
}
