// The zova-doll program, run as a user runs it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "archive_files.h"
#include "doll_bytes.h"
#include "font.h"
#include "kcf_bytes.h"
#include "lzh_bytes.h"
#include "picture.h"
#include "strict_png.h"

namespace zova::dolltool {
namespace {

namespace fs = std::filesystem;

class ZovaDoll : public ::testing::Test {
 protected:
  ZovaDoll() {
    std::string dir = (fs::temp_directory_path() / "zova-doll-XXXXXX").string();
    dir_ = mkdtemp(dir.data());
    fs::create_directory(dir_ / "doll");
    // A doll of two sets in a directory of its own, its names in other case.
    write("doll/DOLL.CNF",
          "(4,2)\r\n%body.kcf\r\n#0 A.CEL :0 1\r\n#1 b.cel :1\r\n$0 0,0 2,0\r\n$1 1,1 2,0\r\n");
    write("doll/BODY.KCF", kcf12({{0x111, 0xF00, 0x0F0}, {0x222, 0x0FF, 0xFF0}}));
    write("doll/a.cel", test::celFile(4, 1, 1, 0, 0, {1}));
    write("doll/B.Cel", test::celFile(8, 2, 1, 0, 0, {2, 2}));
    write("merged.kcf", kcf12({{0x00F, 0x123, 0x456}}));
  }
  ~ZovaDoll() override { fs::remove_all(dir_); }

  static std::string kcf12(const std::vector<std::vector<unsigned>>& groups) {
    std::string out = test::kcfHeader(12, static_cast<std::uint16_t>(groups[0].size()),
                                      static_cast<std::uint16_t>(groups.size()));
    for (const auto& g : groups) {
      for (unsigned c : g) out += test::record12(c >> 8 & 15, c >> 4 & 15, c & 15);
    }
    return out;
  }

  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Runs zova-doll in the directory; its exit status, standard output in `out`.
  int run(const std::string& args, std::string& out, const std::string& before = "") {
    std::string command = "cd '" + dir_.string() + "' && ";
    command += before;
    command += ZOVA_DOLL_BINARY " " + args + " > stdout 2>&1";
    const int status = std::system(command.c_str());
    out = read("stdout");
    fs::remove(dir_ / "stdout");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The picture's pixels as 0xRRGGBB.
  std::vector<std::uint32_t> pixels(const std::string& name, int& width, int& height) {
    const std::optional<test::DecodedPng> png = test::decodeStrictly(dir_ / name);
    EXPECT_TRUE(png.has_value()) << name;
    std::vector<std::uint32_t> out;
    if (!png) return out;
    width = png->width;
    height = png->height;
    for (std::size_t i = 0; i < png->rgb.size(); i += 3) {
      out.push_back(png->rgb[i] << 16 | png->rgb[i + 1] << 8 | png->rgb[i + 2]);
    }
    return out;
  }

  fs::path dir_;
};

TEST_F(ZovaDoll, DrawsOneSetPixelForPixel) {
  struct Row {
    const char* args;
    std::vector<std::uint32_t> expected;  // 4 x 2
  };
  const std::vector<Row> rows = {
      // Set 0: a.cel at 0,0; b.cel is only in set 1.
      {"--set 0 doll/DOLL.CNF s.png",
       {0xFF0000, 0x111111, 0x111111, 0x111111, 0x111111, 0x111111, 0x111111, 0x111111}},
      // Set 1, group 1: b.cel at 2,0 and a.cel at 1,1.
      {"--set 1 doll/DOLL.CNF s.png",
       {0x222222, 0x222222, 0xFFFF00, 0xFFFF00, 0x222222, 0x00FFFF, 0x222222, 0x222222}},
      // merged.kcf has one group: group 0 in set 1.
      {"--set 1 --replace BODY.kcf=merged.kcf doll/DOLL.CNF s.png",
       {0x0000FF, 0x0000FF, 0x445566, 0x445566, 0x0000FF, 0x112233, 0x0000FF, 0x0000FF}},
      // Set 0 in group 1, set 1 in group 0: the same cels, the other colours.
      {"--set 0 --group 1 doll/DOLL.CNF s.png",
       {0x00FFFF, 0x222222, 0x222222, 0x222222, 0x222222, 0x222222, 0x222222, 0x222222}},
      {"--group 0 --set 1 doll/DOLL.CNF s.png",
       {0x111111, 0x111111, 0x00FF00, 0x00FF00, 0x111111, 0xFF0000, 0x111111, 0x111111}},
      // body.kcf has two groups: its group 0 for group 7.
      {"--set 1 --group 7 doll/DOLL.CNF s.png",
       {0x111111, 0x111111, 0x00FF00, 0x00FF00, 0x111111, 0xFF0000, 0x111111, 0x111111}},
  };
  for (const Row& r : rows) {
    std::string out;
    ASSERT_EQ(run(r.args, out), 0) << r.args << out;
    int w = 0, h = 0;
    EXPECT_EQ(pixels("s.png", w, h), r.expected) << r.args;
    EXPECT_EQ(w, 4) << r.args;
    EXPECT_EQ(h, 2) << r.args;
  }
  std::string out;
  run("--set 1 --replace BODY.kcf=merged.kcf doll/DOLL.CNF s.png", out);
  EXPECT_EQ(
      out, "doll/DOLL.CNF:2: merged.kcf has 1 group, the set uses group 1: its group 0 is drawn\n");
  run("--set 1 --group 7 doll/DOLL.CNF s.png", out);
  EXPECT_EQ(
      out, "doll/DOLL.CNF:2: body.kcf has 2 groups, group 7 was asked for: its group 0 is drawn\n");
}

TEST_F(ZovaDoll, DrawsEverySetSideBySide) {
  std::string out;
  ASSERT_EQ(run("doll/DOLL.CNF all.png", out), 0) << out;
  EXPECT_EQ(out, "");
  int w = 0, h = 0;
  const std::vector<std::uint32_t> all = pixels("all.png", w, h);
  // Two cells as wide as a 20-character caption, side by side.
  const int cell = 20 * 6;
  EXPECT_EQ(w, Margin + 2 * (cell + Margin));
  EXPECT_EQ(h, Margin + 8 + CaptionGap + 2 + Margin);
  ASSERT_EQ(all.size(), static_cast<std::size_t>(w * h));
  const int top = Margin + 8 + CaptionGap;
  auto at = [&](int x, int y) { return all[static_cast<std::size_t>(y * w + x)]; };
  EXPECT_EQ(at(Margin, top), 0xFF0000u) << "set 0, a.cel";
  EXPECT_EQ(at(Margin + 1, top), 0x111111u) << "set 0, background";
  EXPECT_EQ(at(Margin + cell + Margin + 2, top), 0xFFFF00u) << "set 1, b.cel";
  EXPECT_EQ(at(Margin + cell + Margin + 1, top + 1), 0x00FFFFu) << "set 1, a.cel";
  EXPECT_EQ(at(Margin + 4, top), 0x303030u) << "beside the playfield";
  // The caption "set 0, group 0": the s's top row is ink.
  int ink = 0;
  for (int y = Margin; y < Margin + 8; ++y)
    for (int x = Margin; x < Margin + cell; ++x) ink += at(x, y) == 0xD0D0D0u;
  EXPECT_GT(ink, 40);
}

TEST_F(ZovaDoll, SetsPastTheFirstRowAndTheirCaptions) {
  // Seven sets, two rows of them: set s in group s % 2, a.cel at s % 2, 0.
  std::string cnf = "(2,1)\n%body.kcf\n#0 a.cel :0 1 2 3 4 5 6\n";
  for (int s = 0; s < 7; ++s) cnf += s % 2 ? "$1 1,0\n" : "$0 0,0\n";
  write("doll/seven.cnf", cnf);
  std::string out;
  ASSERT_EQ(run("doll/seven.cnf all.png", out), 0) << out;
  EXPECT_EQ(out, "");
  int w = 0, h = 0;
  const std::vector<std::uint32_t> all = pixels("all.png", w, h);
  const int cell = 20 * 6, cellHeight = 8 + CaptionGap + 1;
  ASSERT_EQ(w, Margin + 5 * (cell + Margin));
  ASSERT_EQ(h, Margin + 2 * (cellHeight + Margin));
  for (int s = 0; s < 7; ++s) {
    const int left = Margin + s % 5 * (cell + Margin), top = Margin + s / 5 * (cellHeight + Margin);
    const std::string text = caption(s, s % 2);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < cell; ++x) {
        const std::size_t k = static_cast<std::size_t>(x / 6);
        const bool ink = k < text.size() && x % 6 < 5 &&
                         (sheet::glyph(static_cast<unsigned char>(text[k]))[y] >> (4 - x % 6) & 1);
        ASSERT_EQ(all[static_cast<std::size_t>((top + y) * w + left + x)], ink ? 0xD0D0D0u : 0x303030u)
            << text << " at " << x << "," << y;
      }
    }
    const std::size_t row = static_cast<std::size_t>(top + 8 + CaptionGap) * w + left;
    const std::uint32_t ground = s % 2 ? 0x222222 : 0x111111, cel = s % 2 ? 0x00FFFF : 0xFF0000;
    EXPECT_EQ(all[row], s % 2 ? ground : cel) << "set " << s;
    EXPECT_EQ(all[row + 1], s % 2 ? cel : ground) << "set " << s;
    EXPECT_EQ(all[row + 2], 0x303030u) << "set " << s;
  }
}

// A signal that comes while a large picture is written over an old one ends
// the run then, not once the whole picture is drawn; the old picture stays.
TEST_F(ZovaDoll, ASignalEndsALongWriteAndKeepsTheOldPicture) {
  if (std::system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  // 400 x 400 pixels of 255 colours in no order: a picture of over 200 KB.
  std::vector<unsigned> colors(256);
  std::vector<int> values(400 * 400);
  std::uint32_t state = 12345;
  const auto next = [&] { return state = state * 1103515245u + 12345u, state >> 16; };
  for (unsigned& c : colors) c = next() & 0xFFF;
  for (int& v : values) v = static_cast<int>(next() % 255 + 1);
  write("doll/noise.kcf", kcf12({colors}));
  write("doll/noise.cel", test::celFile(8, 400, 400, 0, 0, values));
  write("doll/noise.cnf", "(400,400)\n%noise.kcf\n#0 noise.cel\n$0 0,0\n");
  std::string out;
  ASSERT_EQ(run("--set 0 doll/noise.cnf s.png", out), 0) << out;
  const std::string old = read("s.png");
  ASSERT_GT(old.size(), 128u * 1024);
  const auto writes = [&](const std::string& trace) {
    std::ifstream in(dir_ / trace);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find("write(") != std::string::npos;
    fs::remove(dir_ / trace);
    return n;
  };
  // A sanitizer's leak check cannot run under strace.
  const std::string strace = "ASAN_OPTIONS=detect_leaks=0 strace -f -e trace=write ";
  ASSERT_EQ(run("--set 0 doll/noise.cnf s.png", out, strace + "-o all.trace "), 0) << out;
  const int all = writes("all.trace");
  ASSERT_GT(all, 20);
  EXPECT_NE(run("--set 0 doll/noise.cnf s.png", out,
                strace + "-o cut.trace -e inject=write:signal=TERM:when=10 "),
            0);
  // Past the first 64 KiB, the next write ends it.
  EXPECT_LT(writes("cut.trace"), all / 2) << "of " << all;
  EXPECT_EQ(read("s.png"), old);
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().rfind(".zova-", 0), std::string::npos);
  }
}

