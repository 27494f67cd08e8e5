// The zova-sheet program, run as a user runs it.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "console_text.h"
#include "kcf_bytes.h"
#include "png_file.h"
#include "sheet.h"
#include "strict_png.h"

namespace zova::sheet {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class ZovaSheet : public ::testing::Test {
 protected:
  ZovaSheet() {
    std::string dir = (fs::temp_directory_path() / "zova-sheet-XXXXXX").string();
    dir_ = mkdtemp(dir.data());
  }
  ~ZovaSheet() override { fs::remove_all(dir_); }

  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

  // Runs zova-sheet in the directory, after the shell commands `before`;
  // returns its exit status, and its standard output in `out`.
  int run(const std::string& args, std::string& out, const std::string& before = "") {
    const fs::path stdoutPath = dir_ / "stdout";
    const std::string command =
        "cd '" + dir_.string() + "' && " + before + ZOVA_SHEET_BINARY " " + args + " > stdout 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(stdoutPath, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), {});
    fs::remove(stdoutPath);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // The names in the directory, sorted.
  std::vector<std::string> listing() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

TEST_F(ZovaSheet, DrawsTheColoursAsZovaReadsThem) {
  // Two groups of three 12-bit colours: the first is (15, 5, 10) as nibbles.
  const std::string file = test::kcfHeader(12, 3, 2) + test::record12(15, 5, 10) +
                           test::patternRecords(12, 3, 2).substr(2);
  write("p.kcf", file);
  std::string out;
  ASSERT_EQ(run("p.kcf p.png", out), 0);
  EXPECT_EQ(out, test::consoleText(test::summaryText(2, 3, 12)));

  const std::optional<test::DecodedPng> png = test::decodeStrictly(dir_ / "p.png");
  ASSERT_TRUE(png.has_value());
  PaletteStore store{};
  store.header.groupCount = 2;
  store.header.colorCount = 3;
  for (int g = 0; g < 2; ++g) {
    for (int c = 0; c < 3; ++c) {
      const std::size_t at = 32 + (std::size_t(g) * 3 + c) * 2;
      const auto first = static_cast<unsigned char>(file[at]);
      const auto second = static_cast<unsigned char>(file[at + 1]);
      store.colorTable[g][c] = {static_cast<std::uint8_t>((first >> 4) * 17),
                                static_cast<std::uint8_t>((second & 15) * 17),
                                static_cast<std::uint8_t>((first & 15) * 17)};
    }
  }
  EXPECT_EQ(store.colorTable[0][0], (Rgb{255, 85, 170}));
  store.header.bitsPerColor = 12;
  const Image expected = drawSheet(store, "p.kcf");
  EXPECT_EQ(png->width, expected.width);
  EXPECT_EQ(png->height, expected.height);
  EXPECT_EQ(png->rgb, expected.rgb);
}

TEST_F(ZovaSheet, ARejectedFileIsReportedAndGivesNoPicture) {
  const struct {
    const char* label;
    std::string file;
    const char* report;
  } cases[] = {
      {"257 colours", test::kcfHeader(24, 257, 1), "KCFファイルが不正です。\n"},
      {"records cut short", test::kcfHeader(24, 2, 1) + "\x01\x02\x03"s,
       "ファイルの読み込みに失敗しました。\n"},
  };
  for (const auto& c : cases) {
    write("bad.kcf", c.file);
    std::string out;
    EXPECT_EQ(run("bad.kcf bad.png", out), 1) << c.label;
    EXPECT_EQ(out, test::consoleText(c.report)) << c.label;
    EXPECT_FALSE(fs::exists(dir_ / "bad.png")) << c.label;
  }
  std::string out;
  EXPECT_EQ(run("missing.kcf x.png", out), 1);
  EXPECT_EQ(out, test::consoleText("ファイルのオープンに失敗しました。\n"));
  EXPECT_EQ(listing(), (std::vector<std::string>{"bad.kcf"}));
  // What is not a regular file is not read: a device that never ends, a
  // FIFO that nobody writes, a directory.
  ASSERT_EQ(mkfifo((dir_ / "fifo.kcf").c_str(), 0600), 0);
  fs::create_directory(dir_ / "dir.kcf");
  for (const std::string name : {"/dev/zero", "fifo.kcf", "dir.kcf"}) {
    EXPECT_EQ(run(name + " x.png", out), 1) << name;
    EXPECT_EQ(out, name + " is not a regular file: not read.\n") << name;
  }
  EXPECT_EQ(listing(), (std::vector<std::string>{"bad.kcf", "dir.kcf", "fifo.kcf"}));
}

// A small valid PNG: what zova-sheet writes for a one-colour palette.
std::string aPicture() {
  const Image image = drawSheet(
      1, 1,
      [](int, int) {
        return Rgb{1, 2, 3};
      },
      "x");
  const fs::path path =
      fs::temp_directory_path() / ("zova-sheet-picture-" + std::to_string(getpid()) + ".png");
  EXPECT_TRUE(writePng(path.string(), image.width, image.height, image.rgb));
  std::ifstream in(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  fs::remove(path);
  return bytes;
}

TEST_F(ZovaSheet, RefusesWhatWouldLoseDataBeforeReadingAnything) {
  const std::string usage = "usage : zova-sheet FILE.kcf OUT.png\n";
  const std::string palette = test::kcfFile(12, 16, 2);
  const std::string picture = aPicture();
  write("p.kcf", palette);
  write("victim.kcf", palette);
  write("plain.png", picture);
  write("notes.png", "a text, not a picture\n");
  write("empty.png", "");
  write("short.png", picture.substr(0, 7));
  fs::create_directory(dir_ / "dir.png");
  const struct {
    const char* label;
    const char* args;
  } cases[] = {
      {"arguments swapped", "plain.png victim.kcf"},
      {"output without .png", "p.kcf out.kcf"},
      {"output ending in png without the dot", "p.kcf outpng"},
      {"output of three characters", "p.kcf png"},
      {"output named .png alone", "p.kcf .png"},
      {"output named .png alone in a folder", "p.kcf sub/.PNG"},
      {"output a text file named .png", "p.kcf notes.png"},
      {"output an empty file", "p.kcf empty.png"},
      {"output shorter than the signature", "p.kcf short.png"},
      {"output a directory", "p.kcf dir.png"},
      {"no arguments", ""},
      {"one argument", "p.kcf"},
      {"three arguments", "p.kcf a.png b.png"},
  };
  const std::vector<std::string> before = listing();
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(run(c.args, out), 255) << c.label;
    EXPECT_EQ(out, usage) << c.label;
    EXPECT_EQ(listing(), before) << c.label;
  }
  EXPECT_EQ(read("victim.kcf"), palette);
  EXPECT_EQ(read("notes.png"), "a text, not a picture\n");
  EXPECT_EQ(read("empty.png"), "");
  EXPECT_EQ(read("plain.png"), picture);
}

TEST_F(ZovaSheet, APictureAsInputIsRefused) {
  const std::string picture = aPicture();
  write("in.png", picture);
  write("old.png", picture);
  std::string out;
  EXPECT_EQ(run("in.png new.png", out), 1);
  EXPECT_EQ(out, "in.png is a PNG picture, not a palette file.\n");
  EXPECT_FALSE(fs::exists(dir_ / "new.png"));
  EXPECT_EQ(run("in.png old.png", out), 1);
  EXPECT_EQ(out, "in.png is a PNG picture, not a palette file.\n");
  EXPECT_EQ(read("old.png"), picture);
  EXPECT_EQ(run("in.png in.png", out), 1);
  EXPECT_EQ(read("in.png"), picture);
  EXPECT_EQ(listing(), (std::vector<std::string>{"in.png", "old.png"}));
}

TEST_F(ZovaSheet, AnyCaseOfPngAndAnExistingPictureAreAccepted) {
  write("p.kcf", test::kcfFile(24, 3, 1));
  write("old.PNG", aPicture());
  chmod((dir_ / "old.PNG").c_str(), 0640);
  const struct {
    const char* label;
    const char* output;
  } cases[] = {
      {"upper case", "NEW.PNG"},
      {"mixed case", "new.Png"},
      {"an existing picture", "old.PNG"},
      {"a name of five characters", "a.png"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(run("p.kcf "s + c.output, out), 0) << c.label;
    EXPECT_EQ(out, test::consoleText(test::summaryText(1, 3, 24))) << c.label;
    const std::optional<test::DecodedPng> png = test::decodeStrictly(dir_ / c.output);
    ASSERT_TRUE(png.has_value()) << c.label;
    EXPECT_EQ(png->width, 2 * 8 + 34 * 6 - 1) << c.label;
  }
  struct stat st {};
  ASSERT_EQ(stat((dir_ / "old.PNG").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(listing(),
            (std::vector<std::string>{"NEW.PNG", "a.png", "new.Png", "old.PNG", "p.kcf"}));
}

TEST_F(ZovaSheet, APictureThatCannotBeWrittenIsReported) {
  write("p.kcf", test::kcfFile(12, 16, 1));
  std::string out;
  EXPECT_EQ(run("p.kcf missing/p.png", out), 1);
  EXPECT_EQ(out, test::consoleText(test::summaryText(1, 16, 12) +
                                   "ファイルのオープンに失敗しました。\n"));
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  // A file-size limit stops the replacement of an existing picture: it stays.
  const std::string picture = aPicture();
  write("old.png", picture);
  write("big.kcf", test::kcfFile(24, 256, 10));
  EXPECT_EQ(run("big.kcf old.png", out, "ulimit -f 1 && "), 1);
  EXPECT_EQ(out, test::consoleText(test::summaryText(10, 256, 24) +
                                   "ファイルのオープンに失敗しました。\n"));
  EXPECT_EQ(read("old.png"), picture);
  EXPECT_EQ(listing(), (std::vector<std::string>{"big.kcf", "old.png", "p.kcf"}));
}

// Mounts made from here on are this process's own and go with it. An empty
// string when that is so, else why not.
std::string privateMounts() {
  static const std::string why = [] {
    if (geteuid() != 0) return std::string("mounts need root");
    if (unshare(CLONE_NEWNS) != 0) return "unshare: " + std::string(std::strerror(errno));
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return "private mounts: " + std::string(std::strerror(errno));
    return std::string();
  }();
  return why;
}

// A picture that cannot be renamed over (a file bind-mounted on it) is
// written in place, all of it, though it is far larger than the 64 KiB
// that the temporary's bytes are kept in: the rest is read back from it.
TEST_F(ZovaSheet, APictureWrittenInPlaceGetsAllItsBytes) {
  if (!privateMounts().empty()) GTEST_SKIP() << privateMounts();
  // Colours in no order: a sheet of over 150 KB.
  std::string records;
  std::uint32_t x = 7;
  for (int n = 0; n < 32 * 256 * 3; ++n)
    records += static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  write("big.kcf", test::kcfHeader(24, 256, 32) + records);
  std::string out;
  ASSERT_EQ(run("big.kcf fresh.png", out), 0);
  const std::string fresh = read("fresh.png");
  ASSERT_GT(fresh.size(), 150000u);
  const struct {
    const char* label;
    std::string old;
  } cases[] = {
      {"a shorter old picture", aPicture()},
      {"a longer old picture", aPicture() + std::string(200000, 'o')},
  };
  for (const auto& c : cases) {
    write("mounted.png", c.old);
    write("old.png", "");
    ASSERT_EQ(mount((dir_ / "mounted.png").c_str(), (dir_ / "old.png").c_str(), nullptr, MS_BIND,
                    nullptr),
              0)
        << c.label;
    EXPECT_EQ(run("big.kcf old.png", out), 0) << c.label;
    EXPECT_EQ(out, test::consoleText(test::summaryText(32, 256, 24))) << c.label;
    umount2((dir_ / "old.png").c_str(), MNT_DETACH);
    EXPECT_EQ(read("mounted.png"), fresh) << c.label;
    EXPECT_EQ(listing(),
              (std::vector<std::string>{"big.kcf", "fresh.png", "mounted.png", "old.png"}))
        << c.label;
  }
}

TEST_F(ZovaSheet, APictureThereIsNoMemoryForIsAMessageNotAnAbort) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit and the address sanitizer do not go together";
#endif
  // The sheet of 32 groups of 256 colours takes 9 MiB; the program 2 MiB.
  write("big.kcf", test::kcfFile(24, 256, 32));
  std::string out;
  EXPECT_EQ(run("big.kcf big.png", out, "ulimit -v 5000 && "), 1);
  EXPECT_EQ(out, test::consoleText(test::summaryText(32, 256, 24) + "zova-sheet: not enough memory.\n"));
  EXPECT_FALSE(fs::exists(dir_ / "big.png"));
}

}  // namespace
}  // namespace zova::sheet
