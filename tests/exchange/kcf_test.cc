#include "exchange/kcf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console_text.h"
#include "exchange_support.h"
#include "kcf_bytes.h"
#include "memory_streams.h"
#include "palette/reader.h"
#include "palette/writer.h"

namespace zova {
namespace {

using exchange::Format;

std::unique_ptr<PaletteStore> readKcf(const std::string& bytes) {
  auto store = std::make_unique<PaletteStore>();
  clearStore(*store);
  test::StringIn in(bytes);
  test::ConsoleText console;
  readPalette(in.stream(), *store, console.console());
  return store;
}

std::string writeKcf(const PaletteStore& store) {
  test::StringOut out;
  writePalette(out.stream(), store);
  return out.str();
}

const Format formats[] = {Format::Jasc, Format::Gimp,     Format::Riff, Format::Act,
                          Format::Aco,  Format::PaintNet, Format::Hex};

// KCF -> format -> KCF gives the same file: every colour of a 24-bit group
// of 256, and of a 12-bit group of 16.
TEST(ExchangeKcf, RoundTripsKeepEveryColour) {
  struct Case {
    const char* label;
    std::string kcf;
  } cases[] = {{"24-bit, 256 colours", test::kcfFile(24, 256, 1, 3)},
               {"12-bit, 16 colours", test::kcfFile(12, 16, 1, 5)}};
  for (const Case& c : cases) {
    const auto store = readKcf(c.kcf);
    auto palette = std::make_unique<exchange::Palette>();
    exchange::fromStore(*store, 0, "body", *palette);
    for (Format f : formats) {
      const test::ReadResult back = test::readAs(f, test::writeAs(f, *palette));
      ASSERT_TRUE(back.ok) << c.label << ", " << exchange::keyword(f);
      auto again = std::make_unique<PaletteStore>();
      clearStore(*again);
      again->header.bitsPerColor = store->header.bitsPerColor;
      ASSERT_TRUE(exchange::addGroup(*again, *back.palette));
      EXPECT_EQ(writeKcf(*again), c.kcf) << c.label << ", " << exchange::keyword(f);
    }
  }
}

TEST(ExchangeKcf, PalettesBecomeGroupsInTheirOrderPaddedWithBlack) {
  const auto first = test::paletteOf({{0x12, 0x34, 0x56}});
  const auto second = test::paletteOf({{1, 2, 3}, {4, 5, 6}});
  auto store = std::make_unique<PaletteStore>();
  clearStore(*store);
  store->header.bitsPerColor = 24;
  ASSERT_TRUE(exchange::addGroup(*store, *first));
  ASSERT_TRUE(exchange::addGroup(*store, *second));
  EXPECT_EQ(writeKcf(*store), test::kcfHeader(24, 2, 2) + "\x12\x34\x56" + std::string(3, '\0') +
                                  "\x01\x02\x03\x04\x05\x06");
  // A store's 32 rows, and no more.
  for (int g = 2; g < MaxGroups; ++g) EXPECT_TRUE(exchange::addGroup(*store, *first)) << g;
  EXPECT_FALSE(exchange::addGroup(*store, *first));
  EXPECT_EQ(store->header.groupCount, MaxGroups);
}

TEST(ExchangeKcf, TwelveBitsKeepTheHighFourBitsAsZovaWrites) {
  const auto palette = test::paletteOf({{0x1F, 0x80, 0xFF}, {0xEF, 0x0F, 0x10}});
  auto store = std::make_unique<PaletteStore>();
  clearStore(*store);
  store->header.bitsPerColor = 12;
  ASSERT_TRUE(exchange::addGroup(*store, *palette));
  EXPECT_EQ(writeKcf(*store),
            test::kcfHeader(12, 2, 1) + test::record12(1, 8, 15) + test::record12(14, 0, 1));
}

TEST(ExchangeKcf, AGroupComesOutWithItsColoursTitledIn16Columns) {
  const auto store =
      readKcf(test::kcfHeader(24, 2, 2) + "\x01\x02\x03\x04\x05\x06" + "\x07\x08\x09\x0A\x0B\x0C");
  auto palette = std::make_unique<exchange::Palette>();
  exchange::fromStore(*store, 1, "face", *palette);
  EXPECT_EQ(test::colorsOf(*palette), (std::vector<Rgb>{{7, 8, 9}, {10, 11, 12}}));
  EXPECT_EQ(std::string(palette->title), "face");
  EXPECT_EQ(palette->columns, 16);
}

}  // namespace
}  // namespace zova
