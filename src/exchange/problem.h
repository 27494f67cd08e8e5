#pragma once

// Why a palette file was refused. A reader fills a Report and raises
// ErrorBadFile through zova's recovery helper; the caller's scope prints it
// with printReport. The texts are plain English ASCII.

#include <cstdint>

#include "exchange/format.h"
#include "exchange/palette.h"
#include "messages/console.h"
#include "palette/format.h"

namespace zova::exchange {

enum class Problem : unsigned char {
  None,
  UnknownFormat,   // neither signature nor extension tells the format
  UnknownPal,      // a .pal file with neither the JASC-PAL nor the RIFF signature
  ReadFailed,      // the device failed
  EndsEarly,       // the file ends inside a record
  NoColors,        // no colour at all
  TooManyColors,   // a: the colours the file says it holds, or 0
  LineTooLong,     // a line of more than MaxLineBytes bytes
  NotText,         // a control character in a line
  BadSignature,    // the first line is not the format's
  BadVersion,      // a: the version found
  BadCount,        // the colour count line is not a number
  CountDisagrees,  // a: the count the file gives, b: the colours it holds
  BadColor,        // a colour line that cannot be read
  OutOfRange,      // a: a number above 255, or 0 for one of more than nine digits
  BadColumns,      // a Columns: line that is not 0..256
  ActSize,         // a: the size of an .act file that is neither 768 nor 772 bytes
  ActCount,        // a: the trailer's count, 0 or above 256
  ActTransparent,  // a: the trailer's transparent index, above 255 and not 0xFFFF
  AcoColorSpace,   // a: a colour space not read (Lab, Pantone...), b: the colour's index
  AcoTrailing,     // bytes after the last colour
  RiffForm,        // a RIFF file that is not "PAL "
  RiffNoData,      // no "data" chunk
  RiffSize,        // a chunk larger than its file
  // Palette images and swatch exchange files.
  ChunkCrc,        // a PNG chunk whose CRC does not match its bytes
  PngHeader,       // a: 0, or the width, b: the height; no valid IHDR first
  PngChunk,        // a critical chunk that is not known, or one out of place
  PngNoPalette,    // an indexed image without PLTE
  PngPalette,      // a: a PLTE or tRNS of that many bytes, not a whole table
  PngTooLarge,     // a: width, b: height; more pixels than a palette image has
  PngPicture,      // a: width, b: height; no grid of equal squares of colour
  PngNoPixels,     // no IDAT
  PngData,         // the image data is not valid zlib/deflate data
  PngAdler,        // the image data's Adler-32 does not match
  PngDataSize,     // the image data holds more or fewer bytes than its rows
  PngInterlaced,   // an interlaced truecolour or greyscale image
  NoImageRoom,     // a PNG, GIF or .ase file where the build has no room for their readers
  GifNoTable,      // a GIF with neither a global nor a local colour table
  GifBlock,        // a: a byte that begins no GIF block
  AseColorSpace,   // a: the model's four characters (big-endian), b: the colour's index
  AseBlock,        // a: the block's index; a block that overruns its length or the file
  AseBadNumber,    // b: the colour's index; a channel that is not a number
};

struct Report {
  Problem problem = Problem::None;
  std::uint32_t line = 0;  // the line of a text file, from 1; 0 for none
  std::uint32_t a = 0;
  std::uint32_t b = 0;
};

// Fills `report` and raises ErrorBadFile, with the line as the record's num.
[[noreturn]] void fail(Report& report, Problem problem, std::uint32_t line = 0, std::uint32_t a = 0,
                       std::uint32_t b = 0);

// Prints "NAME: line L: TEXT." or "NAME: TEXT." and ends the line.
void printReport(Console& console, const char* name, const Report& report);

// Says what becomes of a palette of `total` colours read wide (zova-pal's
// -s and -k): where it goes to a KiSS palette file (`toKcf`), split into
// groups of `split` colours (16 or 256; 0 for none), each group and its
// colours as written, nothing said when it fits one group; its first 256
// kept (`keep`); or, past `most` colours (256 for a KiSS palette file)
// with neither, refused with the switches that would take it. True when it
// can go on. The caller refuses a split past MaxGroups groups first, so
// that no split is said for it.
bool sayFit(Console& console, const char* name, std::uint32_t total, unsigned split, bool keep,
            bool toKcf, std::uint32_t most = MaxColors);

// Says what a reader changed to read the file `name` into `palette`
// (Notice bits), and what of it a file of `format` does not keep (an .act's
// transparent colour): a line each, once.
void printNotices(Console& console, const char* name, const Palette& palette, Format format);

}  // namespace zova::exchange