TEST_F(ZovaDoll, ALargeDollNeedsTheMemoryOfOneRowOfSetsAndNoMoreIsAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit and the address sanitizer do not go together";
#endif
  // Ten sets of 1024 x 1024: a row of five sets and one set is 19 MiB, all
  // ten and their picture 66 MiB.
  std::string cnf = "(1024,1024)\n%body.kcf\n#0 a.cel\n";
  for (int s = 0; s < 10; ++s) cnf += "$0 0,0\n";
  write("doll/ten.cnf", cnf);
  std::string out;
  EXPECT_EQ(run("doll/ten.cnf all.png", out, "ulimit -v 40000 && "), 0) << out;
  EXPECT_EQ(out, "");
  int w = 0, h = 0;
  EXPECT_EQ(pixels("all.png", w, h).size(), static_cast<std::size_t>(5168 * 2096));
  EXPECT_EQ(run("doll/ten.cnf less.png", out, "ulimit -v 20000 && "), 1);
  EXPECT_EQ(out, "zova-doll: not enough memory to draw the doll.\n");
  EXPECT_FALSE(fs::exists(dir_ / "less.png"));
}

// Small dolls of the rules a viewer draws by, over one palette of red
// (the background), white, black and grey 204.
class ZovaDollViewer : public ZovaDoll {
 protected:
  ZovaDollViewer() {
    fs::create_directory(dir_ / "v");
    write("v/v.kcf", kcf12({{0xF00, 0xFFF, 0x000, 0xCCC}}));
    for (const auto& [name, value] :
         {std::pair{"one", 1}, {"black", 2}, {"grey", 3}, {"eye", 2}, {"alt", 2}}) {
      write(std::string("v/") + name + ".cel", test::celFile(8, 1, 1, 0, 0, {value}));
    }
    write("v/wide.cel", test::celFile(8, 2, 2, 0, 0, {2, 2, 2, 2}));
  }
};

