#pragma once

#include "doll/config.h"
#include "stream.h"

namespace zova::doll {

enum class CelCheck {
  Ok,       // `shape` describes the cel; every pixel is there
  Short,    // the file ends before its header or its pixels do
  NotACel,  // a "KiSS" header of no cel: another mark, or a depth not of its mark
};

// Reads the header of the cel that begins at the stream's position, with
// or without a "KiSS" header, and passes over its pixels to see that they
// are all there. Bytes after them are not read. `shape` is set for Ok only.
CelCheck checkCel(InStream& in, CelShape& shape);

}  // namespace zova::doll
