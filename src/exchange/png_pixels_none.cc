#include "exchange/png_chunks.h"

namespace zova::exchange {

// The build of one 64 KiB segment has no room for a 32 KiB window of
// deflate and the rows of an image: only an indexed PNG's table is read.
void readPngPixels(PngChunks&, const PngHeader&, Palette&, Report& report, const Window&) {
  fail(report, Problem::PngNoRoom);
}

}  // namespace zova::exchange