TEST_F(ZovaDollViewer, DrawsAsAViewerDoes) {
  constexpr std::uint32_t Red = 0xFF0000, White = 0xFFFFFF, Black = 0x000000;
  struct Row {
    const char* name;
    std::string cnf;
    int width, height;
    std::vector<std::uint32_t> expected;
    std::string out;
  };
  const std::vector<Row> rows = {
      // White at transparency 200: 0 + 255 * 55 / 255 = 55.
      {"veil", "(1,1)\n%v.kcf\n#0 one.cel ;%t200\n$0 0,0\n", 1, 1, {0xFF3737}, ""},
      {"lenient",
       "(3,1)\n%v.kcf\n#1.\tone.cel\n#0 black.cel :0 1 2 4\t:apron\n$0 0,0 2,0\n",
       3,
       1,
       {Black, Red, White},
       "v/lenient.cnf:3: one.cel: no FIX after the object number's \".\": read as FIX 0\n"
       "v/lenient.cnf:4: black.cel: text after the set list begins no \";\" comment: ignored\n"},
      // eye.cel unmapped; one.cel at transparency 150 (255 * 105 / 255);
      // grey.cel moved to 1,1; alt.cel turned off.
      {"opened",
       "(3,2)\n%v.kcf\n#0 eye.cel\n#1 one.cel\n#2 grey.cel\n#3 alt.cel\n$0 0,0 1,0 0,0 2,0\n"
       ";@EventHandler\n;@initialize()\n;@ unmap(\"eye.cel\") transparent(\"one.cel\",100)\n"
       ";@ transparent(#1,50) move(#2,1,1)\n;@begin() altmap(#3)\n"
       ";@press(\"one.cel\") unmap(\"one.cel\")\n",
       3,
       2,
       {Red, 0xFF6969, Red, Red, 0xCCCCCC, Red},
       ""},
      {"edges",
       "(3,2)\n%v.kcf\n#0 one.cel\n#1 wide.cel\n$0 -1,-1 2,1\n",
       3,
       2,
       {White, Black, Black, Red, Black, Black},
       "v/edges.cnf:5: object 0 of set 0 lies past an edge of the playfield: moved to 0,0\n"
       "v/edges.cnf:5: object 1 of set 0 lies past an edge of the playfield: moved to 1,0\n"},
  };
  for (const Row& r : rows) {
    write(std::string("v/") + r.name + ".cnf", r.cnf);
    std::string out;
    ASSERT_EQ(run(std::string("--set 0 v/") + r.name + ".cnf s.png", out), 0) << r.name << out;
    EXPECT_EQ(out, r.out) << r.name;
    int w = 0, h = 0;
    EXPECT_EQ(pixels("s.png", w, h), r.expected) << r.name;
    EXPECT_EQ(w, r.width) << r.name;
    EXPECT_EQ(h, r.height) << r.name;
  }
}

TEST_F(ZovaDollViewer, DrawsALargePlayfield) {
  write("v/large.cnf", "(1500,600)\n%v.kcf\n#0 one.cel\n#1 black.cel\n$0 1499,599 0,0\n");
  std::string out;
  ASSERT_EQ(run("--set 0 v/large.cnf s.png", out), 0) << out;
  EXPECT_EQ(out, "");
  int w = 0, h = 0;
  std::vector<std::uint32_t> expected(1500 * 600, 0xFF0000);
  expected.front() = 0x000000;
  expected.back() = 0xFFFFFF;
  EXPECT_EQ(pixels("s.png", w, h), expected);
  EXPECT_EQ(w, 1500);
  EXPECT_EQ(h, 600);
}

TEST_F(ZovaDollViewer, ASetWithNoCelsIsReportedNotDrawn) {
  // Set 1 has a set line, but no cel names it.
  write("v/empty.cnf", "(2,1)\n%v.kcf\n#0 one.cel :0 2\n$0 0,0\n$0 1,0\n$0 1,0\n");
  const std::string report = "v/empty.cnf:5: set 1 shows no cel: a viewer does not offer it\n";
  std::string out;
  ASSERT_EQ(run("v/empty.cnf all.png", out), 0);
  EXPECT_EQ(out, report);
  int w = 0, h = 0;
  const std::vector<std::uint32_t> all = pixels("all.png", w, h);
  // Sets 0 and 2 side by side, captioned.
  const int cell = 20 * 6, top = Margin + 8 + CaptionGap;
  EXPECT_EQ(w, Margin + 2 * (cell + Margin));
  ASSERT_EQ(all.size(), static_cast<std::size_t>(w * h));
  auto at = [&](int x, int y) { return all[static_cast<std::size_t>(y * w + x)]; };
  EXPECT_EQ(at(Margin, top), 0xFFFFFFu) << "set 0";
  EXPECT_EQ(at(Margin + cell + Margin, top), 0xFF0000u) << "set 2";
  EXPECT_EQ(at(Margin + cell + Margin + 1, top), 0xFFFFFFu) << "set 2";
  EXPECT_EQ(run("--set 1 v/empty.cnf one.png", out), 1);
  EXPECT_EQ(out, report);
  EXPECT_FALSE(fs::exists(dir_ / "one.png"));
}

TEST_F(ZovaDoll, ReportsAndDrawsTheRest) {
  write("doll/bad.cnf", "(2,1)\n%body.kcf\n#0 a.cel\n#1 gone.cel\n#x\n$0 1,0 0,0\n");
  std::string out;
  ASSERT_EQ(run("--set 0 doll/bad.cnf s.png", out), 0);
  EXPECT_EQ(out,
            "doll/bad.cnf:5: the cel line cannot be read\n"
            "doll/bad.cnf:4: gone.cel cannot be opened\n");
  int w = 0, h = 0;
  EXPECT_EQ(pixels("s.png", w, h), (std::vector<std::uint32_t>{0x111111, 0xFF0000}));
  // A palette file of no group at all, in set 1.
  write("doll/none.kcf", test::kcfHeader(12, 3, 0));
  write("doll/clear.cel", test::celFile(8, 1, 1, 0, 0, {0}));
  write("doll/none.cnf", "(1,1)\n%none.kcf\n#0 clear.cel\n$0 0,0\n$1 0,0\n");
  ASSERT_EQ(run("--set 1 doll/none.cnf s.png", out), 0);
  EXPECT_EQ(out, "doll/none.cnf:2: none.kcf has no palette group: its colours are drawn black\n");
  EXPECT_EQ(pixels("s.png", w, h), std::vector<std::uint32_t>{0});
}

TEST_F(ZovaDoll, NamesStayInsideTheDollAndOnlyRegularFilesAreRead) {
  write("secret.kcf", kcf12({{0xABC}}));
  fs::create_symlink("../secret.kcf", dir_ / "doll/link.kcf");
  fs::create_symlink("BODY.KCF", dir_ / "doll/inner.kcf");
  fs::create_directory(dir_ / "doll/dir.cel");
  ASSERT_EQ(mkfifo((dir_ / "doll/fifo.kcf").c_str(), 0600), 0);
  struct Row {
    std::string line;  // the configuration's second line
    std::string out;   // after "doll/x.cnf:2: "
    std::uint32_t ground;
  };
  const std::string outside = " lies outside the doll's folder: not read\n";
  const std::vector<Row> rows = {
      {"%../secret.kcf", "../secret.kcf" + outside, 0},
      {"%sub\\..\\..\\secret.kcf", "sub\\..\\..\\secret.kcf" + outside, 0},
      {"%/etc/passwd", "/etc/passwd" + outside, 0},
      {"%/dev/stdin", "/dev/stdin" + outside, 0},
      {"%C:\\SECRET.KCF", "C:\\SECRET.KCF" + outside, 0},
      {"%LINK.KCF", "LINK.KCF" + outside, 0},
      {"%fifo.kcf", "fifo.kcf is not a regular file: not read\n", 0},
      {"%dir.cel", "dir.cel is not a regular file: not read\n", 0},
      {"%inner.kcf", "", 0x111111},  // a link that stays inside
      {"%parts\\B.KCF", "", 0x334455},  // DOS folders, read from doll/parts/b.kcf
      {"%e\x1b[2J\x7f.kcf", "e\\x1b[2J\\x7f.kcf cannot be opened\n", 0},
  };
  write("doll/clear.cel", test::celFile(8, 1, 1, 0, 0, {0}));
  fs::create_directory(dir_ / "doll/parts");
  write("doll/parts/b.kcf", kcf12({{0x345}}));
  for (const Row& r : rows) {
    write("doll/x.cnf", "(1,1)\n" + r.line + "\n#0 clear.cel\n$0 0,0\n");
    std::string out;
    ASSERT_EQ(run("--set 0 doll/x.cnf s.png", out), 0) << r.line;
    EXPECT_EQ(out, r.out.empty() ? "" : "doll/x.cnf:2: " + r.out) << r.line;
    int w = 0, h = 0;
    EXPECT_EQ(pixels("s.png", w, h), std::vector<std::uint32_t>{r.ground}) << r.line;
  }
  // A cel's name, and a replacement that is not a regular file.
  write("doll/x.cnf", "(1,1)\n%body.kcf\n#0 dir.cel\n#0 ../doll/a.cel\n$0 0,0\n");
  std::string out;
  ASSERT_EQ(run("--set 0 --replace body.kcf=doll/fifo.kcf doll/x.cnf s.png", out), 0);
  EXPECT_EQ(out,
            "doll/x.cnf:3: dir.cel is not a regular file: not read\n"
            "doll/x.cnf:4: ../doll/a.cel lies outside the doll's folder: not read\n"
            "doll/x.cnf:2: doll/fifo.kcf is not a regular file: not read\n");
}

