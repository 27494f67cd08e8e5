#include "palette/writer.h"

#include <gtest/gtest.h>

#include <memory>

#include "console_text.h"
#include "kcf_bytes.h"
#include "memory_streams.h"
#include "messages/error.h"
#include "palette/output.h"
#include "palette/reader.h"

namespace zova {
namespace {

using test::ConsoleText;
using test::consoleText;
using test::kcfFile;
using test::kcfHeader;
using test::StringIn;
using test::StringOut;
using namespace std::string_literals;

std::unique_ptr<PaletteStore> storeOf(const std::string& file, std::uint16_t skip = 0) {
  auto store = std::make_unique<PaletteStore>();
  clearStore(*store);
  store->skipCount = skip;
  StringIn in(file);
  ConsoleText console;
  readPalette(in.stream(), *store, console.console());
  return store;
}

std::string written(const PaletteStore& store) {
  StringOut out;
  writePalette(out.stream(), store);
  return out.str();
}

std::string forced(PaletteStore& store, Overrides overrides) {
  ConsoleText console;
  prepareOutput("x", overrides, store, console.console());
  return written(store);
}

TEST(Writer, TwelveBitRecordsRoundTripWithTheUnusedNibbleCleared) {
  std::string file = kcfHeader(12, 3, 2) + "\xF5\xA3\x00\x0F\x12\xF4\x9C\x70\x01\xE2\xAB\xCD"s;
  std::string expected = file;
  for (std::size_t at = 33; at < file.size(); at += 2)
    expected[at] = static_cast<char>(file[at] & 0x0F);
  EXPECT_EQ(written(*storeOf(file)), expected);
}

TEST(Writer, TwentyFourBitRecordsRoundTrip) {
  const std::string file = kcfFile(24, 256, 3, 5);
  EXPECT_EQ(written(*storeOf(file)), file);
}

TEST(Writer, DepthOverrideConvertsRecords) {
  auto deep = storeOf(kcfHeader(24, 1, 1) + "\xF0\x80\x0F");
  EXPECT_EQ(forced(*deep, {12, 0, 0}), kcfHeader(12, 1, 1) + "\xF0\x08");

  auto shallow = storeOf(kcfHeader(12, 2, 1) + "\xF5\x0A\x0F\x00"s);
  EXPECT_EQ(forced(*shallow, {24, 0, 0}), kcfHeader(24, 2, 1) + "\xFF\xAA\x55\x00\x00\xFF"s);
}

TEST(Writer, CountOverridesCutOrPadWithBlack) {
  const std::string file = kcfFile(12, 16, 5, 7);
  auto cut = storeOf(file);
  EXPECT_EQ(forced(*cut, {0, 3, 0}), kcfHeader(12, 16, 3) + file.substr(32, 3 * 16 * 2));

  auto padded = storeOf(kcfFile(12, 16, 1, 7));
  const std::string out = forced(*padded, {0, 0, 20});
  EXPECT_EQ(out, kcfHeader(12, 20, 1) + kcfFile(12, 16, 1, 7).substr(32) + std::string(8, '\0'));
}

TEST(Writer, EmptyStoreWritesAZeroHeaderOnly) {
  auto store = std::make_unique<PaletteStore>();
  clearStore(*store);
  EXPECT_EQ(written(*store), std::string(32, '\0'));
}

TEST(Writer, NoDepthRaisesAfterTheHeaderWhenARecordIsDue) {
  auto store = std::make_unique<PaletteStore>();
  clearStore(*store);
  ConsoleText console;
  prepareOutput("x", {0, 2, 4}, *store, console.console());
  StringOut out;
  try {
    writePalette(out.stream(), *store);
    ADD_FAILURE() << "no error";
  } catch (const XERR& e) {
    EXPECT_EQ(e.type, ErrorBadFile);
  }
  std::string header(32, '\0');
  header[8] = 4;
  header[10] = 2;
  EXPECT_EQ(out.str(), header);
}

TEST(Writer, StopsAtTheFirstFailedWrite) {
  auto store = storeOf(kcfFile(24, 16, 2));
  for (std::size_t room : {0u, 31u, 32u, 33u, 100u}) {
    StringOut out(room);
    writePalette(out.stream(), *store);
    EXPECT_FALSE(out.stream().flush()) << room;
    EXPECT_EQ(out.stream().error(), 28) << room;
    EXPECT_EQ(out.str(), kcfFile(24, 16, 2).substr(0, room)) << room;
  }
}

TEST(OutputPhase, PrintsTheSkipLineOnlyWithASkipCountThenTheOutputAndSummary) {
  auto store = storeOf(kcfFile(12, 16, 5), 2);
  ConsoleText console;
  prepareOutput("all.kcf", {24, 0, 256}, *store, console.console());
  EXPECT_EQ(console.str(),
            consoleText("各ファイルの2組みのパレットをスキップして処理します。\n"
                        "all.kcfに出力中...\n"
                        "パレット組数 = 3  色数 = 256  １色あたりのビット数 = 24\n"));
  store->skipCount = 0;
  ConsoleText again;
  prepareOutput("", {}, *store, again.console());
  EXPECT_EQ(again.str(), consoleText("に出力中...\n"
                                     "パレット組数 = 3  色数 = 256  １色あたりのビット数 = 24\n"));
}

}  // namespace
}  // namespace zova
