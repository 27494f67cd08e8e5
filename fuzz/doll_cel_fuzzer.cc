// Checks arbitrary bytes as a cel: a cel taken as whole holds every pixel
// its header promises, with a depth of its mark; the check never reads past
// those pixels.
#include <cstdint>

#include "doll/cel.h"
#include "support.h"

namespace {

using namespace zova::doll;
using fuzz::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zova::InStream in(data, size);
  CelShape shape;
  const CelCheck result = checkCel(in, shape);
  if (result != CelCheck::Ok) {
    check(!shape.usable);
    return 0;
  }
  check(shape.usable);
  check(shape.bits == 4 || shape.bits == 8 || shape.bits == 32);
  const bool headered =
      size >= 4 && data[0] == 'K' && data[1] == 'i' && data[2] == 'S' && data[3] == 'S';
  check(shape.dataOffset == (headered ? CelHeaderSize : OldCelHeaderSize));
  const std::uint64_t end =
      shape.dataOffset + std::uint64_t{rowBytes(shape.width, shape.bits)} * shape.height;
  check(end <= size);
  check(in.tell() == end);
  if (shape.bits == 32) check(data[4] == TrueColorCelMark && shape.dataOffset == CelHeaderSize);
  return 0;
}
