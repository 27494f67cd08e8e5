#include "exchange/format.h"

#include <gtest/gtest.h>

#include <string>

#include "exchange/formats.h"
#include "exchange_support.h"
#include "memory_streams.h"
#include "messages/error.h"

namespace zova {
namespace {

using exchange::Format;
using exchange::Problem;

struct Case {
  const char* label;
  std::string head;
  const char* name;
  Format format;  // Unknown: refused with `problem`
  Problem problem = Problem::None;
};

const Case cases[] = {
    {"KiSS signature wins over the name", "KiSS\x10\x18", "a.gpl", Format::Kcf},
    {"JASC-PAL signature in a .pal", "JASC-PAL\r\n0100", "a.pal", Format::Jasc},
    {"JASC-PAL signature after a byte order mark", "\xEF\xBB\xBFJASC-PAL\r\n", "A.PAL",
     Format::Jasc},
    {"GIMP signature, any name", "GIMP Palette\n", "colours", Format::Gimp},
    {"RIFF palette in a .pal", std::string("RIFF\x18\0\0\0PAL data", 16), "a.pal", Format::Riff},
    {"RIFF that is not a palette goes by its name", std::string("RIFF\x18\0\0\0WAVE", 12), "a.act",
     Format::Act},
    {"a .pal of neither signature", "1 2 3\n", "a.pal", Format::Unknown, Problem::UnknownPal},
    {".kcf without a header", std::string(320, '\0'), "OLD.KCF", Format::Kcf},
    {".act", std::string(768, '\0'), "x.Act", Format::Act},
    {".aco", std::string("\0\1\0\1", 4), "x.aco", Format::Aco},
    {".txt", "FFFF0000\n", "x.txt", Format::PaintNet},
    {".hex", "ff0000\n", "dir.v2/x.hex", Format::Hex},
    {".gpl without its signature goes to its reader", "1 2 3\n", "x.gpl", Format::Gimp},
    {"no extension", "ff0000\n", "dir.hex/palette", Format::Unknown, Problem::UnknownFormat},
    {"an unknown extension", "ff0000\n", "x.bmp", Format::Unknown, Problem::UnknownFormat},
    {"PNG signature, any name", "\x89PNG\r\n\x1A\n", "x.txt", Format::Png},
    {"GIF87a signature", "GIF87a", "x", Format::Gif},
    {"GIF89a signature", "GIF89a", "x.hex", Format::Gif},
    {"ASEF signature", "ASEF", "x.aco", Format::Ase},
    {".png without its signature goes to its reader", "PNG", "x.PNG", Format::Png},
    {".gif", "", "x.gif", Format::Gif},
    {".ase", "", "x.ase", Format::Ase},
    {"an empty file of no known name", "", "x", Format::Unknown, Problem::UnknownFormat},
};

TEST(ExchangeFormat, DetectsBySignatureElseByName) {
  for (const Case& c : cases) {
    test::StringIn in(c.head);
    exchange::Report report;
    Format format = Format::Unknown;
    XERR error;
    const bool ok = recover([&] { format = exchange::detect(in.stream(), c.name, report); }, error);
    EXPECT_EQ(ok, c.format != Format::Unknown) << c.label;
    EXPECT_EQ(format, c.format) << c.label;
    EXPECT_EQ(report.problem, c.problem) << c.label;
    // The stream is back at the start for the reader.
    EXPECT_EQ(in.stream().tell(), 0u) << c.label;
  }
}

TEST(ExchangeFormat, KeywordsNameEveryFormat) {
  for (Format f : {Format::Kcf, Format::Jasc, Format::Gimp, Format::Riff, Format::Act, Format::Aco,
                   Format::PaintNet, Format::Hex, Format::Png, Format::Gif, Format::Ase}) {
    EXPECT_EQ(exchange::formatByKeyword(exchange::keyword(f)), f) << exchange::keyword(f);
    EXPECT_FALSE(exchange::describe(f).empty()) << exchange::keyword(f);
  }
  EXPECT_EQ(exchange::formatByKeyword("bmp"), Format::Unknown);
}

}  // namespace
}  // namespace zova
