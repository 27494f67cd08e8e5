#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "exchange_support.h"

namespace zova {
namespace {

using exchange::Format;

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

std::string actBytes() {
  std::string s = bytes({255, 0, 0, 0, 128, 255, 1, 2, 3});
  s.resize(768, '\0');
  return s + bytes({0, 3, 0, 0});  // 3 colours, colour 0 transparent
}

std::string acoBytes() {
  const std::string colors[] = {bytes({0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}),
                                bytes({0, 0, 0, 0, 0x80, 0x80, 0xFF, 0xFF, 0, 0}),
                                bytes({0, 0, 1, 1, 2, 2, 3, 3, 0, 0})};
  return bytes({0, 1, 0, 3}) + colors[0] + colors[1] + colors[2] + bytes({0, 2, 0, 3}) + colors[0] +
         bytes({0, 0, 0, 4, 0, 'R', 0, 'e', 0, 'd', 0, 0}) + colors[1] + bytes({0, 0, 0, 1, 0, 0}) +
         colors[2] + bytes({0, 0, 0, 1, 0, 0});
}

// Three colours, the first named, in a palette with a title and columns.
struct Written {
  Format format;
  std::string file;
};

const Written written[] = {
    {Format::Jasc, "JASC-PAL\r\n0100\r\n3\r\n255 0 0\r\n0 128 255\r\n1 2 3\r\n"},
    {Format::Gimp,
     "GIMP Palette\nName: Skin\nColumns: 4\n255   0   0\tRed\n  0 128 255\n  1   2   3\n"},
    {Format::Riff, "RIFF" + bytes({28, 0, 0, 0}) + "PAL data" + bytes({16, 0, 0, 0, 0, 3, 3, 0}) +
                       bytes({255, 0, 0, 0, 0, 128, 255, 0, 1, 2, 3, 0})},
    {Format::Act, actBytes()},
    {Format::Aco, acoBytes()},
    {Format::PaintNet,
     "; Paint.NET palette: one colour a line, as AARRGGBB\r\nFFFF0000\r\nFF0080FF\r\nFF010203\r\n"},
    {Format::Hex, "ff0000\n0080ff\n010203\n"},
};

TEST(ExchangeWriters, WriteTheBytesOfEachFormat) {
  const auto palette = test::paletteOf({{255, 0, 0}, {0, 128, 255}, {1, 2, 3}}, {"Red"}, "Skin", 4);
  for (const Written& w : written) {
    EXPECT_EQ(test::writeAs(w.format, *palette), w.file) << exchange::keyword(w.format);
  }
}

TEST(ExchangeWriters, GimpLeavesOutTheFieldsItHasNot) {
  const auto palette = test::paletteOf({{7, 8, 9}});
  EXPECT_EQ(test::writeAs(Format::Gimp, *palette), "GIMP Palette\n  7   8   9\n");
}

TEST(ExchangeWriters, AcoWritesNamesAsUtf16) {
  // e acute, a character beyond the first plane, and a broken sequence.
  const auto palette = test::paletteOf({{0, 0, 0}}, {"\xC3\xA9\xF0\x9F\x98\x80\xC3"});
  const std::string file = test::writeAs(Format::Aco, *palette);
  EXPECT_EQ(file.substr(4 + 10 + 4 + 10),
            bytes({0, 0, 0, 5, 0x00, 0xE9, 0xD8, 0x3D, 0xDE, 0x00, 0xFF, 0xFD, 0, 0}));
  const test::ReadResult back = test::readAs(Format::Aco, file);
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(std::string(back.palette->names[0]), "\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

// Bytes that are not UTF-8, given to the writer as they are: a lone
// continuation byte and a byte that never begins a character.
TEST(ExchangeWriters, AcoWritesUFFFDForABadLeadByte) {
  auto palette = test::paletteOf({{0, 0, 0}});
  palette->names.set(0, "\x80z\xFF", 3);
  EXPECT_EQ(test::writeAs(Format::Aco, *palette).substr(4 + 10 + 4 + 10),
            bytes({0, 0, 0, 4, 0xFF, 0xFD, 0, 'z', 0xFF, 0xFD, 0, 0}));
}

// What a writer writes, its reader reads back: colours, and names and title
// where the format has them.
TEST(ExchangeWriters, ReadersReadBackWhatTheWritersWrite) {
  std::vector<Rgb> colors;
  std::vector<std::string> names;
  for (int i = 0; i < 256; ++i) {
    colors.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7),
                      static_cast<std::uint8_t>(255 - i)});
    names.push_back(i % 3 == 0 ? "" : "colour " + std::to_string(i));
  }
  const auto palette = test::paletteOf(colors, names, "All", 16);
  for (const Written& w : written) {
    const test::ReadResult back = test::readAs(w.format, test::writeAs(w.format, *palette));
    ASSERT_TRUE(back.ok) << exchange::keyword(w.format);
    EXPECT_EQ(test::colorsOf(*back.palette), colors) << exchange::keyword(w.format);
    if (w.format == Format::Gimp || w.format == Format::Aco) {
      EXPECT_EQ(test::namesOf(*back.palette), names) << exchange::keyword(w.format);
    }
  }
}

}  // namespace
}  // namespace zova
