#pragma once

// The palette file formats zova-pal converts between, and how a file's
// format is told: by its first bytes where the format has a signature, else
// by the name's extension.
//
//   format    signature              extensions
//   Kcf       "KiSS"                 .kcf (also headerless files)
//   Jasc      "JASC-PAL"             .pal
//   Gimp      "GIMP Palette"         .gpl
//   Riff      "RIFF" ? ? ? ? "PAL "  .pal
//   Act       none                   .act
//   Aco       none                   .aco
//   PaintNet  none                   .txt
//   Hex       none                   .hex
//   Png       0x89 "PNG"             .png
//   Gif       "GIF8"                 .gif
//   Ase       "ASEF"                 .ase
//
// A text signature may follow a UTF-8 byte order mark.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zova::exchange {

enum class Format : unsigned char { Unknown, Kcf, Jasc, Gimp, Riff, Act, Aco, PaintNet, Hex,
                                  Png, Gif, Ase };

// Bytes a signature check looks at.
inline constexpr std::size_t SignatureBytes = 15;

// The format whose signature `head` (the file's first `size` bytes) begins
// with; Unknown when none.
Format formatBySignature(const unsigned char* head, std::size_t size);

// The format of a name's extension, matched in either case; Unknown for an
// unknown extension or none. ".pal" gives Jasc.
Format formatByName(std::string_view name);

// A file's format: its signature's, else its name's. A ".pal" file without
// either signature is Unknown.
Format formatOf(const unsigned char* head, std::size_t size, std::string_view name);

// A short English name ("GIMP palette"), and the word of the format for a
// command line ("gimp"); "" for Unknown.
std::string_view describe(Format format);
std::string_view keyword(Format format);

// The most colours a file of `format` holds: 256 for Act, Gif (its colour
// table) and Kcf (a group), 8192 for Png (the strip its reader takes back),
// 65,535 for Riff and Aco, whose counts are 16 bits; any other takes every
// colour a palette holds.
std::uint32_t maxColors(Format format);

// The format of a command-line word; Unknown when none has it.
Format formatByKeyword(std::string_view word);

}  // namespace zova::exchange
