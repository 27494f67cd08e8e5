// The zova-sheet program, run as a user runs it.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console_text.h"
#include "kcf_bytes.h"
#include "sheet.h"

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

  // Runs zova-sheet in the directory; returns its exit status, and its
  // standard output in `out`.
  int run(const std::string& args, std::string& out) {
    const fs::path stdoutPath = dir_ / "stdout";
    const std::string command =
        "cd '" + dir_.string() + "' && " ZOVA_SHEET_BINARY " " + args + " > stdout 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(stdoutPath, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), {});
    fs::remove(stdoutPath);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The pixels of a PNG file, as 8-bit RGB.
  std::vector<std::uint8_t> decode(const std::string& name, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, (dir_ / name).c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return rgb;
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

  int width = 0, height = 0;
  const std::vector<std::uint8_t> rgb = decode("p.png", width, height);
  ASSERT_FALSE(rgb.empty());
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
  const Image expected = drawSheet(store);
  EXPECT_EQ(width, expected.width);
  EXPECT_EQ(height, expected.height);
  EXPECT_EQ(rgb, expected.rgb);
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
  EXPECT_EQ(run("only-one-argument", out), 255);
}

}  // namespace
}  // namespace zova::sheet
