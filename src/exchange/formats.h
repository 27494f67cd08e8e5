#pragma once

// Readers and writers of the exchange formats, on zova's streams. A reader
// reads one whole file from the stream's position into `palette` (cleared
// first), the colours that `window` keeps, and sets palette.total; it
// raises ErrorBadFile with `report` filled for a file it refuses: more
// colours than window.limit() or none, and every malformed file. A source
// that fails looks like the end of the file to a reader: the caller checks
// its source. A writer writes `palette` (1 to maxColors(format) colours) and leaves
// the stream not good() after a failed write.
//
// What each writes:
//   Jasc      "JASC-PAL", "0100", the count, "R G B" lines; CR LF
//   Gimp      "GIMP Palette", "Name: TITLE" (when there is one), "Columns: N"
//             (when not 0 or given), then "RRR GGG BBB" lines, each a tab and the
//             colour's name after it when it has one; LF
//   Riff      "RIFF" size "PAL " "data" size, version 0x0300, the count, then
//             R G B 0 for each colour; little-endian
//   Act       256 x R G B (unused ones 0), the big-endian count, and the
//             transparent index (hasTransparent's, else 0): 772 bytes
//   Aco       a version 1 block, then a version 2 block with the names; each
//             colour RGB, its channels as 16 bits (c x 257); big-endian
//   PaintNet  a comment line, then "FFRRGGBB" lines; CR LF
//   Hex       "rrggbb" lines; LF
//   Png       8-bit RGB, a strip of `scale` x `scale` pixels a colour, with
//             an iTXt "Title" when there is a title; stored deflate blocks
//   Gif       GIF89a, a strip as Png's over the global table of the colours
//             (padded with black to a power of two; the first 256 of more)
//   Ase       version 1.0, each colour an RGB entry of the normal type with
//             its name, within the groups read (Palette::swatches) by name
//
// What the readers of images take: an indexed PNG's PLTE (its tRNS said,
// not kept); a truecolour or greyscale PNG whose pixels are squares of one
// colour, all of one size, in rows (a palette strip or grid, each colour
// one pixel or enlarged), in reading order, at most 8192 colours; a GIF's
// global colour table, else its first image's local one (said), its first
// image's transparent index said as a PNG's tRNS. An .ase's RGB, grey and
// CMYK colours (CMYK by the plain formula, said), its groups one after
// another as one palette (said) and held as Palette::swatches; Lab and
// other models refused.

#include <string_view>

#include "exchange/format.h"
#include "exchange/palette.h"
#include "exchange/problem.h"
#include "stream.h"

namespace zova::exchange {

void readJasc(InStream& in, Palette& palette, Report& report, const Window& window = {});
void readGimp(InStream& in, Palette& palette, Report& report, const Window& window = {});
void readRiff(InStream& in, Palette& palette, Report& report, const Window& window = {});
void readAct(InStream& in, Palette& palette, Report& report, const Window& window = {});
void readAco(InStream& in, Palette& palette, Report& report, const Window& window = {});
void readPaintNet(InStream& in, Palette& palette, Report& report, const Window& window = {});
void readHex(InStream& in, Palette& palette, Report& report, const Window& window = {});
void readPng(InStream& in, Palette& palette, Report& report, const Window& window = {});
void readGif(InStream& in, Palette& palette, Report& report, const Window& window = {});
void readAse(InStream& in, Palette& palette, Report& report, const Window& window = {});

void writeJasc(OutStream& out, const Palette& palette);
void writeGimp(OutStream& out, const Palette& palette);
void writeRiff(OutStream& out, const Palette& palette);
void writeAct(OutStream& out, const Palette& palette);
void writeAco(OutStream& out, const Palette& palette);
void writePaintNet(OutStream& out, const Palette& palette);
void writeHex(OutStream& out, const Palette& palette);
// `scale` pixels a side each colour (0 taken as 1).
void writePng(OutStream& out, const Palette& palette, unsigned scale = 1);
void writeGif(OutStream& out, const Palette& palette, unsigned scale = 1);
void writeAse(OutStream& out, const Palette& palette);

// The largest `scale` of writePng and writeGif.
inline constexpr unsigned MaxImageScale = 64;

// Tells the format of the file `name` from its first bytes (the stream must
// stand at its start and hold at least SignatureBytes of buffer) or its name
// and returns it; the stream is back at the start. Raises ErrorBadFile with
// UnknownFormat or UnknownPal when neither tells.
Format detect(InStream& in, std::string_view name, Report& report);

// Reads the stream with the reader of `format`, which must not be Kcf or
// Unknown; names that a cut made equal to others are then told apart
// (separateCutNames).
void read(Format format, InStream& in, Palette& palette, Report& report,
          const Window& window = {});

// Writes with the writer of `format`, which must not be Kcf or Unknown;
// `scale` is that of the image formats.
void write(Format format, OutStream& out, const Palette& palette, unsigned scale = 1);

}  // namespace zova::exchange
