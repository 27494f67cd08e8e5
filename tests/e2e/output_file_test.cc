// How the output file takes the place of what stood under its name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "harness.h"
#include "kcf_bytes.h"

namespace zova::e2e {
namespace {

using test::kcfFile;
namespace fs = std::filesystem;

std::vector<std::string> names(const Sandbox& box) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(box.dir()))
    out.push_back(entry.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

struct stat statOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st;
}

TEST(OutputFile, AReplacedFileKeepsItsPermissionsAndLeavesNoTemporary) {
  Sandbox box;
  box.write("a.kcf", kcfFile(12, 16, 2, 4));
  chmod(box.path("a.kcf").c_str(), 0640);
  const Result r = box.run({"a.kcf", "a.kcf", "/oa.kcf"});
  EXPECT_EQ(r.status, 0);
  const std::string records = kcfFile(12, 16, 2, 4).substr(32);
  EXPECT_EQ(box.read("a.kcf"), test::kcfHeader(12, 16, 4) + records + records);
  if (!win32() && !dos()) {
    EXPECT_EQ(statOf(box.path("a.kcf")).st_mode & 07777, 0640u);
  }
  EXPECT_EQ(names(box), std::vector<std::string>{dos() ? "A.KCF" : "a.kcf"});
}

TEST(OutputFile, LinksAreWrittenThrough) {
  if (win32()) GTEST_SKIP() << "wine shows links to Windows programs as plain files";
  if (dos()) GTEST_SKIP() << "DOS has no links";
  Sandbox box;
  box.write("in.kcf", kcfFile(24, 4, 1));
  box.write("target.kcf", "old");
  fs::create_symlink("target.kcf", box.path("link.kcf"));
  box.write("one.kcf", "old");
  fs::create_hard_link(box.path("one.kcf"), box.path("two.kcf"));
  ASSERT_EQ(box.run({"in.kcf", "/olink.kcf"}).status, 0);
  ASSERT_EQ(box.run({"in.kcf", "/oone.kcf"}).status, 0);
  EXPECT_TRUE(fs::is_symlink(box.path("link.kcf")));
  EXPECT_EQ(box.read("target.kcf"), kcfFile(24, 4, 1));
  EXPECT_EQ(box.read("two.kcf"), kcfFile(24, 4, 1));  // still one file under two names
}

TEST(OutputFile, InADirectoryClosedToNewFilesAFileIsWrittenInPlace) {
  if (dos()) GTEST_SKIP() << "permissions through setpriv and chmod";
  Sandbox box;
  box.write("in.kcf", kcfFile(12, 16, 1));
  box.write("out.kcf", "old");
  chmod(box.path("out.kcf").c_str(), 0666);
  // The unprivileged user may write out.kcf but create nothing beside it.
  const Result r = box.run({"in.kcf", "/oout.kcf"}, Stdout::File, User::Unprivileged);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(box.read("out.kcf"), kcfFile(12, 16, 1));
}

TEST(OutputFile, AFileSizeLimitFailsTheWriteAndTheOldFileStays) {
  if (win32()) GTEST_SKIP() << "the limit would reach the wine server too";
  if (dos()) GTEST_SKIP() << "file-size limits need a POSIX host; a full floppy image stands in";
  Sandbox box;
  const std::string a = kcfFile(24, 256, 10);  // 7,712 bytes
  box.write("a.kcf", a);
  Limits limits;
  limits.fileBytes = 4096;
  const Result r = box.run({"a.kcf", "/oa.kcf"}, Stdout::File, User::Same, limits);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, analysing("a.kcf") + info(10, 256, 24) + writing("a.kcf") + info(10, 256, 24) +
                       console("致命的なエラーが発生しました。\ntype=1 num=27\n"));
  EXPECT_EQ(box.read("a.kcf"), a);
  EXPECT_EQ(names(box), std::vector<std::string>{"a.kcf"});

  // A new file keeps what was written before the limit.
  const Result fresh = box.run({"a.kcf", "/onew.kcf"}, Stdout::File, User::Same, limits);
  EXPECT_EQ(fresh.status, 1);
  EXPECT_EQ(box.read("new.kcf"), a.substr(0, 4096));
}

// A binary built with AddressSanitizer, as this suite then is, has frames
// many times the size of the program's own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Instrumented = true;
#elif defined(__has_feature)
constexpr bool Instrumented = __has_feature(address_sanitizer);
#else
constexpr bool Instrumented = false;
#endif

TEST(OutputFile, TheWholeRunFitsASixteenKilobyteStack) {
  if (Instrumented) GTEST_SKIP() << "AddressSanitizer's frames are larger than the program's";
  if (win32()) GTEST_SKIP() << "wine itself needs more stack";
  if (dos()) GTEST_SKIP() << "stack limits need a POSIX host; ZOVA.COM's stack is set by its link";
  if (web()) GTEST_SKIP() << "node itself needs more stack; the module's stack is set by its link";
  Sandbox box;
  box.write("a.kcf", kcfFile(24, 256, 10, 1));
  box.write("b.kcf", kcfFile(12, 16, 10, 2));
  box.write("old.kcf", std::string(320, '\x11'));
  Limits limits;
  limits.stackBytes = 16 * 1024;
  const Result r = box.run({"a.kcf", "b.kcf", "old.kcf", "bad", "/s1", "/x", "/oout.kcf"},
                           Stdout::File, User::Same, limits);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(box.read("out.kcf").size(), 32u + 27 * 256 * 3);
}

}  // namespace
}  // namespace zova::e2e