TEST_F(ZovaDoll, AFileNamedByManyLinesIsReadOnceAndADollsWorkIsBounded) {
  // A cel of 1 MiB named by 200 lines, each in every set: once checked, the
  // 103rd line would take the doll past 1024 MiB of pixels.
  write("doll/big.cel", test::celFile(8, 1024, 1024, 0, 0, std::vector<int>(1024 * 1024, 1)));
  std::string cnf = "(1024,1024)\n%body.kcf\n";
  for (int i = 0; i < 200; ++i) cnf += "#0 big.cel\n";
  write("doll/many.cnf", cnf + "$0 0,0\n");
  std::string out;
  ASSERT_EQ(run("--set 0 doll/many.cnf s.png", out), 0);
  EXPECT_EQ(out,
            "doll/many.cnf:105: big.cel: the doll's cels come to more than 1024 MiB of pixels to "
            "draw: it and the cel lines after it are not drawn\n");
  int w = 0, h = 0;
  EXPECT_EQ(pixels("s.png", w, h), std::vector<std::uint32_t>(1024 * 1024, 0xFF0000));
  // Each line that names a file again has the reports of its own.
  write("doll/many.cnf", "(1,1)\n%body.kcf\n%BODY.KCF\n#0 gone.cel\n#1 GONE.CEL\n$0 0,0 0,0\n");
  ASSERT_EQ(run("--set 0 --replace body.kcf=missing.kcf doll/many.cnf s.png", out), 0);
  EXPECT_EQ(out,
            "doll/many.cnf:4: gone.cel cannot be opened\n"
            "doll/many.cnf:5: GONE.CEL cannot be opened\n"
            "doll/many.cnf:2: missing.kcf cannot be opened\n"
            "doll/many.cnf:3: missing.kcf cannot be opened\n");
}

TEST_F(ZovaDoll, CelsOfNoSizeColoursBeyondThePaletteAndNoSetLine) {
  write("doll/empty.cel", test::celFile(8, 0, 3, 0, 0, {}));
  write("doll/flat.cel", test::celFile(8, 3, 0, 0, 0, {}));
  write("doll/beyond.cel", test::celFile(8, 3, 1, 0, 0, {7, 9, 2}));
  struct Row {
    std::string cnf;
    std::string out;
    std::vector<std::uint32_t> pixels;  // 3 x 1
  };
  const std::vector<Row> rows = {
      // Nothing to draw, nothing to say.
      {"(3,1)\n%body.kcf\n#0 empty.cel\n#0 flat.cel\n$0 0,0\n", "", {0x111111, 0x111111, 0x111111}},
      // Two colours beyond the three of the palette: one report.
      {"(3,1)\n%body.kcf\n#0 beyond.cel\n$0 0,0\n",
       "doll/c.cnf:3: beyond.cel uses colour 7 beyond the 3 colours of its palette: drawn black\n",
       {0, 0, 0x00FF00}},
      // No set line at all: set 0 in group 0.
      {"(3,1)\n%body.kcf\n#0 a.cel\n", "doll/c.cnf: set 0 has no set line: group 0 used\n",
       {0xFF0000, 0x111111, 0x111111}},
  };
  for (const Row& r : rows) {
    write("doll/c.cnf", r.cnf);
    std::string out;
    ASSERT_EQ(run("doll/c.cnf all.png", out), 0) << r.cnf;
    EXPECT_EQ(out, r.out) << r.cnf;
    ASSERT_EQ(run("--set 0 doll/c.cnf s.png", out), 0) << r.cnf;
    int w = 0, h = 0;
    EXPECT_EQ(pixels("s.png", w, h), r.pixels) << r.cnf;
  }
}

TEST_F(ZovaDoll, RefusesMisuse) {
  const std::string usage =
      "usage : zova-doll [--set N] [--group G] [--replace NAME.KCF=FILE.kcf]... "
      "[--events FILE] [--after MS] DOLL.cnf|ARCHIVE.lzh[#NAME.cnf] "
      "OUT.png\n";
  write("old.png", "\x89PNG\r\n\x1a\nold");
  write("notes.txt", "keep me");
  struct Row {
    const char* args;
    int status;
    std::string out;
  };
  const std::vector<Row> rows = {
      {"old.png doll/DOLL.CNF", 255, usage},    // swapped
      {"doll/DOLL.CNF notes.txt", 255, usage},  // not .png
      {"doll/DOLL.CNF", 255, usage},
      {"--set x doll/DOLL.CNF s.png", 255, "zova-doll: --set takes a set from 0 to 9, not \"x\".\n" + usage},
      {"--group 256 doll/DOLL.CNF s.png", 255,
       "zova-doll: --group takes a palette group from 0 to 255, not \"256\".\n" + usage},
      {"--after 86400001 doll/DOLL.CNF s.png", 255,
       "zova-doll: --after takes milliseconds from 0 to 86400000, not \"86400001\".\n" + usage},
      {"--after -1 doll/DOLL.CNF s.png", 255,
       "zova-doll: --after takes milliseconds from 0 to 86400000, not \"-1\".\n" + usage},
      {"--frobnicate doll/DOLL.CNF s.png", 255, usage},
      {"old.png new.png", 1, "old.png is a PNG picture, not a configuration.\n"},
      {"missing.cnf new.png", 1, "missing.cnf: cannot be opened or read\n"},
      {"- new.png", 1, "-: cannot be opened or read\n"},
      {"doll/DOLL.CNF missing/new.png", 1, "missing/new.png cannot be written.\n"},
      {"doll/DOLL.CNF .png", 255, usage},
      {"doll/DOLL.CNF doll/.png", 255, usage},
      {"--set 9 doll/DOLL.CNF s9.png", 1, "doll/DOLL.CNF: set 9 shows no cel: a viewer does not offer it\n"},
  };
  for (const Row& r : rows) {
    std::string out;
    EXPECT_EQ(run(r.args, out), r.status) << r.args;
    EXPECT_EQ(out, r.out) << r.args;
  }
  write("notes.png", "not a picture");
  std::string out;
  EXPECT_EQ(run("doll/DOLL.CNF notes.png", out), 255);
  EXPECT_EQ(read("notes.png"), "not a picture");
  EXPECT_EQ(read("notes.txt"), "keep me");
  EXPECT_FALSE(fs::exists(dir_ / "new.png"));
  EXPECT_EQ(run("doll/DOLL.CNF old.png", out), 0) << "a picture is replaced";
  int w = 0, h = 0;
  EXPECT_FALSE(pixels("old.png", w, h).empty());
}

