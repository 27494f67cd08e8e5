#include "palette/reader.h"

#include <gtest/gtest.h>

#include <memory>

#include "console_text.h"
#include "kcf_bytes.h"
#include "memory_streams.h"
#include "messages/error.h"

namespace zova {
namespace {

using test::ConsoleText;
using test::consoleText;
using test::kcfFile;
using test::kcfHeader;
using test::patternRecords;
using test::record12;
using test::StringIn;

std::string info(unsigned groups, unsigned colors, unsigned bits) {
  return consoleText(test::summaryText(groups, colors, bits));
}

class ReaderTest : public ::testing::Test {
 protected:
  ReaderTest() : store_(std::make_unique<PaletteStore>()) { clearStore(*store_); }

  // Reads `bytes` as one file; returns what it printed.
  std::string read(const std::string& bytes) {
    StringIn in(bytes);
    ConsoleText console;
    readPalette(in.stream(), *store_, console.console());
    return console.str();
  }

  // Reads `bytes`, expecting the kind `type`, nothing printed and the store
  // exactly as it was.
  void expectRejected(const std::string& bytes, int type, const std::string& label) {
    const auto before = std::make_unique<PaletteStore>(*store_);
    StringIn in(bytes);
    ConsoleText console;
    try {
      readPalette(in.stream(), *store_, console.console());
      ADD_FAILURE() << label << ": accepted";
    } catch (const XERR& e) {
      EXPECT_EQ(e.type, type) << label;
      EXPECT_EQ(e.num, 0) << label;
    }
    EXPECT_EQ(console.str(), "") << label;
    EXPECT_TRUE(*store_ == *before) << label << ": store changed";
  }

  PaletteStore& store() { return *store_; }

