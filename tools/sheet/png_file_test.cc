#include "png_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "sheet.h"
#include "strict_png.h"

namespace zova::sheet {
namespace {

namespace fs = std::filesystem;

Image smallSheet() {
  PaletteStore s{};
  s.header.groupCount = 2;
  s.header.colorCount = 3;
  s.colorTable[0][0] = {255, 0, 0};
  s.colorTable[0][1] = {0, 255, 0};
  s.colorTable[1][2] = {1, 2, 3};
  return drawSheet(s, "s.kcf");
}

std::string bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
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
  const Image big = drawSheet(
      10, 256,
      [](int g, int c) {
        return Rgb{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(g), 7};
      },
      "big.kcf");
  ASSERT_TRUE(writePng(path, big.width, big.height, big.rgb));
  const Image image = smallSheet();
  ASSERT_TRUE(writePng(path, image.width, image.height, image.rgb));

  const std::optional<test::DecodedPng> d = test::decodeStrictly(path);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->width, image.width);
  EXPECT_EQ(d->height, image.height);
  EXPECT_EQ(d->rgb, image.rgb);
}

// A chunk of the PNG form: length, type, data, CRC of type and data.
std::string chunk(const std::string& type, const std::string& data) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(data.size() >> shift);
  out += type + data;
  const std::string body = type + data;
  const uLong crc =
      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(crc >> shift);
  return out;
}

// What is written is one zlib stream with nothing after it; libpng stops
// at the stream's end, so the tests' reader looks past it itself.
TEST_F(PngFile, TheImageDataIsOneStreamAndNothingAfterIt) {
  const fs::path path = dir_ / "sheet.png";
  const Image image = smallSheet();
  ASSERT_TRUE(writePng(path, image.width, image.height, image.rgb));
  ASSERT_TRUE(test::decodeStrictly(path).has_value());
  const std::string bytes = bytesOf(path);
  // The IDAT chunks end where IEND begins.
  const std::size_t iend = bytes.size() - 12;
  ASSERT_EQ(bytes.compare(iend + 4, 4, "IEND"), 0);
  std::size_t last = 8;  // the last IDAT chunk
  for (std::size_t at = 8; at < iend;) {
    const auto length = static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) << 24 |
                                                 static_cast<unsigned char>(bytes[at + 1]) << 16 |
                                                 static_cast<unsigned char>(bytes[at + 2]) << 8 |
                                                 static_cast<unsigned char>(bytes[at + 3]));
    if (bytes.compare(at + 4, 4, "IDAT") == 0) last = at;
    at += 12 + length;
  }
  const std::string lastData = bytes.substr(last + 8, iend - last - 12);
  const std::string tail = bytes.substr(iend);
  const struct {
    const char* label;
    std::string file;
  } planted[] = {
      {"bytes after the stream in its chunk",
       bytes.substr(0, last) + chunk("IDAT", lastData + "junk") + tail},
      {"a second stream in a chunk of its own",
       bytes.substr(0, iend) + chunk("IDAT", lastData) + tail},
  };
  for (const auto& p : planted) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << p.file;
    EXPECT_FALSE(test::decodeStrictly(path).has_value()) << p.label;
  }
}

TEST_F(PngFile, ReplacesAnExistingFileThroughATemporary) {
  const fs::path path = dir_ / "sheet.png";
  const Image image = smallSheet();
  ASSERT_TRUE(writePng(path, image.width, image.height, image.rgb));
  fs::permissions(path, fs::perms(0640));
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  const Image other = drawSheet(
      1, 1,
      [](int, int) {
        return Rgb{9, 9, 9};
      },
      "");
  ASSERT_TRUE(writePng(path, other.width, other.height, other.rgb));
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "written in place";
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  const std::optional<test::DecodedPng> d = test::decodeStrictly(path);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->rgb, other.rgb);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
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