class ZovaDollArchive : public ZovaDoll {
 protected:
  ZovaDollArchive() {
    for (const char* name : {"DOLL.CNF", "BODY.KCF", "a.cel", "B.Cel"}) {
      files_.push_back({std::string("doll\\") + name, read(std::string("doll/") + name)});
    }
    files_.insert(files_.begin(), {"readme.txt", "hello"});
  }
  void SetUp() override {
    if (!ZOVA_DOLL_LZH) GTEST_SKIP() << "zova-doll was built without liblhasa";
  }
  std::vector<test::LzhFile> files_;
};

TEST_F(ZovaDoll, WithoutLiblhasaAnArchiveIsRefused) {
  if (ZOVA_DOLL_LZH) GTEST_SKIP() << "zova-doll was built with liblhasa";
  write("doll.lzh", test::lzhArchive({{"a.cnf", "(1,1)\n"}}, false));
  std::string out;
  EXPECT_EQ(run("doll.lzh s.png", out), 1);
  EXPECT_EQ(out, "zova-doll was built without LZH archives: unpack doll.lzh first.\n");
  EXPECT_FALSE(fs::exists(dir_ / "s.png"));
}

TEST_F(ZovaDollArchive, DrawsAsTheUnpackedDoll) {
  write("stored.lzh", test::lzhArchive(files_, false));
  write("coded.LZH", test::lzhArchive(files_, true));
  struct Row {
    const char* options;
    const char* archived;  // the doll's argument
  };
  const std::vector<Row> rows = {
      {"--set 0", "stored.lzh"},
      {"--set 1", "coded.LZH"},
      {"", "coded.LZH#doll/doll.cnf"},
      {"--set 1 --replace BODY.kcf=merged.kcf", "stored.lzh#DOLL\\DOLL.CNF"},
      {"--replace body.KCF=merged.kcf", "coded.LZH"},  // every set
  };
  for (const Row& r : rows) {
    std::string out;
    ASSERT_EQ(run(std::string(r.options) + " doll/DOLL.CNF unpacked.png", out), 0) << r.archived;
    ASSERT_EQ(run(std::string(r.options) + " '" + r.archived + "' archived.png", out), 0)
        << r.archived << out;
    int w = 0, h = 0, w2 = 0, h2 = 0;
    const std::vector<std::uint32_t> unpacked = pixels("unpacked.png", w, h);
    EXPECT_FALSE(unpacked.empty()) << r.archived;
    EXPECT_EQ(pixels("archived.png", w2, h2), unpacked) << r.archived;
    EXPECT_EQ(w2, w) << r.archived;
    EXPECT_EQ(h2, h) << r.archived;
  }
  std::string out;
  run("--set 1 --replace BODY.kcf=merged.kcf coded.LZH s.png", out);
  EXPECT_EQ(out,
            "coded.LZH#doll/DOLL.CNF:2: merged.kcf has 1 group, the set uses group 1: its group 0 "
            "is drawn\n");
}

TEST_F(ZovaDollArchive, BigFileInManyBlocks) {
  // A cel of 300 x 300 bytes takes two -lh5- blocks.
  std::vector<int> pixels(300 * 300, 1);
  pixels[299 * 300 + 299] = 2;
  write("doll/big.cnf", "(300,300)\n%body.kcf\n#0 big.cel\n$0 0,0\n");
  write("doll/big.cel", test::celFile(8, 300, 300, 0, 0, pixels));
  files_ = {{"big.cnf", read("doll/big.cnf")},
            {"body.kcf", read("doll/BODY.KCF")},
            {"big.cel", read("doll/big.cel")}};
  write("big.lzh", test::lzhArchive(files_, true));
  std::string out;
  ASSERT_EQ(run("doll/big.cnf unpacked.png", out), 0) << out;
  ASSERT_EQ(run("big.lzh archived.png", out), 0) << out;
  EXPECT_EQ(out, "");
  EXPECT_EQ(read("archived.png"), read("unpacked.png"));
}

TEST_F(ZovaDollArchive, BadArchivesAreNamed) {
  const std::string stored = test::lzhArchive(files_, false);
  // The CRC of B.Cel, the last file, made wrong (and its header's checksum
  // kept right, or wrong too); and the archive cut inside it.
  const std::size_t last = stored.size() - 1 - files_.back().bytes.size();
  const std::size_t lastHeader = last - 24 - files_.back().name.size();  // a level 0 header
  std::string badHeader = stored;
  badHeader[last - 2] ^= 1;
  std::string badCrc = badHeader;
  unsigned sum = 0;
  for (std::size_t i = lastHeader + 2; i < last; ++i) sum += static_cast<unsigned char>(badCrc[i]);
  badCrc[lastHeader + 1] = static_cast<char>(sum & 0xFF);
  write("header.lzh", badHeader);
  const std::string cut = stored.substr(0, stored.size() - 4);
  write("crc.lzh", badCrc);
  write("cut.lzh", cut);
  write("text.lzh", "not an archive at all, only text");
  write("empty.lzh", "");
  write("nocnf.lzh", test::lzhArchive({{"a.cel", read("doll/a.cel")}}, false));
  struct Row {
    const char* doll;
    int status;
    std::string out;
  };
  const std::string missing = ":4: b.cel cannot be opened\n";
  const std::vector<Row> rows = {
      {"crc.lzh", 0,
       "crc.lzh: doll/B.Cel is damaged; it and the files after it are left "
       "out.\ncrc.lzh#doll/DOLL.CNF" +
           missing},
      {"cut.lzh", 0,
       "cut.lzh: doll/B.Cel is damaged; it and the files after it are left "
       "out.\ncut.lzh#doll/DOLL.CNF" +
           missing},
      {"header.lzh", 0,
       "header.lzh: a file header is damaged; the files from there on are left out.\n"
       "header.lzh#doll/DOLL.CNF" +
           missing},
      {"text.lzh", 1, "text.lzh is not an LZH archive.\n"},
      {"empty.lzh", 1, "empty.lzh is not an LZH archive.\n"},
      {"gone.lzh", 1, "gone.lzh cannot be read.\n"},
      {"nocnf.lzh", 1, "nocnf.lzh holds no configuration (.cnf).\n"},
      {"crc.lzh#other.cnf", 1,
       "crc.lzh: doll/B.Cel is damaged; it and the files after it are left "
       "out.\ncrc.lzh holds no other.cnf.\n"},
  };
  for (const Row& r : rows) {
    std::string out;
    EXPECT_EQ(run(std::string("--set 1 '") + r.doll + "' s.png", out), r.status) << r.doll;
    EXPECT_EQ(out, r.out) << r.doll;
  }
  // Set 1 without b.cel: a.cel at 1,1 on the background of group 1.
  std::string out;
  ASSERT_EQ(run("--set 1 crc.lzh s.png", out), 0);
  int w = 0, h = 0;
  EXPECT_EQ(pixels("s.png", w, h),
            (std::vector<std::uint32_t>{0x222222, 0x222222, 0x222222, 0x222222, 0x222222, 0x00FFFF,
                                        0x222222, 0x222222}));
}

