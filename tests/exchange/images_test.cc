// Palette images (PNG, GIF) and swatch exchange files (.ase): fixtures
// shaped as palette sites and editors write them, through every format and
// back, and hostile files refused with their reports.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/notes.h"
#include "exchange_support.h"
#include "image_bytes.h"
#include "memory_streams.h"

namespace zova {
namespace {

using exchange::Format;
using exchange::Problem;
using test::be16;
using test::be32;
using test::pngChunk;
using test::pngFile;
using test::pngHeader;
using test::zlibOf;

Rgb rgb(std::uint32_t c) {
  return {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
          static_cast<std::uint8_t>(c)};
}

std::vector<Rgb> rgbs(const std::vector<std::uint32_t>& colors) {
  std::vector<Rgb> out;
  for (const std::uint32_t c : colors) out.push_back(rgb(c));
  return out;
}

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (const int b : list) s += static_cast<char>(b);
  return s;
}

// An image of one row of pixels in `depth`-bit grey, `values` its samples.
std::string greyPng(int depth, const std::vector<unsigned>& values) {
  std::string row;
  unsigned bits = 0, acc = 0;
  for (const unsigned v : values) {
    if (depth == 16) {
      row += be16(v);
      continue;
    }
    acc = acc << depth | v;
    bits += static_cast<unsigned>(depth);
    if (bits == 8) {
      row += static_cast<char>(acc);
      acc = bits = 0;
    }
  }
  if (bits != 0) row += static_cast<char>(acc << (8 - bits));
  return pngFile({pngHeader(static_cast<std::uint32_t>(values.size()), 1, depth, 0),
                  pngChunk("IDAT", zlibOf(test::filteredRows({row}, depth == 16 ? 2 : 1)))});
}

const std::vector<std::uint32_t> fiveColors = {0xFF0000, 0xFF0000, 0x00FF80, 0x102030, 0xFFFFFF};
const std::vector<std::uint32_t> sixColors = {0x010203, 0xC86432, 0x090909,
                                              0x000000, 0xFFFFFF, 0x070809};

struct Fixture {
  const char* label;
  Format format;
  std::string file;
  std::vector<Rgb> colors;
  std::vector<std::string> names = {};
  std::string title = "";
  std::uint8_t notes = 0;
};

std::vector<Fixture> fixtures() {
  std::vector<Fixture> f;
  f.push_back({"indexed PNG, tRNS", Format::Png,
               pngFile({pngHeader(3, 1, 8, 3), pngChunk("PLTE", bytes({255, 0, 0, 0, 128, 255, 1, 2, 3})),
                        pngChunk("tRNS", bytes({0})), pngChunk("IDAT", zlibOf(bytes({0, 0, 1, 2})))}),
               rgbs({0xFF0000, 0x0080FF, 0x010203}), {}, "", exchange::NoteTransparency});
  f.push_back({"indexed 2-bit PNG, an ancillary chunk", Format::Png,
               pngFile({pngHeader(4, 1, 2, 3), pngChunk("gAMA", be32(45455)),
                        pngChunk("PLTE", bytes({0, 0, 0, 85, 85, 85, 170, 170, 170, 255, 255, 255})),
                        pngChunk("IDAT", zlibOf(bytes({0, 0x1B})))}),
               rgbs({0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF})});
  f.push_back({"RGB strip, 8 pixels a colour, every filter", Format::Png,
               test::rgbPng(fiveColors, 5, 8), rgbs(fiveColors)});
  f.push_back({"RGB strip, 1 pixel a colour", Format::Png, test::rgbPng(fiveColors, 5, 1),
               rgbs(fiveColors)});
  f.push_back({"RGBA grid of 3 x 2, 32 pixels a colour", Format::Png,
               test::rgbPng(sixColors, 3, 32, true), rgbs(sixColors)});
  f.push_back({"RGB grid of 3 x 2, 1 pixel a colour", Format::Png, test::rgbPng(sixColors, 3, 1),
               rgbs(sixColors)});
  f.push_back({"4-bit grey strip", Format::Png, greyPng(4, {0, 1, 15, 8}),
               rgbs({0x000000, 0x111111, 0xFFFFFF, 0x888888})});
  f.push_back({"16-bit grey strip", Format::Png, greyPng(16, {0, 0x8080, 0xFFFF}),
               rgbs({0x000000, 0x808080, 0xFFFFFF})});
  {
    std::string file = test::rgbPng({0x123456, 0xABCDEF}, 2, 4);
    file.insert(8 + 25, pngChunk("tEXt", std::string("Title\0Caf\xE9", 10)));
    f.push_back({"titled RGB strip (Latin-1 tEXt)", Format::Png, file,
                 rgbs({0x123456, 0xABCDEF}), {}, "Caf\xC3\xA9"});
  }
  f.push_back({"GIF, global table", Format::Gif,
               "GIF89a" + bytes({2, 0, 1, 0, 0x81, 0, 0, 255, 0, 0, 0, 255, 0, 1, 2, 3, 4, 5, 6}) +
                   bytes({0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0, 0x3B}),
               rgbs({0xFF0000, 0x00FF00, 0x010203, 0x040506})});
  f.push_back({"GIF87a, a local table only", Format::Gif,
               "GIF87a" + bytes({1, 0, 1, 0, 0x00, 0, 0}) +
                   bytes({0x21, 0xFE, 3, 'h', 'i', '!', 0}) +
                   bytes({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x80, 9, 8, 7, 6, 5, 4, 2, 2, 0x44, 0x01, 0,
                          0x3B}),
               rgbs({0x090807, 0x060504}), {}, "", exchange::NoteLocalTable});
  // A control extension's transparent index, before the image it is for.
  f.push_back({"GIF, global table and a transparent index", Format::Gif,
               "GIF89a" + bytes({1, 0, 1, 0, 0x80, 0, 0, 1, 2, 3, 4, 5, 6}) +
                   bytes({0x21, 0xF9, 4, 0x01, 0, 0, 1, 0}) +
                   bytes({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B}),
               rgbs({0x010203, 0x040506}), {}, "", exchange::NoteTransparency});
  f.push_back({"GIF, global table, a control extension without transparency", Format::Gif,
               "GIF89a" + bytes({1, 0, 1, 0, 0x80, 0, 0, 1, 2, 3, 4, 5, 6}) +
                   bytes({0x21, 0xF9, 4, 0x04, 0, 0, 1, 0}),
               rgbs({0x010203, 0x040506})});
  f.push_back({"GIF, a local table after a transparent index", Format::Gif,
               "GIF89a" + bytes({1, 0, 1, 0, 0x00, 0, 0}) + bytes({0x21, 0xF9, 4, 0x01, 0, 0, 0, 0}) +
                   bytes({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x80, 9, 8, 7, 6, 5, 4, 2, 2, 0x44, 0x01, 0,
                          0x3B}),
               rgbs({0x090807, 0x060504}), {}, "",
               static_cast<std::uint8_t>(exchange::NoteLocalTable | exchange::NoteTransparency)});
  // The transparency of an image before, one without a table of its own, is not the one read.
  f.push_back({"GIF, a local table after an image with a transparent index", Format::Gif,
               "GIF89a" + bytes({1, 0, 1, 0, 0x00, 0, 0}) + bytes({0x21, 0xF9, 4, 0x01, 0, 0, 0, 0}) +
                   bytes({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0}) +
                   bytes({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x80, 9, 8, 7, 6, 5, 4, 2, 2, 0x44, 0x01, 0,
                          0x3B}),
               rgbs({0x090807, 0x060504}), {}, "", exchange::NoteLocalTable});
  f.push_back({"ase: RGB, grey and CMYK in a group", Format::Ase,
               test::aseFile(6, test::aseGroup(u"Skin") + test::aseColor(u"R\u00E9d", "RGB ", {1, 0.5f, 0}) +
                                    test::aseColor(u"grey", "Gray", {0.2f}) +
                                    test::aseColor(u"\U0001F600", "CMYK", {0, 1, 1, 0}) +
                                    test::aseGroupEnd() +
                                    test::aseColor(u"", "CMYK", {0, 0, 0, 0.5f})),
               rgbs({0xFF8000, 0x333333, 0xFF0000, 0x808080}),
               {"R\xC3\xA9" "d", "grey", "\xF0\x9F\x98\x80", ""}, "",
               exchange::NoteGroups});
  f.push_back({"ase: a group's start of no bytes, unnamed", Format::Ase,
               test::aseFile(3, be16(0xC001) + be32(0) + test::aseColor(u"a", "RGB ", {0, 0, 1}) +
                                    test::aseGroupEnd()),
               rgbs({0x0000FF}), {"a"}, "", exchange::NoteGroups});
  return f;
}

TEST(ExchangeImages, ReadEveryFixture) {
  for (const Fixture& f : fixtures()) {
    const test::ReadResult r = test::readAs(f.format, f.file);
    ASSERT_TRUE(r.ok) << f.label << ": problem " << static_cast<int>(r.report.problem);
    EXPECT_EQ(test::colorsOf(*r.palette), f.colors) << f.label;
    EXPECT_EQ(r.palette->total, f.colors.size()) << f.label;
    if (!f.names.empty()) {
      EXPECT_EQ(test::namesOf(*r.palette), f.names) << f.label;
    }
    EXPECT_EQ(std::string(r.palette->title), f.title) << f.label;
    EXPECT_EQ(r.palette->notes, f.notes) << f.label;
  }
}

// Where each format keeps names and a title.
bool holdsNames(Format f) { return f == Format::Gimp || f == Format::Aco || f == Format::Ase; }
bool holdsTitle(Format f) { return f == Format::Gimp || f == Format::Png; }

TEST(ExchangeImages, EveryFixtureGoesToEveryFormatAndBack) {
  const Format targets[] = {Format::Jasc, Format::Gimp,     Format::Riff, Format::Act,
                            Format::Aco,  Format::PaintNet, Format::Hex,  Format::Png,
                            Format::Gif,  Format::Ase};
  for (const Fixture& f : fixtures()) {
    const test::ReadResult first = test::readAs(f.format, f.file);
    ASSERT_TRUE(first.ok) << f.label;
    for (const Format to : targets) {
      const std::string label = std::string(f.label) + " to " + std::string(exchange::keyword(to));
      const test::ReadResult back = test::readAs(to, test::writeAs(to, *first.palette));
      ASSERT_TRUE(back.ok) << label << ": problem " << static_cast<int>(back.report.problem);
      std::vector<Rgb> colors = test::colorsOf(*back.palette);
      // A GIF's table is a power of two, padded with black.
      if (to == Format::Gif) {
        ASSERT_GE(colors.size(), f.colors.size()) << label;
        for (std::size_t i = f.colors.size(); i < colors.size(); ++i)
          EXPECT_EQ(colors[i], Rgb{}) << label;
        colors.resize(f.colors.size());
      }
      EXPECT_EQ(colors, f.colors) << label;
      if (holdsNames(f.format) && holdsNames(to)) {
        EXPECT_EQ(test::namesOf(*back.palette), test::namesOf(*first.palette)) << label;
      }
      if (holdsTitle(f.format) && holdsTitle(to) && !f.title.empty()) {
        EXPECT_EQ(std::string(back.palette->title), f.title) << label;
      }
    }
  }
}

TEST(ExchangeImages, ImagesAreWrittenEnlargedOnRequest) {
  const auto palette = test::paletteOf(rgbs({0x010203, 0x010203, 0xFEFDFC}), {}, "T");
  for (const Format format : {Format::Png, Format::Gif}) {
    for (const unsigned scale : {1u, 2u, 8u, 32u}) {
      test::StringOut out;
      exchange::write(format, out.stream(), *palette, scale);
      const std::string file = out.str();
      // The width and height of the image itself.
      const std::uint32_t width =
          format == Format::Png ? static_cast<std::uint32_t>(static_cast<unsigned char>(file[18]) << 8 |
                                                             static_cast<unsigned char>(file[19]))
                                : static_cast<std::uint32_t>(static_cast<unsigned char>(file[6]) |
                                                             static_cast<unsigned char>(file[7]) << 8);
      EXPECT_EQ(width, 3 * scale);
      const test::ReadResult back = test::readAs(format, file);
      ASSERT_TRUE(back.ok) << scale;
      ASSERT_GE(back.palette->count, 3) << scale;
      const std::vector<Rgb> colors(back.palette->colors, back.palette->colors + 3);
      EXPECT_EQ(colors, rgbs({0x010203, 0x010203, 0xFEFDFC})) << scale;
    }
  }
}

TEST(ExchangeImages, AseChannelsAreTheNearestFloats) {
  std::vector<Rgb> colors;
  for (int i = 0; i < 256; ++i) {
    const auto c = static_cast<std::uint8_t>(i);
    colors.push_back({c, static_cast<std::uint8_t>(255 - i), c});
  }
  const std::string file = test::writeAs(Format::Ase, *test::paletteOf(colors));
  // Each entry: type, length, an empty name (its length and 0), "RGB ", three
  // floats, the kind.
  for (int i = 0; i < 256; ++i) {
    const std::size_t at = 12 + static_cast<std::size_t>(i) * 28 + 6 + 4 + 4;
    std::uint32_t bits = 0;
    for (int k = 0; k < 4; ++k) bits = bits << 8 | static_cast<unsigned char>(file[at + k]);
    EXPECT_EQ(bits, std::bit_cast<std::uint32_t>(static_cast<float>(i) / 255.0f)) << i;
  }
  const test::ReadResult back = test::readAs(Format::Ase, file);
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(test::colorsOf(*back.palette), colors);
}

struct Refused {
  const char* label;
  Format format;
  std::string file;
  Problem problem;
};

std::vector<Refused> refused() {
  const std::string header = pngHeader(2, 1, 8, 2);
  const std::string row = bytes({0, 1, 2, 3, 4, 5, 6});
  std::string badCrc = pngFile({header, pngChunk("IDAT", zlibOf(row))});
  badCrc[8 + 21] ^= 1;
  std::string badAdler = zlibOf(row);
  badAdler.back() ^= 1;
  std::string picture;  // a 16 x 16 image where colours come again
  for (int y = 0; y < 16; ++y) {
    picture += '\0';
    for (int x = 0; x < 16; ++x) picture += bytes({x * 16, y % 8 * 16, 0});
  }
  std::string gradient;  // 200 x 200, each pixel its own
  for (int y = 0; y < 200; ++y) {
    gradient += '\0';
    for (int x = 0; x < 200; ++x) gradient += bytes({x, y, 0});
  }
  const std::string red = test::aseColor(u"r", "RGB ", {1, 0, 0});
  std::string overrun = red;
  overrun[5] = 100;  // the block's length past the file
  std::string longName = test::aseColor(u"r", "RGB ", {1, 0, 0});
  longName[7] = 90;  // the name's length past the block
  return {
      {"PNG: a signature of another file", Format::Png, "\x89PNG\r\n\x1A\r" + header, Problem::BadSignature},
      {"PNG: IHDR of a lying length", Format::Png,
       pngFile({pngChunk("IHDR", std::string(12, '\1'))}), Problem::PngHeader},
      {"PNG: a chunk longer than the file", Format::Png,
       std::string("\x89PNG\r\n\x1A\n") + header + be32(0x7FFFFFF0) + "tEXt" + "Title",
       Problem::EndsEarly},
      {"PNG: a CRC that does not match", Format::Png, badCrc, Problem::ChunkCrc},
      {"PNG: PLTE of 10 bytes", Format::Png,
       pngFile({pngHeader(1, 1, 8, 3), pngChunk("PLTE", std::string(10, '\1'))}), Problem::PngPalette},
      {"PNG: PLTE of 5 entries for 2 bits", Format::Png,
       pngFile({pngHeader(1, 1, 2, 3), pngChunk("PLTE", std::string(15, '\1'))}), Problem::PngPalette},
      {"PNG: tRNS longer than PLTE", Format::Png,
       pngFile({pngHeader(1, 1, 8, 3), pngChunk("PLTE", std::string(3, '\1')),
                pngChunk("tRNS", std::string(2, '\0'))}),
       Problem::PngPalette},
      {"PNG: indexed without PLTE", Format::Png,
       pngFile({pngHeader(1, 1, 8, 3), pngChunk("IDAT", zlibOf(bytes({0, 0})))}), Problem::PngNoPalette},
      {"PNG: a bomb of 2^30 x 2^30 pixels", Format::Png,
       pngFile({pngHeader(1u << 30, 1u << 30, 8, 2), pngChunk("IDAT", zlibOf(std::string(64, '\0')))}),
       Problem::PngTooLarge},
      {"PNG: a bomb of 20000 x 20000 pixels", Format::Png,
       pngFile({pngHeader(20000, 20000, 8, 6), pngChunk("IDAT", zlibOf(std::string(64, '\0')))}),
       Problem::PngTooLarge},
      {"PNG: a picture whose colours come again", Format::Png,
       pngFile({pngHeader(16, 16, 8, 2), pngChunk("IDAT", zlibOf(picture))}), Problem::PngPicture},
      {"PNG: a picture of 40000 colours", Format::Png,
       pngFile({pngHeader(200, 200, 8, 2), pngChunk("IDAT", zlibOf(gradient))}), Problem::PngPicture},
      {"PNG: fewer rows than the header's", Format::Png,
       pngFile({pngHeader(2, 2, 8, 2), pngChunk("IDAT", zlibOf(row))}), Problem::PngDataSize},
      {"PNG: more rows than the header's", Format::Png,
       pngFile({header, pngChunk("IDAT", zlibOf(row + row))}), Problem::PngDataSize},
      {"PNG: an Adler-32 that does not match", Format::Png,
       pngFile({header, pngChunk("IDAT", badAdler)}), Problem::PngAdler},
      {"PNG: not zlib data", Format::Png, pngFile({header, pngChunk("IDAT", "\x78\x02" + row)}),
       Problem::PngData},
      {"PNG: a block type 3", Format::Png, pngFile({header, pngChunk("IDAT", bytes({0x78, 1, 7, 0}))}),
       Problem::PngData},
      {"PNG: a filter type 5", Format::Png,
       pngFile({header, pngChunk("IDAT", zlibOf(bytes({5, 1, 2, 3, 4, 5, 6})))}), Problem::PngData},
      {"PNG: the data ends inside its stream", Format::Png,
       pngFile({header, pngChunk("IDAT", zlibOf(row).substr(0, 5))}), Problem::PngData},
      {"PNG: interlaced RGB", Format::Png,
       pngFile({pngHeader(2, 1, 8, 2, 1), pngChunk("IDAT", zlibOf(row))}), Problem::PngInterlaced},
      {"PNG: a critical chunk not known", Format::Png,
       pngFile({header, pngChunk("ABCD", ""), pngChunk("IDAT", zlibOf(row))}), Problem::PngChunk},
      {"PNG: truecolour without IDAT", Format::Png, pngFile({header}), Problem::PngNoPixels},
      {"PNG: colour type 5", Format::Png, pngFile({pngHeader(1, 1, 8, 5)}), Problem::PngHeader},
      {"GIF: no table at all", Format::Gif,
       "GIF89a" + bytes({1, 0, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B}),
       Problem::GifNoTable},
      {"GIF: a table shorter than its flags say", Format::Gif,
       "GIF89a" + bytes({1, 0, 1, 0, 0x87, 0, 0, 1, 2, 3}), Problem::EndsEarly},
      {"GIF: a byte that begins no block", Format::Gif, "GIF89a" + bytes({1, 0, 1, 0, 0, 0, 0, 0x99}),
       Problem::GifBlock},
      {"GIF: a sub-block past the end", Format::Gif,
       "GIF89a" + bytes({1, 0, 1, 0, 0, 0, 0, 0x21, 0xF9, 200, 1, 2}), Problem::EndsEarly},
      {"GIF: a signature of another version", Format::Gif, "GIF88a" + bytes({1, 0, 1, 0, 0x80, 0, 0}),
       Problem::BadSignature},
      {"ase: a block longer than the file", Format::Ase, test::aseFile(1, overrun), Problem::AseBlock},
      {"ase: a name longer than its block", Format::Ase, test::aseFile(1, longName), Problem::AseBlock},
      {"ase: more blocks said than held", Format::Ase, test::aseFile(5, red), Problem::CountDisagrees},
      {"ase: more blocks held than said", Format::Ase, test::aseFile(1, red + red), Problem::AcoTrailing},
      {"ase: a Lab colour", Format::Ase, test::aseFile(1, test::aseColor(u"l", "LAB ", {50, 0, 0})),
       Problem::AseColorSpace},
      {"ase: a NaN channel", Format::Ase,
       test::aseFile(1, test::aseColor(u"n", "RGB ", {std::bit_cast<float>(0x7FC00000u), 0, 0})),
       Problem::AseBadNumber},
      {"ase: version 2", Format::Ase, "ASEF" + be16(2) + be16(0) + be32(0), Problem::BadVersion},
      {"ase: a group and no colour", Format::Ase,
       test::aseFile(2, test::aseGroup(u"g") + test::aseGroupEnd()), Problem::NoColors},
      {"ase: a block of an unknown type", Format::Ase, test::aseFile(1, be16(7) + be32(0)),
       Problem::AseBlock},
  };
}

TEST(ExchangeImages, RefuseEveryHostileFileWithItsReport) {
  for (const Refused& r : refused()) {
    const test::ReadResult result = test::readAs(r.format, r.file);
    EXPECT_FALSE(result.ok) << r.label;
    EXPECT_EQ(result.report.problem, r.problem)
        << r.label << ": problem " << static_cast<int>(result.report.problem);
  }
}

TEST(ExchangeImages, RefuseEveryTruncatedPngAndAse) {
  for (const Fixture& f : fixtures()) {
    if (f.format == Format::Gif) continue;  // a GIF is read up to its table only
    for (std::size_t n = 0; n < f.file.size(); ++n) {
      EXPECT_FALSE(test::readAs(f.format, f.file.substr(0, n)).ok) << f.label << " cut at " << n;
    }
  }
}

TEST(ExchangeImages, ReportsNameWhatIsRefused) {
  struct Case {
    exchange::Report report;
    const char* printed;
  } cases[] = {
      {{Problem::AseColorSpace, 0, 0x4C414220, 3}, "f: colour 3 is in Lab, which is not converted.\n"},
      {{Problem::AseColorSpace, 0, 0x48535620, 0},
       "f: colour 0 is in colour model \"HSV\", not RGB, CMYK or Gray.\n"},
      {{Problem::PngTooLarge, 0, 20000, 20000},
       "f: 20000 x 20000 pixels, larger than a palette image is.\n"},
      {{Problem::GifNoTable}, "f: a GIF without a colour table.\n"},
  };
  for (const Case& c : cases) {
    test::ConsoleText console;
    exchange::printReport(console.console(), "f", c.report);
    EXPECT_EQ(console.str(), c.printed);
  }
}

}  // namespace
}  // namespace zova