// Rows that note whether SIGTERM is held off while they are drawn.
class Watching final : public Rows {
 public:
  explicit Watching(int width) : row_(3 * static_cast<std::size_t>(width), 9) {}
  const std::uint8_t* row(int) override {
    held = held || termHeld();
    return row_.data();
  }
  static bool termHeld() {
    sigset_t now;
    sigprocmask(SIG_BLOCK, nullptr, &now);
    return sigismember(&now, SIGTERM) == 1;
  }
  bool held = false;

 private:
  std::vector<std::uint8_t> row_;
};

// A signal waits only while an old file is at stake (a temporary beside
// it, its bytes being rewritten), never while a picture that may turn out
// to be the old one is drawn: a slow drawing would keep Ctrl-C waiting.
TEST_F(PngFile, SignalsWaitWhileDrawingOnlyWhereAnOldFileIsAtStake) {
  const struct {
    const char* label;
    std::size_t old;  // bytes of the old file, or 0 for none
    bool twoNames;
    bool held;
  } cases[] = {
      {"a new file", 0, false, false},
      {"over a small file", 100, false, false},
      {"over a file larger than 64 KiB, through a temporary", 70000, false, true},
      {"over a file of two names, in place", 100, true, true},
  };
  for (const auto& c : cases) {
    const fs::path path = dir_ / "out.png";
    fs::remove(path);
    fs::remove(dir_ / "other.png");
    if (c.old != 0) std::ofstream(path, std::ios::binary) << std::string(c.old, 'o');
    if (c.twoNames) fs::create_hard_link(path, dir_ / "other.png");
    Watching rows(8);
    ASSERT_TRUE(writePng(path, 8, 8, rows)) << c.label;
    EXPECT_EQ(rows.held, c.held) << c.label;
    EXPECT_FALSE(Watching::termHeld()) << c.label;
    EXPECT_TRUE(test::decodeStrictly(path).has_value()) << c.label;
  }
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

TEST_F(PngFile, AFailedReplacementLeavesTheOldFile) {
  // The old picture is larger than the limit, which stops the new one.
  const fs::path path = dir_ / "old.png";
  const Image big = drawSheet(
      10, 256,
      [](int g, int c) {
        return Rgb{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(g * 20), 7};
      },
      "");
  ASSERT_TRUE(writePng(path, big.width, big.height, big.rgb));
  const std::string old = bytesOf(path);
  ASSERT_GT(old.size(), 200u);
  // The new picture differs from the old one, so it must be written.
  std::vector<std::uint8_t> other = big.rgb;
  other[0] ^= 1;
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 100;
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = writePng(path, big.width, big.height, other);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(bytesOf(path), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
      << "a temporary was left";
}

TEST_F(PngFile, Examine) {
  const Image image = smallSheet();
  ASSERT_TRUE(writePng(dir_ / "p.png", image.width, image.height, image.rgb));
  std::ofstream(dir_ / "text.png") << "not a picture";
  std::ofstream(dir_ / "seven.png") << bytesOf(dir_ / "p.png").substr(0, 7);
  std::ofstream(dir_ / "empty.png");
  fs::create_directory(dir_ / "dir.png");
  fs::create_symlink("p.png", dir_ / "link.png");
  fs::create_symlink("nowhere.png", dir_ / "dangling.png");
  ASSERT_EQ(mkfifo((dir_ / "fifo.png").c_str(), 0600), 0);
  const struct {
    const char* name;
    Found expected;
  } cases[] = {
      {"p.png", Found::Png},           {"link.png", Found::Png},
      {"missing.png", Found::Nothing}, {"missing/x.png", Found::Nothing},
      {"p.png/x.png", Found::Nothing}, {"dangling.png", Found::Nothing},
      {"text.png", Found::Other},      {"seven.png", Found::Other},
      {"empty.png", Found::Other},     {"dir.png", Found::Other},
      {"fifo.png", Found::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(examine((dir_ / c.name).string()), c.expected) << c.name;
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