// The archive with the level 0 header at `at` changed by `edit` (its bytes
// from the header's size byte on), its checksum made right again.
template <typename Edit>
std::string editHeader(std::string archive, std::size_t at, Edit edit) {
  edit(&archive[at]);
  const std::size_t size = static_cast<unsigned char>(archive[at]);
  unsigned sum = 0;
  for (std::size_t i = at + 2; i < at + 2 + size; ++i) sum += static_cast<unsigned char>(archive[i]);
  archive[at + 1] = static_cast<char>(sum & 0xFF);
  return archive;
}

TEST_F(ZovaDollArchive, ArchiveFaultsAreNamedAsWhatTheyAre) {
  // The first file: readme.txt; the second, at `second`: doll\DOLL.CNF.
  const std::string stored = test::lzhArchive(files_, false);
  const std::size_t second = 24 + files_[0].name.size() + files_[0].bytes.size();
  auto method = [](const char* m) { return [m](char* h) { std::memcpy(h + 2, m, 5); }; };
  write("lh9.lzh", editHeader(stored, second, method("-lh9-")));
  write("xxx.lzh", editHeader(stored, second, method("-x\x1b" "x-")));
  write("lhd.lzh", editHeader(stored, second, method("-lhd-")));
  // Its original size 16 MiB and a byte.
  write("huge.lzh", editHeader(stored, second, [](char* h) {
    h[11] = 1, h[12] = 0, h[13] = 0, h[14] = 1;
  }));
  write("cuthead.lzh", stored.substr(0, second + 12));
  write("cutfirst.lzh", stored.substr(0, 12));
  std::vector<test::LzhFile> emptyFirst = files_;
  emptyFirst[0].bytes.clear();
  write("emptyfirst.lzh", test::lzhArchive(emptyFirst, true));
  // A folder's entry whose original size is 0 but that carries the packed
  // bytes its header gives.
  write("lhd0.lzh", editHeader(stored, second, [&](char* h) {
    method("-lhd-")(h);
    h[11] = h[12] = h[13] = h[14] = 0;
  }));
  // Slack: the last file's packed size 3 bytes more than its data, those
  // bytes there, then the closing 0, or then a damaged header.
  const std::size_t lastAt = stored.size() - 1 - files_.back().bytes.size() - 24 -
                             files_.back().name.size();
  std::string slack = editHeader(stored.substr(0, stored.size() - 1), lastAt, [](char* h) {
    h[7] = static_cast<char>(static_cast<unsigned char>(h[7]) + 3);
  });
  slack.append("\xff\xfe\xfd");
  std::string slackBad = slack;
  slack.push_back('\0');
  write("slack.lzh", slack);
  slackBad.append("\x16\x00-lh0-", 7).append(20, 'x');
  write("slackbad.lzh", slackBad);
  // One file more than an archive gives.
  std::vector<test::LzhFile> many = files_;
  for (int i = static_cast<int>(many.size()); i <= MaxArchiveFiles; ++i) {
    std::string name = std::to_string(i);
    name.insert(0, 1, 'f').append(".txt");
    many.push_back({name, "x"});
  }
  write("many.lzh", test::lzhArchive(many, false));
  struct Row {
    const char* doll;
    int status;
    std::string out;
  };
  const std::string left = "; it and the files after it are left out.\n";
  const std::vector<Row> rows = {
      {"lh9.lzh", 1,
       "lh9.lzh: doll/DOLL.CNF is packed with -lh9-, which zova-doll cannot unpack" + left +
           "lh9.lzh holds no configuration (.cnf).\n"},
      {"xxx.lzh", 1,
       "xxx.lzh: doll/DOLL.CNF is packed with -x?x-, which zova-doll cannot unpack" + left +
           "xxx.lzh holds no configuration (.cnf).\n"},
      // A folder's entry that holds data.
      {"lhd.lzh", 1,
       "lhd.lzh: doll/DOLL.CNF is damaged" + left + "lhd.lzh holds no configuration (.cnf).\n"},
      {"huge.lzh", 1,
       "huge.lzh: doll/DOLL.CNF is too large to unpack" + left +
           "huge.lzh holds no configuration (.cnf).\n"},
      {"cuthead.lzh", 1,
       "cuthead.lzh: the archive ends early, inside a file header; the files from there on are "
       "left out.\ncuthead.lzh holds no configuration (.cnf).\n"},
      {"cutfirst.lzh", 1,
       "cutfirst.lzh: the archive ends early, inside a file header; the files from there on are "
       "left out.\ncutfirst.lzh holds no configuration (.cnf).\n"},
      {"emptyfirst.lzh", 0, ""},
      {"lhd0.lzh", 1,
       "lhd0.lzh: doll/DOLL.CNF is damaged" + left + "lhd0.lzh holds no configuration (.cnf).\n"},
      {"slack.lzh", 0, ""},
      {"slackbad.lzh", 0, "slackbad.lzh: a file header is damaged; the files from there on are left out.\n"},
      {"many.lzh", 0, "many.lzh: f4096.txt is past the 4096 files a doll holds" + left},
      {"fifo.lzh", 1, "fifo.lzh is not a regular file: not read.\n"},
  };
  ASSERT_EQ(mkfifo((dir_ / "fifo.lzh").c_str(), 0600), 0);
  for (const Row& r : rows) {
    std::string out;
    EXPECT_EQ(run(std::string("--set 1 '") + r.doll + "' s.png", out), r.status) << r.doll;
    EXPECT_EQ(out, r.out) << r.doll;
  }
}

TEST_F(ZovaDollArchive, AnArchiveFarPastTheBoundIsRefusedUnread) {
  // A sparse file of 6 GiB: its size alone refuses it.
  write("huge.lzh", "");
  fs::resize_file(dir_ / "huge.lzh", std::uintmax_t{6} << 30);
  std::string out;
  EXPECT_EQ(run("huge.lzh s.png", out), 1);
  EXPECT_EQ(out, "huge.lzh is too large to unpack.\n");
  EXPECT_FALSE(fs::exists(dir_ / "s.png"));
  // What it read of the archive, where strace can tell: at most the few
  // bytes that tell a picture from a configuration.
  if (std::system("strace -V > /dev/null 2>&1") != 0) return;
  ASSERT_EQ(run("huge.lzh s.png", out, "strace -o trace -P huge.lzh -e trace=read "), 1);
  std::size_t bytes = 0;
  std::ifstream trace(dir_ / "trace");
  for (std::string line; std::getline(trace, line);) {
    const std::size_t equals = line.rfind("= ");
    if (line.rfind("read(", 0) == 0 && equals != std::string::npos) {
      bytes += std::stoul(line.substr(equals + 2));
    }
  }
  EXPECT_LE(bytes, 16u);
}

