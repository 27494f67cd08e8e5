// Damaged, foreign and hostile input and surroundings, end to end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "harness.h"
#include "kcf_bytes.h"

namespace zova::e2e {
namespace {

using test::kcfFile;
using test::kcfHeader;
using test::patternRecords;
using namespace std::string_literals;

const std::string readFailed = console("ファイルの読み込みに失敗しました。\n");
const std::string badFile = console("KCFファイルが不正です。\n");
const std::string tooMany = console("パレット組数が 32 を越えました。\n");
const std::string openFailed = console("ファイルのオープンに失敗しました。\n");
const std::string legacyLine = console("旧フォーマットです。\n");
const std::string empty32(32, '\0');

std::string withByte(std::string s, std::size_t at, char v) {
  s[at] = v;
  return s;
}

// Deterministic noise that does not begin with "KiSS".
std::string noise(std::size_t n) {
  std::string s;
  std::uint32_t x = 12345;
  for (std::size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s += static_cast<char>(x >> 24);
  }
  s[0] = 'k';
  return s;
}

// What zova writes for a legacy file: its first 320 bytes under a header,
// the unused nibble of every second byte cleared.
std::string legacyWritten(const std::string& file) {
  std::string out = kcfHeader(12, 16, 10) + file.substr(0, 320);
  for (std::size_t at = 33; at < out.size(); at += 2) out[at] = static_cast<char>(out[at] & 0x0F);
  return out;
}

struct Row {
  const char* label;
  std::string file;    // the input, named in.kcf
  std::string report;  // what follows its analysing line
  std::string output;  // out.kcf afterwards
};

TEST(Hostile, DamagedAndForeignFiles) {
  const std::string rejected = empty32;  // nothing merged: a zero header
  const std::string legacy320 = patternRecords(12, 16, 10, 5);
  const Row rows[] = {
      {"empty file", "", readFailed + skipped("in.kcf"), rejected},
      {"one byte", "K", readFailed + skipped("in.kcf"), rejected},
      {"31 bytes of a header", kcfHeader(12, 16, 1).substr(0, 31), readFailed + skipped("in.kcf"),
       rejected},
      {"a header alone", kcfHeader(12, 16, 1), readFailed + skipped("in.kcf"), rejected},
      {"records one byte short", kcfFile(24, 4, 2).substr(0, 32 + 23),
       readFailed + skipped("in.kcf"), rejected},
      {"no groups", kcfHeader(12, 16, 0), info(0, 16, 12), kcfHeader(12, 16, 0)},
      {"no colours", kcfHeader(24, 0, 3), info(3, 0, 24), kcfHeader(24, 0, 3)},
      {"256 colours", kcfFile(24, 256, 1), info(1, 256, 24), kcfFile(24, 256, 1)},
      {"257 colours", kcfFile(12, 257, 1), badFile + skipped("in.kcf"), rejected},
      {"65535 colours", kcfHeader(12, 65535, 1), badFile + skipped("in.kcf"), rejected},
      {"65535 groups", kcfHeader(12, 16, 65535), tooMany + skipped("in.kcf"), rejected},
      {"mark 0x00", withByte(kcfFile(12, 16, 1), 4, 0x00), badFile + skipped("in.kcf"), rejected},
      {"mark 0x20", withByte(kcfFile(12, 16, 1), 4, 0x20), badFile + skipped("in.kcf"), rejected},
      {"depth 0", withByte(kcfFile(12, 16, 1), 5, 0), badFile + skipped("in.kcf"), rejected},
      {"depth 8", withByte(kcfFile(12, 16, 1), 5, 8), badFile + skipped("in.kcf"), rejected},
      {"depth 16", withByte(kcfFile(12, 16, 1), 5, 16), badFile + skipped("in.kcf"), rejected},
      {"depth 32", withByte(kcfFile(12, 16, 1), 5, 32), badFile + skipped("in.kcf"), rejected},
      // No record to read: the depth alone refuses it.
      {"depth 8, no colours", withByte(kcfHeader(24, 0, 3), 5, 8), badFile + skipped("in.kcf"),
       rejected},
      {"legacy 319 bytes", legacy320.substr(0, 319), readFailed + skipped("in.kcf"), rejected},
      {"legacy 320 bytes", legacy320, legacyLine + info(10, 16, 12), legacyWritten(legacy320)},
      {"legacy 321 bytes", legacy320 + "x", legacyLine + info(10, 16, 12),
       legacyWritten(legacy320)},
      {"random bytes", noise(1000), legacyLine + info(10, 16, 12), legacyWritten(noise(1000))},
  };
  for (const Row& row : rows) {
    Sandbox box;
    box.write("in.kcf", row.file);
    const Result r = box.run({"in.kcf", "/oout.kcf"});
    EXPECT_EQ(r.status, 0) << row.label;
    const unsigned groups =
        row.output.size() >= 32 ? static_cast<unsigned char>(row.output[10]) : 0;
    const unsigned colors =
        static_cast<unsigned char>(row.output[8]) | static_cast<unsigned char>(row.output[9]) << 8;
    EXPECT_EQ(r.out, analysing("in.kcf") + row.report + console("out.kcfに出力中...\n") +
                         info(groups, colors, static_cast<unsigned char>(row.output[5])))
        << row.label;
    EXPECT_EQ(box.read("out.kcf"), row.output) << row.label;
  }
}

TEST(Hostile, NamesThatAreNotPlainFiles) {
  if (dos()) GTEST_SKIP() << "names with blanks and non-ASCII names are not DOS names";
  Sandbox box;
  std::filesystem::create_directory(box.path("dir.kcf"));
  box.write("my palette.kcf", kcfFile(12, 16, 1, 1));
  box.write("-dash.kcf", kcfFile(12, 16, 1, 2));
  const std::string utf8Name = "\xE3\x83\x91.kcf";  // a non-ASCII name, as bytes
  if (!win32()) box.write(utf8Name, kcfFile(12, 16, 1, 3));
  std::vector<std::string> args = {"dir.kcf", "missing.kcf", "my palette.kcf", "--dash.kcf"};
  if (!win32()) args.push_back(utf8Name);
  args.push_back("/oout.kcf");
  const Result r = box.run(args);
  EXPECT_EQ(r.status, 0);
  // A directory opens on POSIX systems and then yields nothing to read.
  std::string expected = analysing("dir.kcf") + (win32() ? openFailed : readFailed) +
                         skipped("dir.kcf") + analysing("missing.kcf") + openFailed +
                         skipped("missing.kcf") + analysing("my palette.kcf") + info(1, 16, 12) +
                         analysing("-dash.kcf") + info(1, 16, 12);
  std::string merged = kcfFile(12, 16, 1, 1).substr(32) + kcfFile(12, 16, 1, 2).substr(32);
  unsigned groups = 2;
  if (!win32()) {
    expected += utf8Name + console("を解析中...\n") + info(1, 16, 12);
    merged += kcfFile(12, 16, 1, 3).substr(32);
    groups = 3;
  }
  EXPECT_EQ(r.out, expected + console("out.kcfに出力中...\n") + info(groups, 16, 12));
  EXPECT_EQ(box.read("out.kcf"), kcfHeader(12, 16, static_cast<std::uint16_t>(groups)) + merged);
  EXPECT_TRUE(std::filesystem::is_directory(box.path("dir.kcf")));
}

// A FIFO is read as it comes, from its start to its writer's end, as a
// file is: the palette that a writer pours into it is merged.
TEST(Hostile, AFifoInputIsReadAsItsBytesCome) {
  if (dos()) GTEST_SKIP() << "DOS has no FIFOs";
  Sandbox box;
  const std::string in = kcfFile(24, 256, 10, 3);  // 7,712 bytes: more than one read
  box.write("in.kcf", in);
  ASSERT_EQ(mkfifo(box.path("f.kcf").c_str(), 0600), 0);
  // The writer waits for the run to open the FIFO, and gives up in time.
  const std::string writer = "cd '" + box.dir() + "' && (timeout 30 sh -c 'cat in.kcf > f.kcf' &)";
  ASSERT_EQ(std::system(writer.c_str()), 0);
  const Result r = box.run({"f.kcf", "/oout.kcf"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, analysing("f.kcf") + info(10, 256, 24) + writing("out.kcf") + info(10, 256, 24));
  EXPECT_EQ(box.read("out.kcf"), in);
}

TEST(Hostile, AConsoleThatFailsNeverStopsTheRun) {
  if (dos()) GTEST_SKIP() << "a closed pipe or /dev/full as standard output needs a POSIX host";
  for (Stdout to : {Stdout::ClosedPipe, Stdout::DevFull}) {
    Sandbox box;
    box.write("a.kcf", kcfFile(24, 16, 2));
    const Result r = box.run({"a.kcf", "/oout.kcf"}, to);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(box.read("out.kcf"), kcfFile(24, 16, 2));

    const Result failing = box.run({"a.kcf", "/omissing/out.kcf"}, to);
    EXPECT_EQ(failing.status, 1);
  }
}

TEST(Hostile, ANonBlockingConsoleThatFillsUpLosesNoLine) {
  if (win32() || dos()) GTEST_SKIP() << "a non-blocking pipe needs a POSIX host";
  Sandbox box;
  // Three lines a name, about 20 KiB in all through a pipe of 4 KiB.
  const std::vector<std::string> args(300, "missing.kcf");
  std::string expected;
  for (std::size_t n = 0; n < args.size(); ++n) {
    expected += analysing("missing.kcf") + openFailed + skipped("missing.kcf");
  }
  const Result r = box.run(args, Stdout::SlowPipe);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, expected);
}

TEST(Hostile, AnOutputThatCannotBeOpenedTouchesNothing) {
  if (dos()) GTEST_SKIP() << "permissions through setpriv and chmod; DOS has its own cases";
  const struct {
    const char* label;
    const char* output;
  } cases[] = {
      {"missing directory", "nodir/out.kcf"},
      {"a directory", "sub"},
      {"a read-only file", "locked.kcf"},
      {"a read-only file in a directory open to all", "open/locked.kcf"},
      {"a pattern, on Win32", "?.kcf"},  // a name like any other elsewhere
  };
  for (const auto& c : cases) {
    if (std::string_view(c.output).find('?') != std::string_view::npos && !win32()) continue;
    Sandbox box;
    box.write("a.kcf", kcfFile(12, 16, 1));
    std::filesystem::create_directory(box.path("sub"));
    box.write("locked.kcf", "keep me");
    chmod(box.path("locked.kcf").c_str(), 0444);
    std::filesystem::create_directory(box.path("open"));
    chmod(box.path("open").c_str(), 0777);
    box.write("open/locked.kcf", "keep me");
    chmod(box.path("open/locked.kcf").c_str(), 0444);
    const Result r = box.run({"a.kcf", "/o"s + c.output}, Stdout::File, User::Unprivileged);
    EXPECT_EQ(r.status, 1) << c.label;
    EXPECT_EQ(r.out, analysing("a.kcf") + info(1, 16, 12) +
                         console(c.output + "に出力中..."s + "\n") + info(1, 16, 12) + openFailed)
        << c.label;
    EXPECT_EQ(box.read("a.kcf"), kcfFile(12, 16, 1)) << c.label;
    EXPECT_EQ(box.read("locked.kcf"), "keep me") << c.label;
    EXPECT_EQ(box.read("open/locked.kcf"), "keep me") << c.label;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(box.path("open")), {}), 1)
        << c.label;
    EXPECT_TRUE(std::filesystem::is_directory(box.path("sub"))) << c.label;
    EXPECT_FALSE(box.exists("nodir")) << c.label;
  }
}

