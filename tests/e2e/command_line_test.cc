// The Win32 build forms its arguments from the raw command line itself.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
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

// The names in a directory, upper-cased and sorted.
std::vector<std::string> upperNames(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Under wine, drive Y: is the sandbox while this lives: the run's current
// directory is then the root of its drive, as the sandbox is C: under dosbox.
class SandboxAsDrive {
 public:
  explicit SandboxAsDrive(const Sandbox& box) {
    if (!win32()) return;
    const char* prefix = std::getenv("WINEPREFIX");
    link_ = std::string(prefix ? prefix : ZOVA_E2E_WINEPREFIX) + "/dosdevices/y:";
    std::error_code error;
    std::filesystem::create_directory_symlink(box.dir(), link_, error);
    if (error) {
      ADD_FAILURE() << "cannot make " << link_ << ": " << error.message();
      link_.clear();
    }
  }
  ~SandboxAsDrive() {
    if (!link_.empty()) std::filesystem::remove(link_);
  }
  SandboxAsDrive(const SandboxAsDrive&) = delete;
  SandboxAsDrive& operator=(const SandboxAsDrive&) = delete;

 private:
  std::string link_;
};

// On the Win32 and DOS builds, where zova expands patterns itself, a pattern
// never becomes a switch: "/O*.KCF", which names the root directory, beside
// OLD.KCF there must not name LD.KCF, nor "-O*.KCF" beside -OA.KCF name A.KCF.
TEST(Patterns, NeverBecomeSwitches) {
  if (!win32() && !dos()) GTEST_SKIP() << "the POSIX build takes its arguments from the shell";
  const std::string in = kcfFile(12, 16, 1, 1), old = kcfFile(12, 16, 2, 2),
                    dash = kcfFile(12, 16, 3, 3);
  const std::string refused = console("*.KCFに出力中...\n") + info(1, 16, 12) +
                              console("ファイルのオープンに失敗しました。\n");
  const struct {
    const char* label;
    const char* line;
    int status;
    std::string out;
    std::string written;  // OUT.KCF afterwards, or empty for none
  } rows[] = {
      {"a slash switch", "IN.KCF /O*.KCF", 1, analysing("IN.KCF") + info(1, 16, 12) + refused, ""},
      {"a dash switch", "IN.KCF -O*.KCF", 1, analysing("IN.KCF") + info(1, 16, 12) + refused, ""},
      {"two dashes name the dash file", "--O*.KCF /OOUT.KCF", 0,
       analysing("-OA.KCF") + info(3, 16, 12) + writing("OUT.KCF") + info(3, 16, 12), dash},
      {"a plain pattern keeps the dash file a file", "*.KCF /OOUT.KCF", 0,
       analysing("-OA.KCF") + info(3, 16, 12) + analysing("IN.KCF") + info(1, 16, 12) +
           analysing("OLD.KCF") + info(2, 16, 12) + writing("OUT.KCF") + info(6, 16, 12),
       test::kcfHeader(12, 16, 6) + dash.substr(32) + in.substr(32) + old.substr(32)},
  };
  for (const auto& row : rows) {
    Sandbox box;
    box.write("IN.KCF", in);
    box.write("OLD.KCF", old);
    box.write("-OA.KCF", dash);
    const SandboxAsDrive drive(box);
    const Result r = box.runCommandLine(row.line);
    EXPECT_EQ(r.status, row.status) << row.label;
    EXPECT_EQ(r.out, row.out) << row.label;
    EXPECT_EQ(box.read("OLD.KCF"), old) << row.label;
    EXPECT_EQ(box.read("-OA.KCF"), dash) << row.label;
    std::vector<std::string> names = {"-OA.KCF", "IN.KCF", "OLD.KCF"};
    if (!row.written.empty()) {
      names.push_back("OUT.KCF");
      EXPECT_EQ(box.read("OUT.KCF"), row.written) << row.label;
    }
    EXPECT_EQ(upperNames(box.dir()), names) << row.label;
  }
}

}  // namespace
}  // namespace zova::e2e