// The rules of play, each on a doll of a few pixels, through a file of
// events as a viewer's user would give them.
TEST_F(ZovaDollViewer, PlaysAsAViewerDoes) {
  constexpr std::uint32_t Red = 0xFF0000, Black = 0, Grey = 0xCCCCCC,
                          Blue = 0x0000FF;
  write("v/holed.cel", test::celFile(8, 2, 1, 0, 0, {0, 3}));
  write("v/two.kcf", kcf12({{0xF00, 0xFFF, 0x000, 0xCCC}, {0x00F, 0xFFF, 0x000, 0xCCC}}));
  const std::string holed = "(4,1)\n%v.kcf\n#0 holed.cel\n#1 black.cel\n$0 0,0 0,0\n";
  const std::string fixed = "(4,1)\n%v.kcf\n#0.2 holed.cel\n#1 black.cel\n$0 0,0 0,0\n";
  const std::string sets = "(4,1)\n%two.kcf\n#0 black.cel\n$0 0,0\n$0 1,0\n";
  struct Row {
    const char* name;
    std::string cnf;
    const char* events;
    int set;
    std::vector<std::uint32_t> expected;  // 4 x 1
    std::string out = "";
  };
  const std::vector<Row> rows = {
      {"as opened", holed, "", 0, {Black, Grey, Red, Red}},
      {"a press through a 0 pixel takes the cel below", holed, "drag 0,0 2,0\n", 0,
       {Red, Grey, Black, Red}},
      {"by the pointer's displacement, and no raise", holed, "drag 0,0 2,0\ndrag 1,0 2,0\n", 0,
       {Red, Red, Grey, Red}},
      {"kept inside the playfield", holed, "drag 1,0 9,0\ndrag 0,0 -3,0\n", 0,
       {Black, Red, Red, Grey}},
      {"a fix of 2 moves on the second press", fixed, "click 1,0\ndrag 1,0 3,0\n", 0,
       {Black, Red, Red, Grey}},
      {"and not on the first", fixed, "drag 1,0 3,0\n", 0, {Black, Grey, Red, Red}},
      {"a fix of 3 on neither", "(4,1)\n%v.kcf\n#0.3 holed.cel\n#0.1 holed.cel\n$0 0,0\n",
       "click 1,0\ndrag 1,0 3,0\n", 0, {Red, Grey, Red, Red}},
      {"an invisible cel is hit", "(4,1)\n%v.kcf\n#0 one.cel ;%t255\n#1 black.cel\n$0 0,0 0,0\n",
       "drag 0,0 2,0\n", 0, {Black, Red, Red, Red}},
      {"an unmapped one is not",
       "(4,1)\n%v.kcf\n#0 one.cel\n#1 black.cel\n$0 0,0 0,0\n;@EventHandler\n"
       ";@initialize() unmap(\"one.cel\")\n",
       "drag 0,0 2,0\n", 0, {Red, Red, Black, Red}},
      {"a drag moves the shown set's position only", sets, "drag 0,0 2,0\n", 1,
       {Red, Black, Red, Red}},
      {"changeset during a press: set N's own positions",
       sets + ";@EventHandler\n;@catch(#0) changeset(1)\n", "drag 0,0 2,0\n", 1,
       {Red, Red, Red, Black}},
      {"and set 0 kept", sets + ";@EventHandler\n;@catch(#0) changeset(1)\n", "drag 0,0 2,0\n", 0,
       {Black, Red, Red, Red}},
      {"a set keeps its group", sets, "group 1\nset 1\nset 0\n", 0, {Black, Blue, Blue, Blue}},
      {"the other its own", sets, "group 1\nset 1\n", 1, {Red, Black, Red, Red}},
      {"changecol and col", sets + ";@EventHandler\n;@press(#0) changecol(1)\n;@col(1) move(#0,1,0)\n",
       "click 0,0\n", 0, {Blue, Black, Blue, Blue}},
      {"FKiSS moves kept inside",
       "(4,1)\n%v.kcf\n#0 black.cel\n#1 grey.cel\n$0 0,0 1,0\n;@EventHandler\n"
       ";@initialize() move(#0,9,0) movebyx(#1,#0,-1)\n",
       "", 0, {Red, Red, Grey, Black}},
      {"a drop on a cel: collide",
       "(4,1)\n%v.kcf\n#0 black.cel\n#1 grey.cel\n$0 0,0 2,0\n;@EventHandler\n"
       ";@collide(\"black.cel\",\"grey.cel\") unmap(\"grey.cel\")\n",
       "drag 0,0 1,0\nclick 1,0\ndrag 1,0 2,0\n", 0, {Red, Red, Black, Red}},
      {"notify says its text and play goes on",
       "(4,1)\n%v.kcf\n#0 black.cel\n$0 0,0\n;@EventHandler\n;@release(#0) notify(\"Hello\")\n",
       "drag 0,0 3,0\n", 0, {Red, Red, Red, Black}, "v/p.cnf:6: notify: Hello\n"},
  };
  for (const Row& r : rows) {
    write("v/p.cnf", r.cnf);
    write("ev.txt", r.events);
    std::string out;
    ASSERT_EQ(run("--events ev.txt --set " + std::to_string(r.set) + " v/p.cnf s.png", out), 0)
        << r.name << out;
    EXPECT_EQ(out, r.out) << r.name;
    int w = 0, h = 0;
    EXPECT_EQ(pixels("s.png", w, h), r.expected) << r.name;
  }
}

// A blinking eye as real dolls make it: the closed lid over the open eye,
// mapped by one timer and unmapped by the next.
TEST_F(ZovaDollViewer, TheEyeBlinksInDollTime) {
  write("v/open.cel", test::celFile(8, 2, 1, 0, 0, {1, 1}));
  write("v/shut.cel", test::celFile(8, 2, 1, 0, 0, {2, 2}));
  write("v/eye.cnf",
        "(4,1)\n%v.kcf\n#3 shut.cel\n#3 open.cel\n$0 * * * 1,0\n;@EventHandler\n"
        ";@initialize() unmap(\"shut.cel\")\n;@begin() timer(1,1000)\n"
        ";@alarm(1) map(\"shut.cel\") timer(2,150)\n"
        ";@alarm(2) unmap(\"shut.cel\") timer(1,3000)\n");
  constexpr std::uint32_t Red = 0xFF0000, White = 0xFFFFFF, Black = 0;
  for (const auto& [after, eye] : {std::pair{"0", White}, {"999", White}, {"1100", Black},
                                   {"1200", White}, {"4149", White}, {"4200", Black}}) {
    std::string out;
    ASSERT_EQ(run(std::string("--after ") + after + " --set 0 v/eye.cnf s.png", out), 0) << out;
    EXPECT_EQ(out, "") << after;
    int w = 0, h = 0;
    EXPECT_EQ(pixels("s.png", w, h), (std::vector<std::uint32_t>{Red, eye, eye, Red})) << after;
  }
  // Waits in the events count: 1000 of them and 100 after is 1100.
  write("ev.txt", "# a comment, then a blank line\n\nwait 1000\r\n");
  std::string out;
  ASSERT_EQ(run("--events ev.txt --after 1100 --set 0 v/eye.cnf s.png", out), 0) << out;
  int w = 0, h = 0;
  EXPECT_EQ(pixels("s.png", w, h), (std::vector<std::uint32_t>{Red, Black, Black, Red}));
  write("ev.txt", "wait 1200\n");
  ASSERT_EQ(run("--events ev.txt --after 1100 --set 0 v/eye.cnf s.png", out), 0) << out;
  EXPECT_EQ(pixels("s.png", w, h), (std::vector<std::uint32_t>{Red, White, White, Red}));
}