 private:
  std::unique_ptr<PaletteStore> store_;
};

TEST_F(ReaderTest, ExpandsTwelveBitRecords) {
  EXPECT_EQ(read(kcfHeader(12, 2, 1) + "\xF5\xA3" + record12(0, 15, 1)), info(1, 2, 12));
  EXPECT_EQ(store().colorTable[0][0], (Rgb{255, 51, 85}));
  EXPECT_EQ(store().colorTable[0][1], (Rgb{0, 255, 17}));
}

TEST_F(ReaderTest, TakesTwentyFourBitRecordsAsTheyAre) {
  read(kcfHeader(24, 1, 1) + "\x12\x34\x56");
  EXPECT_EQ(store().colorTable[0][0], (Rgb{0x12, 0x34, 0x56}));
}

TEST_F(ReaderTest, ReadColorUsesTheStoreDepthForZeroAndRejectsOthers) {
  store().header.bitsPerColor = 24;
  StringIn in("\x01\x02\x03");
  readColor(store(), in.stream(), 3, 7, 0);
  EXPECT_EQ(store().colorTable[3][7], (Rgb{1, 2, 3}));
  for (unsigned depth : {8u, 16u, 32u}) {
    StringIn again("\x01\x02\x03\x04");
    EXPECT_THROW(readColor(store(), again.stream(), 0, 0, depth), XERR) << depth;
  }
}

TEST_F(ReaderTest, AppendsGroupsAfterThoseMerged) {
  read(kcfFile(12, 16, 2, 1));
  read(kcfFile(12, 16, 3, 2));
  EXPECT_EQ(store().header.groupCount, 5);
  // The second file's group 0 lands in row 2.
  StringIn again(kcfFile(12, 16, 3, 2));
  auto fresh = std::make_unique<PaletteStore>();
  clearStore(*fresh);
  ConsoleText ignored;
  readPalette(again.stream(), *fresh, ignored.console());
  for (int c = 0; c < 16; ++c) EXPECT_EQ(store().colorTable[2][c], fresh->colorTable[0][c]) << c;
}

TEST_F(ReaderTest, SkipCountDropsTheFirstGroupsOfTheFile) {
  store().skipCount = 2;
  const std::string file = kcfFile(24, 4, 5, 3);
  EXPECT_EQ(read(file), info(5, 4, 24));
  EXPECT_EQ(store().header.groupCount, 3);
  for (int row = 0; row < 3; ++row) {
    for (int c = 0; c < 4; ++c) {
      const std::size_t at = 32 + (std::size_t(row + 2) * 4 + c) * 3;
      const Rgb expected{static_cast<std::uint8_t>(file[at]),
                         static_cast<std::uint8_t>(file[at + 1]),
                         static_cast<std::uint8_t>(file[at + 2])};
      EXPECT_EQ(store().colorTable[row][c], expected) << row << "," << c;
    }
  }
  EXPECT_EQ(store().colorTable[3][0], Rgb{});
}

TEST_F(ReaderTest, AFileWithinTheSkipCountStillMergesItsHeader) {
  store().skipCount = 5;
  EXPECT_EQ(read(kcfFile(24, 200, 3)), info(3, 200, 24));
  EXPECT_EQ(store().header.groupCount, 0);
  EXPECT_EQ(store().header.bitsPerColor, 24);
  EXPECT_EQ(store().header.colorCount, 200);
  EXPECT_EQ(store().colorTable[0][0], Rgb{});
}

TEST_F(ReaderTest, CapacityIsThirtyTwoGroupsAfterTheSkip) {
  read(kcfFile(12, 1, 30));
  expectRejected(kcfFile(12, 1, 3), ErrorTooManyGroups, "30 + 3");
  store().skipCount = 1;
  read(kcfFile(12, 1, 3));
  EXPECT_EQ(store().header.groupCount, 32);
  expectRejected(kcfFile(12, 1, 2), ErrorTooManyGroups, "32 + 2 - 1");
  read(kcfFile(12, 1, 1));  // wholly dropped: passes
  EXPECT_EQ(store().header.groupCount, 32);
}

TEST_F(ReaderTest, LegacyFilesAreTenGroupsOfSixteenTwelveBitColours) {
  store().skipCount = 0;
  std::string legacy = patternRecords(12, 16, 10, 4);
  legacy[0] = 'k';  // not "KiSS"
  EXPECT_EQ(read(legacy + "trailing"), consoleText("旧フォーマットです。\n") + info(10, 16, 12));
  EXPECT_EQ(store().header.groupCount, 10);
  EXPECT_EQ(store().header.colorCount, 16);
  EXPECT_EQ(store().header.bitsPerColor, 12);
  EXPECT_EQ(store().header.mark, 0x10);
  EXPECT_TRUE(store().header.hasMagic());
  // The last record of the file is the last colour of group 9.
  const auto last = static_cast<unsigned char>(legacy[318]);
  EXPECT_EQ(store().colorTable[9][15].r, (last >> 4) * 17);
  EXPECT_EQ(store().colorTable[9][15].b, (last & 15) * 17);
  // A second legacy file goes through the capacity test.
  read(legacy);
  read(legacy);
  expectRejected(legacy, ErrorTooManyGroups, "legacy past 32");
}

TEST_F(ReaderTest, BadHeadersAreRejectedInOrder) {
  const auto with = [](std::string h, std::size_t at, unsigned char v) {
    h[at] = static_cast<char>(v);
    return h;
  };
  const std::string good = kcfHeader(12, 16, 1);
  const struct {
    std::string file;
    int type;
    const char* label;
  } cases[] = {
      {with(good, 4, 0x00), ErrorBadFile, "mark 0x00"},
      {with(good, 4, 0x20), ErrorBadFile, "mark 0x20"},
      {with(good, 5, 0), ErrorBadFile, "depth 0"},
      {with(good, 5, 8), ErrorBadFile, "depth 8"},
      {with(good, 5, 16), ErrorBadFile, "depth 16"},
      {with(good, 5, 32), ErrorBadFile, "depth 32"},
      {kcfHeader(12, 257, 1), ErrorBadFile, "257 colours"},
      {kcfHeader(12, 65535, 1), ErrorBadFile, "65535 colours"},
      {kcfHeader(12, 16, 33), ErrorTooManyGroups, "33 groups"},
      {kcfHeader(12, 16, 65535), ErrorTooManyGroups, "65535 groups"},
      // The mark and depth come before the capacity, the capacity before the colours.
      {with(kcfHeader(12, 16, 40), 4, 0), ErrorBadFile, "mark before capacity"},
      {kcfHeader(12, 300, 40), ErrorTooManyGroups, "capacity before colours"},
      // Short files: the header, then the records.
      {"KiSS\x10\x0c", ErrorRead, "header cut short"},
      {kcfHeader(12, 16, 1) + std::string(31, 'x'), ErrorRead, "records one byte short"},
      {"", ErrorRead, "empty: legacy, no records"},
      {"KiS", ErrorRead, "three bytes: legacy"},
      {std::string(319, '\0'), ErrorRead, "legacy 319 bytes"},
  };
  for (const auto& c : cases) expectRejected(c.file, c.type, c.label);
}

TEST_F(ReaderTest, EveryShorterFileIsRejectedAndLeavesTheStore) {
  read(kcfFile(24, 3, 2, 9));  // a store that already holds something
  store().skipCount = 1;
  for (const std::string& file :
       {kcfFile(24, 5, 3), kcfFile(12, 256, 2), patternRecords(12, 16, 10)}) {
    for (std::size_t n = 0; n < file.size(); ++n) {
      expectRejected(file.substr(0, n), ErrorRead, "length " + std::to_string(n));
    }
  }
}

TEST_F(ReaderTest, AFailingDeviceIsAReadErrorAndLeavesTheStore) {
  read(kcfFile(12, 16, 1));
  const auto before = std::make_unique<PaletteStore>(store());
  for (const std::string& file : {kcfFile(24, 16, 2), patternRecords(12, 16, 10)}) {
    for (const std::size_t good :
         {std::size_t{0}, std::size_t{10}, std::size_t{32}, std::size_t{100}, file.size() - 1}) {
      StringIn in(file, good);
      ConsoleText console;
      try {
        readPalette(in.stream(), store(), console.console());
        ADD_FAILURE() << good << ": accepted";
      } catch (const XERR& e) {
        EXPECT_EQ(e.type, ErrorRead) << good;
      }
      EXPECT_EQ(console.str(), "") << good;
      EXPECT_TRUE(store() == *before) << good;
    }
  }
}

TEST_F(ReaderTest, ALegacyFileInSmallPiecesIsReadWhole) {
  // The source hands out 7 bytes a read: the header's bytes are records.
  const std::string legacy = patternRecords(12, 16, 10, 4);
  EXPECT_EQ(read(legacy), consoleText("旧フォーマットです。\n") + info(10, 16, 12));
  StringIn whole(kcfHeader(12, 16, 10) + legacy);
  auto reference = std::make_unique<PaletteStore>();
  clearStore(*reference);
  ConsoleText ignored;
  readPalette(whole.stream(), *reference, ignored.console());
  EXPECT_TRUE(store() == *reference);
}

TEST_F(ReaderTest, ColourCountLimitIsInclusive) {
  EXPECT_EQ(read(kcfFile(24, 256, 1)), info(1, 256, 24));
}

TEST_F(ReaderTest, EmptyCountsAreAccepted) {
  EXPECT_EQ(read(kcfHeader(24, 0, 5)), info(5, 0, 24));
  EXPECT_EQ(read(kcfHeader(12, 16, 0)), info(0, 16, 12));
  EXPECT_EQ(store().header.groupCount, 5);
}

TEST_F(ReaderTest, MergesDepthColoursMarksAndReservedBits) {
  read(kcfFile(12, 16, 1, 1));
  std::string second = kcfFile(24, 256, 1, 2);
  second[6] = 0x01;     // reserved1
  second[31] = '\x80';  // reserved4[3], top bit
  EXPECT_EQ(read(second),
            consoleText("予約領域が０ではありません。未知のフォーマットであるかもしれませんが、"
                        "処理を続行します。\n") +
                info(1, 256, 24));
  std::string third = kcfFile(12, 16, 1, 3);
  third[12] = 0x02;  // reserved2
  third[15] = 0x03;  // reserved3, high byte
  read(third);
  const KcfHeader& h = store().header;
  EXPECT_EQ(h.groupCount, 3);
  EXPECT_EQ(h.bitsPerColor, 24);  // never falls
  EXPECT_EQ(h.colorCount, 256);
  EXPECT_EQ(h.reserved1, 0x0001);
  EXPECT_EQ(h.reserved2, 0x0002);
  EXPECT_EQ(h.reserved3, 0x0300);
  EXPECT_EQ(h.reserved4[3], 0x80000000u);
  EXPECT_EQ(store().colorTable[0][16], Rgb{});  // a 16-colour group's slots 16..255 stay zero
  EXPECT_EQ(store().colorTable[0][255], Rgb{});
}

TEST_F(ReaderTest, StopsAtTheLastRecord) {
  StringIn in(kcfFile(12, 4, 1) + "TAIL");
  ConsoleText console;
  readPalette(in.stream(), store(), console.console());
  unsigned char rest[8] = {};
  EXPECT_EQ(in.stream().read(rest, sizeof rest), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rest), 4), "TAIL");
}

}  // namespace
}  // namespace zova
