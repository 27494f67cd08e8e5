#include <gtest/gtest.h>

#include "harness.h"
#include "kcf_bytes.h"

namespace zova::e2e {
namespace {

using test::kcfFile;
using test::kcfHeader;
using namespace std::string_literals;

const std::string badSwitch = "オプションスイッチが不正です。\n";
const std::string openFailed = "ファイルのオープンに失敗しました。\n";

TEST(Run, NoArgumentsPrintTheUsageAndFail) {
  Sandbox box;
  const Result r = box.run({});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, console("ZOVA v1.02 for "s + (dos() ? "DOS" : win32() ? "Win32" : web() ? "Web" : "Linux") +
                           "\n"
                           "usage : ZOVA [option(s)] filename(s)\n"
                           "         /oNAME  NAME:出力ファイル名\n"
                           "         /bN        N:１色当たりのビット数（12|24)\n"
                           "         /pN        N:パレット組数（最大10）\n"
                           "         /cN        N:色数（最大256）\n"
                           "         /sN        N:スキップパレット組数\n"));
  EXPECT_EQ(r.err, "");
}

TEST(Run, MergesTwoFilesIntoOne) {
  Sandbox box;
  box.write("a.kcf", kcfFile(12, 16, 2, 1));
  box.write("b.kcf", kcfFile(12, 16, 3, 2));
  const Result r = box.run({"/oall.kcf", "a.kcf", "b.kcf"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, analysing("a.kcf") + info(2, 16, 12) + analysing("b.kcf") + info(3, 16, 12) +
                       writing("all.kcf") + info(5, 16, 12));
  EXPECT_EQ(box.read("all.kcf"), kcfHeader(12, 16, 5) + kcfFile(12, 16, 2, 1).substr(32) +
                                     kcfFile(12, 16, 3, 2).substr(32));
  EXPECT_EQ(r.err, "");
}

TEST(Run, SwitchesAreReadBeforeTheFilesWhereverTheyStand) {
  Sandbox box;
  box.write("a.kcf", kcfFile(24, 4, 5, 1));
  box.write("-x", kcfFile(24, 4, 3, 2));
  const Result r =
      box.run({"a.kcf", "/b8", "-x", "--x", "/Oout", "/p11", "/s-1", "/c257", "/p-1", "-S2"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, console("/b8 " + badSwitch + "-x " + badSwitch + "/p11 " + badSwitch + "/s-1 " +
                           badSwitch + "/c257 " + badSwitch + "/p-1 " + badSwitch) +
                       analysing("a.kcf") + info(5, 4, 24) + analysing("-x") + info(3, 4, 24) +
                       console("各ファイルの2組みのパレットをスキップして処理します。\n") +
                       writing("out") + info(4, 4, 24));
  const std::string a = kcfFile(24, 4, 5, 1), x = kcfFile(24, 4, 3, 2);
  EXPECT_EQ(box.read("out"), kcfHeader(24, 4, 4) + a.substr(32 + 2 * 12) + x.substr(32 + 2 * 12));
}

TEST(Run, OnlySwitchesPrintOnlyTheirReports) {
  Sandbox box;
  const Result r = box.run({"/p10", "/s0", "/c256", "/b24", "/", "-"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, console("/ " + badSwitch + "- " + badSwitch));
}

TEST(Run, AFileThatCannotBeOpenedIsSkipped) {
  Sandbox box;
  box.write("good.kcf", kcfFile(12, 16, 1));
  const Result r = box.run({"missing.kcf", "nomatch.*", "good.kcf", "/oout.kcf"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, analysing("missing.kcf") + console(openFailed) + skipped("missing.kcf") +
                       analysing("nomatch.*") + console(openFailed) + skipped("nomatch.*") +
                       analysing("good.kcf") + info(1, 16, 12) + writing("out.kcf") +
                       info(1, 16, 12));
  EXPECT_EQ(box.read("out.kcf"), kcfFile(12, 16, 1));
}

TEST(Run, ARejectedFileIsReportedAndLeavesTheMergeAlone) {
  Sandbox box;
  box.write("bad.kcf", kcfHeader(12, 300, 1));
  box.write("short.kcf", kcfHeader(24, 2, 1) + "\x01\x02\x03\x04\x05"s);
  box.write("good.kcf", kcfFile(24, 2, 1));
  const Result r = box.run({"bad.kcf", "short.kcf", "good.kcf", "/oout.kcf"});
  EXPECT_EQ(r.out, analysing("bad.kcf") + console("KCFファイルが不正です。\n") +
                       skipped("bad.kcf") + analysing("short.kcf") +
                       console("ファイルの読み込みに失敗しました。\n") + skipped("short.kcf") +
                       analysing("good.kcf") + info(1, 2, 24) + writing("out.kcf") +
                       info(1, 2, 24));
  EXPECT_EQ(box.read("out.kcf"), kcfFile(24, 2, 1));
}

TEST(Run, LegacyAndReservedLinesComeBeforeTheSummary) {
  Sandbox box;
  box.write("old.kcf", std::string(320, '\x11'));
  std::string odd = kcfFile(12, 16, 1);
  odd[15] = 0x21;
  odd[20] = 0x40;
  box.write("odd.kcf", odd);
  const Result r = box.run({"old.kcf", "odd.kcf", "/onew.kcf"});
  EXPECT_EQ(r.out, analysing("old.kcf") + console("旧フォーマットです。\n") + info(10, 16, 12) +
                       analysing("odd.kcf") +
                       console("予約領域が０ではありません。未知のフォーマットであるかもしれません"
                               "が、処理を続行します。\n") +
                       info(1, 16, 12) + writing("new.kcf") + info(11, 16, 12));
  const std::string out = box.read("new.kcf");
  ASSERT_EQ(out.size(), 32u + 11 * 16 * 2);
  EXPECT_EQ(out[15], 0x21);  // the reserved bits reappear
  EXPECT_EQ(out[20], 0x40);
  std::string legacyWritten;
  for (int i = 0; i < 160; ++i) legacyWritten += "\x11\x01";  // green's high nibble cleared
  EXPECT_EQ(out.substr(32, 320), legacyWritten);
}

TEST(Run, AnEmptyOutputNameFailsToOpen) {
  Sandbox box;
  const Result r = box.run({"/o"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, writing("") + info(0, 0, 0) + console(openFailed));
}

TEST(Run, NoInputGivesAZeroHeader) {
  Sandbox box;
  const Result r = box.run({"/oempty.kcf", "missing"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(box.read("empty.kcf"), std::string(32, '\0'));
}

TEST(Run, NoDepthWithCountsKeepsTheHeaderAndFails) {
  Sandbox box;
  const Result r = box.run({"/ox.kcf", "/p2", "/c4"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, writing("x.kcf") + info(2, 4, 0) + console("KCFファイルが不正です。\n"));
  EXPECT_EQ(box.read("x.kcf"),
            std::string("\0\0\0\0\0\0\0\0\x04\0\x02\0", 12) + std::string(20, '\0'));
}

// A merge of nothing (no input read, no depth forced) never takes the place
// of an existing file: a mistyped input name would cost the old palette.
TEST(Run, AnEmptyMergeNeverReplacesAFile) {
  const std::string keep = kcfFile(12, 16, 10, 7);  // 352 bytes
  const std::string badFile = "KCFファイルが不正です。\n";
  const struct {
    const char* label;
    std::vector<std::string> args;  // then /okeep.kcf
    std::string before;             // what the run prints before the output line
    int status;
    unsigned groups, colors, bits;  // of the output's summary line
    bool replaced;
  } rows[] = {
      {"a mistyped input", {"typo.kcf"},
       analysing("typo.kcf") + console(openFailed) + skipped("typo.kcf"), 1, 0, 0, 0, false},
      {"no input at all", {}, "", 1, 0, 0, 0, false},
      {"an absolute name, taken for a switch", {"/pal/a.kcf"}, "", 1, 0, 0, 0, false},
      {"counts but no depth", {"/p2", "/c4"}, "", 1, 2, 4, 0, false},
      {"a depth forced", {"/b12"}, "", 0, 0, 0, 12, true},
  };
  for (const auto& row : rows) {
    Sandbox box;
    box.write("keep.kcf", keep);
    std::vector<std::string> args = row.args;
    args.push_back("/okeep.kcf");
    const Result r = box.run(args);
    EXPECT_EQ(r.status, row.status) << row.label;
    EXPECT_EQ(r.out, row.before + writing("keep.kcf") + info(row.groups, row.colors, row.bits) +
                         (row.status == 0 ? "" : console(badFile)))
        << row.label;
    std::string depthOnly(32, '\0');
    depthOnly[5] = 12;
    EXPECT_EQ(box.read("keep.kcf"), row.replaced ? depthOnly : keep) << row.label;
  }
}

TEST(Run, OverridesForceDepthGroupsAndColours) {
  Sandbox box;
  box.write("deep.kcf", kcfHeader(24, 1, 1) + "\xF0\x80\x0F"s);
  Result r = box.run({"deep.kcf", "/b12", "/c3", "/o12.kcf"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(box.read("12.kcf"), kcfHeader(12, 3, 1) + "\xF0\x08\0\0\0\0"s);

  box.write("five.kcf", kcfFile(12, 16, 5, 3));
  r = box.run({"five.kcf", "/p3", "/b24", "/o24.kcf"});
  std::string expected = kcfHeader(24, 16, 3);
  const std::string five = kcfFile(12, 16, 5, 3);
  for (std::size_t at = 32; at < 32 + 3 * 16 * 2; at += 2) {
    const auto first = static_cast<unsigned char>(five[at]),
               second = static_cast<unsigned char>(five[at + 1]);
    expected += static_cast<char>((first >> 4) * 17);
    expected += static_cast<char>((second & 15) * 17);
    expected += static_cast<char>((first & 15) * 17);
  }
  EXPECT_EQ(box.read("24.kcf"), expected);
}

// The output switch takes the rest of its own argument only: a switch
// beside it still counts, and a name that begins with a digit is a name.
TEST(Run, TheOutputSwitchTakesItsArgumentAndNoOther) {
  const std::string deep = kcfHeader(24, 2, 1) + "\xF0\x80\x0F\x12\x34\x56"s;
  const std::string shallow = kcfHeader(12, 2, 1) + "\xF0\x08\x15\x03"s;
  const struct {
    const char* label;
    std::vector<std::string> args;
    std::string output;  // its name
    std::string bytes;
  } rows[] = {
      {"a depth switch between the file and /o",
       {"deep.kcf", "/b12", "/oout.kcf"},
       "out.kcf",
       shallow},
      {"a depth switch after /o", {"deep.kcf", "/oout.kcf", "/b12"}, "out.kcf", shallow},
      {"a name that begins with a digit", {"deep.kcf", "/o5.kcf"}, "5.kcf", deep},
  };
  for (const auto& row : rows) {
    Sandbox box;
    box.write("deep.kcf", deep);
    const Result r = box.run(row.args);
    EXPECT_EQ(r.status, 0) << row.label;
    const unsigned bits = static_cast<unsigned char>(row.bytes[5]);
    EXPECT_EQ(r.out,
              analysing("deep.kcf") + info(1, 2, 24) + writing(row.output) + info(1, 2, bits))
        << row.label;
    EXPECT_EQ(box.read(row.output), row.bytes) << row.label;
  }
}

TEST(Run, InputsThatFillAllThirtyTwoGroupsAreMergedAndWritten) {
  Sandbox box;
  std::vector<std::string> args;
  std::string expectedOut, expectedFile = kcfHeader(12, 16, 32);
  for (unsigned n = 0; n < 4; ++n) {
    const std::string name = std::string(1, static_cast<char>('a' + n)) + ".kcf";
    box.write(name, kcfFile(12, 16, 8, n));
    args.push_back(name);
    expectedOut += analysing(name) + info(8, 16, 12);
    expectedFile += kcfFile(12, 16, 8, n).substr(32);
  }
  args.push_back("/oout.kcf");
  const Result r = box.run(args);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, expectedOut + writing("out.kcf") + info(32, 16, 12));
  EXPECT_EQ(box.read("out.kcf"), expectedFile);
}

TEST(Run, TheOutputMayNameAnInput) {
  Sandbox box;
  box.write("a.kcf", kcfFile(12, 16, 2, 4));
  const Result r = box.run({"a.kcf", "a.kcf", "/oa.kcf"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(box.read("a.kcf"), kcfHeader(12, 16, 4) + kcfFile(12, 16, 2, 4).substr(32) +
                                   kcfFile(12, 16, 2, 4).substr(32));
}

TEST(Run, FilesWrittenByZovaReadBackTheSame) {
  Sandbox box;
  box.write("in.kcf", kcfFile(24, 256, 2, 6));
  ASSERT_EQ(box.run({"in.kcf", "/o24.kcf"}).status, 0);
  ASSERT_EQ(box.run({"24.kcf", "/o24again.kcf"}).status, 0);
  EXPECT_EQ(box.read("24again.kcf"), kcfFile(24, 256, 2, 6));
  ASSERT_EQ(box.run({"24.kcf", "/b12", "/o12.kcf"}).status, 0);
  ASSERT_EQ(box.run({"12.kcf", "/o12again.kcf"}).status, 0);
  EXPECT_EQ(box.read("12again.kcf"), box.read("12.kcf"));
}

TEST(Run, AFailedWriteIsReportedWithTheSystemErrorNumber) {
  if (dos()) GTEST_SKIP() << "no /dev/full on DOS; a full floppy image stands in for it";
  Sandbox box;
  box.write("a.kcf", kcfFile(24, 256, 10));
  const Result r = box.run({"a.kcf", "/o/dev/full"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, analysing("a.kcf") + info(10, 256, 24) + writing("/dev/full") +
                       info(10, 256, 24) +
                       console("致命的なエラーが発生しました。\ntype=1 num=28\n"));
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace zova::e2e
