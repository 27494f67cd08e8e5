// The zova-doll program, run as a user runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "doll_bytes.h"
#include "kcf_bytes.h"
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
          "(4,2)\r\n%body.kcf\r\n#0 A.CEL\r\n#1 b.cel :1\r\n$0 0,0 2,0\r\n$1 1,1 2,0\r\n");
    write("doll/BODY.KCF", kcf12({{0x111, 0xF00, 0x0F0}, {0x222, 0x0FF, 0xFF0}}));
    write("doll/a.cel", test::celFile(4, 1, 1, 0, 0, {1}));
    write("doll/B.Cel", test::celFile(8, 2, 1, 0, 0, {2, 2}));
    write("merged.kcf", kcf12({{0x00F, 0x123, 0x456}}));
  }
  ~ZovaDoll() override { fs::remove_all(dir_); }

  static std::string kcf12(const std::vector<std::vector<unsigned>>& groups) {
    std::string out = test::kcfHeader(12, 3, static_cast<std::uint16_t>(groups.size()));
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
  int run(const std::string& args, std::string& out) {
    const std::string command =
        "cd '" + dir_.string() + "' && " ZOVA_DOLL_BINARY " " + args + " > stdout 2>&1";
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

TEST_F(ZovaDoll, ReportsAndDrawsTheRest) {
  write("doll/bad.cnf", "(2,1)\n%body.kcf\n#0 a.cel\n#1 gone.cel\n#x\n$0 1,0 0,0\n");
  std::string out;
  ASSERT_EQ(run("--set 0 doll/bad.cnf s.png", out), 0);
  EXPECT_EQ(out,
            "doll/bad.cnf:5: the cel line cannot be read\n"
            "doll/bad.cnf:4: gone.cel cannot be opened\n");
  int w = 0, h = 0;
  EXPECT_EQ(pixels("s.png", w, h), (std::vector<std::uint32_t>{0x111111, 0xFF0000}));
}

TEST_F(ZovaDoll, RefusesMisuse) {
  const std::string usage =
      "usage : zova-doll [--set N] [--replace NAME.KCF=FILE.kcf]... DOLL.cnf OUT.png\n";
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
      {"--set x doll/DOLL.CNF s.png", 255, usage},
      {"--frobnicate doll/DOLL.CNF s.png", 255, usage},
      {"old.png new.png", 1, "old.png is a PNG picture, not a configuration.\n"},
      {"missing.cnf new.png", 1, "missing.cnf: cannot be opened or read\n"},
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

}  // namespace
}  // namespace zova::dolltool