TEST(Hostile, AnOutputNameThatCannotBeOpenedFailsBeforeAnythingIsWritten) {
  if (win32() || dos()) GTEST_SKIP() << "symbolic links and the names of a POSIX host";
  const struct {
    const char* label;
    std::string output;
  } cases[] = {
      {"a symbolic link loop", "loop.kcf"},
      {"a file taken for a directory", "a.kcf/x"},
      {"a name longer than a directory entry", std::string(300, 'n') + ".kcf"},
      {"a dangling link into a missing directory", "dangling.kcf"},
      {"a new name ending in a slash", "new.kcf/"},
      {"an existing file's name ending in a slash", "a.kcf/"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.write("a.kcf", kcfFile(12, 16, 1));
    std::filesystem::create_symlink("loop.kcf", box.path("loop.kcf"));
    std::filesystem::create_symlink("nodir/x.kcf", box.path("dangling.kcf"));
    const auto before = std::distance(std::filesystem::directory_iterator(box.dir()), {});
    const Result r = box.run({"a.kcf", "/o" + c.output});
    EXPECT_EQ(r.status, 1) << c.label;
    EXPECT_EQ(r.out, analysing("a.kcf") + info(1, 16, 12) + writing(c.output) + info(1, 16, 12) +
                         openFailed)
        << c.label;
    EXPECT_EQ(box.read("a.kcf"), kcfFile(12, 16, 1)) << c.label;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(box.dir()), {}), before) << c.label;
    EXPECT_FALSE(box.exists("nodir")) << c.label;
  }
}

}  // namespace
}  // namespace zova::e2e
