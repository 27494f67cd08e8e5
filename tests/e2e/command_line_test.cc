// The Win32 build forms its arguments from the raw command line itself.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <filesystem>

#include "harness.h"
#include "kcf_bytes.h"

namespace zova::e2e {
namespace {

using test::kcfFile;

std::string unopened(const std::string& name) {
  return analysing(name) +
         console("ファイルのオープンに失敗しました。\n" + name + "をスキップします。\n");
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (dos()) GTEST_SKIP() << "Win32 command lines; the DOS rule has its own tests";
    if (!win32()) GTEST_SKIP() << "the POSIX build takes its arguments from the shell";
    box.write("a.kcf", kcfFile(12, 16, 1));
    box.write("B.kcf", kcfFile(12, 16, 1));
    box.write(".hidden.kcf", kcfFile(12, 16, 1));  // reported hidden
    box.write("system.kcf", kcfFile(12, 16, 1));
    setxattr(box.path("system.kcf").c_str(), "user.DOSATTRIB", "0x4", 3, 0);
    std::filesystem::create_directory(box.path("dir.kcf"));
    std::filesystem::create_directory(box.path("sub"));
    box.write("sub/c.kcf", kcfFile(12, 16, 1));
    box.write("my palette.kcf", kcfFile(12, 16, 1));
  }

  Sandbox box;
};

TEST_F(CommandLine, APatternNamesTheOrdinaryFilesInListingOrder) {
  const Result r = box.runCommandLine("*.kcf");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, analysing("a.kcf") + info(1, 16, 12) + analysing("B.kcf") + info(1, 16, 12) +
                       analysing("my palette.kcf") + info(1, 16, 12));
}

TEST_F(CommandLine, APatternKeepsItsDirectoryPart) {
  const Result r = box.runCommandLine("sub\\*.kcf sub/?.kcf");
  EXPECT_EQ(r.out,
            analysing("sub\\c.kcf") + info(1, 16, 12) + analysing("sub/c.kcf") + info(1, 16, 12));
}

TEST_F(CommandLine, QuotedOrUnmatchedPatternsStayAsTyped) {
  const Result r = box.runCommandLine("\"*.kcf\" *.none");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, unopened("*.kcf") + unopened("*.none"));
}

TEST_F(CommandLine, QuotesGroupBlanksAndABackslashQuoteIsAQuote) {
  const Result r = box.runCommandLine("  \"my palette.kcf\"\t/o\"out file.kcf\"  /x\\\"q\\\"");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, console("/x\"q\" オプションスイッチが不正です。\n") +
                       analysing("my palette.kcf") + info(1, 16, 12) +
                       console("out file.kcfに出力中...\n") + info(1, 16, 12));
  EXPECT_EQ(box.read("out file.kcf"), kcfFile(12, 16, 1));
}

}  // namespace
}  // namespace zova::e2e
