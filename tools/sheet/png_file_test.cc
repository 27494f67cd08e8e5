#include "png_file.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sheet.h"

namespace zova::sheet {
namespace {

namespace fs = std::filesystem;

struct Decoded {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  png_uint_32 format = 0;  // as stored in the file
  std::vector<std::uint8_t> rgb;
};

std::optional<Decoded> readPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  Decoded d{image.width, image.height, image.format, {}};
  image.format = PNG_FORMAT_RGB;
  d.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return d;
}

Image smallSheet() {
  PaletteStore s{};
  s.header.groupCount = 2;
  s.header.colorCount = 3;
  s.colorTable[0][0] = {255, 0, 0};
  s.colorTable[0][1] = {0, 255, 0};
  s.colorTable[1][2] = {1, 2, 3};
  return drawSheet(s);
}

class PngFile : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zova-sheet-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directory(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_F(PngFile, RoundTrip) {
  const fs::path path = dir_ / "sheet.png";
  // Written over a larger file: the new one replaces it whole.
  const Image big = drawSheet(10, 256, [](int g, int c) {
    return Rgb{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(g), 7};
  });
  ASSERT_TRUE(writePng(path, big.width, big.height, big.rgb));
  const Image image = smallSheet();
  ASSERT_TRUE(writePng(path, image.width, image.height, image.rgb));

  const std::optional<Decoded> d = readPng(path);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->width, 82u);
  EXPECT_EQ(d->height, 54u);
  EXPECT_EQ(d->format, PNG_FORMAT_RGB);
  EXPECT_EQ(d->rgb, image.rgb);
}

TEST_F(PngFile, RefusedWriteLeavesNoFile) {
  const std::vector<std::uint8_t> pixels(12, 0x80);
  struct Case {
    const char* what;
    fs::path path;
    int width, height;
    std::size_t bytes;
  };
  const Case cases[] = {
      {"missing directory", dir_ / "missing" / "out.png", 2, 2, 12},
      {"buffer too short", dir_ / "short.png", 2, 2, 11},
      {"buffer too long", dir_ / "long.png", 1, 3, 12},
      {"no width", dir_ / "empty.png", 0, 4, 0},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(writePng(c.path, c.width, c.height, std::span(pixels).first(c.bytes))) << c.what;
    EXPECT_FALSE(fs::exists(c.path)) << c.what;
  }
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(PngFile, FailedWriteRemovesTheFile) {
  // The file may grow to 40 bytes: the PNG signature and header fit, the data does not.
  const fs::path path = dir_ / "cut.png";
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 40;
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const Image image = smallSheet();
  const bool written = writePng(path, image.width, image.height, image.rgb);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(PngFile, FullDeviceFailsAndStays) {
  // Through a link, so that a wrong removal takes the link, not the device.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const fs::path link = dir_ / "full.png";
  fs::create_symlink("/dev/full", link);
  const Image image = smallSheet();
  EXPECT_FALSE(writePng(link, image.width, image.height, image.rgb));
  EXPECT_TRUE(fs::is_symlink(link));
}

}  // namespace
}  // namespace zova::sheet