TEST_F(ZovaDoll, AFileOfEventsThatCannotBePlayedIsRefused) {
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  struct Row {
    const char* events;  // null: no such file
    const char* name;
    std::string out;
  };
  const std::vector<Row> rows = {
      {"click 1,1\njump 1,1\n", "ev.txt", "ev.txt:2: not an event zova-doll plays.\n"},
      {"click 1\n", "ev.txt", "ev.txt:1: not an event zova-doll plays.\n"},
      {"drag 1,1\n", "ev.txt", "ev.txt:1: not an event zova-doll plays.\n"},
      {"set 10\n", "ev.txt", "ev.txt:1: not an event zova-doll plays.\n"},
      {"group 256\n", "ev.txt", "ev.txt:1: not an event zova-doll plays.\n"},
      {"wait 86400001\n", "ev.txt", "ev.txt:1: not an event zova-doll plays.\n"},
      {"\n\r\nclick 100000,0\n", "ev.txt", "ev.txt:3: not an event zova-doll plays.\n"},
      {nullptr, "gone.txt", "gone.txt cannot be read.\n"},
      {nullptr, "fifo", "fifo is not a regular file: not read.\n"},
  };
  for (const Row& r : rows) {
    if (r.events != nullptr) write(r.name, r.events);
    std::string out;
    EXPECT_EQ(run(std::string("--events ") + r.name + " doll/DOLL.CNF s.png", out), 1) << r.name;
    EXPECT_EQ(out, r.out) << (r.events ? r.events : r.name);
    EXPECT_FALSE(fs::exists(dir_ / "s.png"));
  }
}

TEST_F(ZovaDoll, SetsOfTheDollAndWhatIsSaidOfThem) {
  std::string out;
  int w = 0, h = 0;
  const int cell = 20 * 6, cellHeight = 8 + CaptionGap + 2;
  // Three set lines, cels with no set list: sets 3-9 are shown too.
  write("doll/three.cnf", "(4,2)\n%body.kcf\n#0 a.cel\n$0 0,0\n$1 1,0\n$0 2,0\n");
  ASSERT_EQ(run("doll/three.cnf all.png", out), 0) << out;
  EXPECT_EQ(out, "");
  pixels("all.png", w, h);
  EXPECT_EQ(w, Margin + 5 * (cell + Margin));
  EXPECT_EQ(h, Margin + 2 * (cellHeight + Margin));
  ASSERT_EQ(run("--set 3 doll/three.cnf s.png", out), 0);
  EXPECT_EQ(out, "doll/three.cnf: set 3 has no set line: group 0 used\n");
  EXPECT_EQ(pixels("s.png", w, h), (std::vector<std::uint32_t>{0xFF0000, 0x111111, 0x111111,
                                                               0x111111, 0x111111, 0x111111,
                                                               0x111111, 0x111111}));
  // An object moved inside the playfield: said for the sets it is shown in.
  write("doll/moved.cnf", "(4,2)\n%body.kcf\n#0 a.cel :1\n#1 b.cel :0\n$0 -1,0 0,0\n$0 -1,0 0,0\n");
  ASSERT_EQ(run("doll/moved.cnf all.png", out), 0);
  EXPECT_EQ(out,
            "doll/moved.cnf:6: object 0 of set 1 lies past an edge of the playfield: moved to "
            "0,0\n");
  // Two replacements, each drawn on its own cels.
  write("doll/pair.cnf", "(2,1)\n%body.kcf\n%other.kcf\n#0 a.cel\n#1 a.cel *1\n$0 0,0 1,0\n");
  write("doll/OTHER.KCF", kcf12({{0x111, 0x0F0}}));
  write("first.kcf", kcf12({{0x111, 0x00F}}));
  write("second.kcf", kcf12({{0x111, 0xF0F}}));
  ASSERT_EQ(run("--set 0 --replace body.kcf=first.kcf --replace OTHER.kcf=second.kcf "
                "doll/pair.cnf s.png",
                out),
            0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(pixels("s.png", w, h), (std::vector<std::uint32_t>{0x0000FF, 0xFF00FF}));
  // The 1025th cel line.
  std::string many = "(1,1)\n%body.kcf\n";
  for (int i = 0; i < 1024; ++i) many += "#0 a.cel\n";
  write("doll/many.cnf", many + "#0 last.cel\n$0 0,0\n");
  ASSERT_EQ(run("--set 0 doll/many.cnf s.png", out), 0);
  EXPECT_EQ(out, "doll/many.cnf:1027: more than 1024 cels: last.cel is ignored\n");
}

TEST_F(ZovaDoll, TheCelThatPassesTheBoundIsLeftOut) {
  // big.cel: 131072 bytes, its first pixel colour 1. Checked once and drawn
  // in 10 sets by 819 lines, it leaves 131072 bytes of the bound: the
  // `lines` cel of `height` bytes (checked, in no set), then tail.cel of
  // 65535 (checked and drawn in one set) come to it exactly, or one past.
  std::vector<int> first(512 * 256, 0);
  first[0] = 1;
  write("doll/big.cel", test::celFile(8, 512, 256, 0, 0, first));
  std::vector<int> tail(65535, 0);
  tail[0] = 2;
  write("doll/tail.cel", test::celFile(8, 65535, 1, 0, 0, tail));
  for (const auto& [height, drawn] : {std::pair{2, true}, {3, false}}) {
    write("doll/odd.cel", test::celFile(4, 1, height, 0, 0, std::vector<int>(height, 0)));
    std::string cnf = "(3,1)\n%body.kcf\n";
    for (int i = 0; i < 818; ++i) cnf += "#0 big.cel\n";
    cnf += "#1 big.cel\n#3 odd.cel :\n#2 tail.cel :0\n$0 0,0 1,0 2,0 0,0\n";
    write("doll/bound.cnf", cnf);
    std::string out;
    ASSERT_EQ(run("--set 0 doll/bound.cnf s.png", out), 0);
    const std::string passed =
        "doll/bound.cnf:823: tail.cel: the doll's cels come to more than 1024 MiB of pixels to "
        "draw: it and the cel lines after it are not drawn\n";
    EXPECT_EQ(out.find(passed) != std::string::npos, !drawn) << out.substr(0, 400);
    int w = 0, h = 0;
    EXPECT_EQ(pixels("s.png", w, h),
              (std::vector<std::uint32_t>{0xFF0000, 0xFF0000, drawn ? 0x00FF00u : 0x111111u}))
        << height;
  }
  // A header that alone claims more than the bound: its pixels are not read.
  std::string huge = test::celFile(8, 1, 1, 0, 0, {1}).substr(0, 32);
  huge[8] = huge[10] = '\x60';  // 60000 x 60000: 0xEA60
  huge[9] = huge[11] = '\xEA';
  write("doll/huge.cel", huge);
  write("doll/huge.cnf", "(1,1)\n%body.kcf\n#0 huge.cel\n$0 0,0\n");
  std::string out;
  ASSERT_EQ(run("--set 0 doll/huge.cnf s.png", out), 0);
  EXPECT_EQ(out,
            "doll/huge.cnf:3: huge.cel: the doll's cels come to more than 1024 MiB of pixels to "
            "draw: it and the cel lines after it are not drawn\n");
}

}  // namespace
}  // namespace zova::dolltool
