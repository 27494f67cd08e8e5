// What zova-pal writes, read by programs written elsewhere: Debian's GIMP
// 2.10 and Pillow read its GIMP palettes, Pillow its PNG and GIF strips (and
// zova-pal what Pillow writes), and file(1) names its JASC-PAL, RIFF, Adobe
// swatch, GIMP, PNG and GIF files. A test whose program is missing is
// skipped with the reason.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "kcf_bytes.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* Gimp = "/usr/bin/gimp-console-2.10";
constexpr const char* Python = "/usr/bin/python3";  // Debian's, with Debian's Pillow
constexpr const char* File = "/usr/bin/file";

struct Colour {
  int r, g, b;
  std::string name;  // "" for none
};

// A palette as its writer was given it, and the file written.
struct Written {
  std::string file;   // under palettes/
  std::string title;  // the Name: line
  int columns;
  std::vector<Colour> colours;
};

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

// The colours of a KiSS palette file's group, from its bytes.
std::vector<Colour> kcfColours(const std::string& kcf, int group) {
  const int bits = static_cast<unsigned char>(kcf[5]);
  const int colours = static_cast<unsigned char>(kcf[8]) | static_cast<unsigned char>(kcf[9]) << 8;
  const int size = bits == 12 ? 2 : 3;
  std::vector<Colour> out;
  for (int c = 0; c < colours; ++c) {
    const auto* p =
        reinterpret_cast<const unsigned char*>(kcf.data()) + 32 + (group * colours + c) * size;
    if (bits == 12) {
      out.push_back({(p[0] >> 4) * 17, (p[1] & 15) * 17, (p[0] & 15) * 17, ""});
    } else {
      out.push_back({p[0], p[1], p[2], ""});
    }
  }
  return out;
}

class Readers : public ::testing::Test {
 protected:
  Readers() {
    std::string dir = (fs::temp_directory_path() / "zova-pal-readers-XXXXXX").string();
    dir_ = mkdtemp(dir.data());
    fs::create_directories(dir_ / "gimp" / "palettes");
  }
  ~Readers() override { fs::remove_all(dir_); }

  void write(const std::string& name, const std::string& data) {
    std::ofstream(dir_ / name, std::ios::binary) << data;
  }
  std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Runs a shell command in the directory; its exit status, stdout in `out`.
  int shell(const std::string& command, std::string& out) {
    const int status =
        std::system(("cd '" + dir_.string() + "' && " + command + " > stdout 2> stderr").c_str());
    out = read(dir_ / "stdout");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void pal(const std::string& args) {
    std::string out;
    ASSERT_EQ(shell(ZOVA_PAL_BINARY " " + args, out), 0) << args << "\n" << out;
  }

  // Every GIMP palette of the cases, written by zova-pal into gimp/palettes.
  std::vector<Written> writeGimpPalettes() {
    std::vector<Written> written;
    const std::string all = zova::test::kcfFile(24, 256, 1, 7);
    const std::string twelve = zova::test::kcfFile(12, 16, 1, 5);
    const std::string body = zova::test::kcfFile(24, 3, 2, 9);
    write("all.kcf", all);
    write("twelve.kcf", twelve);
    write("body.kcf", body);
    pal("all.kcf gimp/palettes/zova-all.gpl");
    pal("twelve.kcf gimp/palettes/zova-twelve.gpl");
    pal("body.kcf 'gimp/palettes/zova-body#.gpl'");
    written.push_back({"zova-all.gpl", "zova-all", 16, kcfColours(all, 0)});
    written.push_back({"zova-twelve.gpl", "zova-twelve", 16, kcfColours(twelve, 0)});
    written.push_back({"zova-body0.gpl", "zova-body0", 16, kcfColours(body, 0)});
    written.push_back({"zova-body1.gpl", "zova-body1", 16, kcfColours(body, 1)});
    // Names come through from Adobe swatches: one not ASCII, one unnamed.
    auto rgb = [](int r, int g, int b) { return bytes({0, 0, r, r, g, g, b, b, 0, 0}); };
    write("named.aco", bytes({0, 2, 0, 3}) + rgb(255, 0, 0) +
                           bytes({0,    0, 0,   9, 0,   'R', 0,   'o', 0,   's', 0,
                                  0xE9, 0, ' ', 0, 'r', 0,   'e', 0,   'd', 0,   0}) +
                           rgb(0, 128, 255) + bytes({0, 0, 0, 1, 0, 0}) + rgb(1, 2, 3) +
                           bytes({0, 0, 0, 4, 0, 'a', 0, '#', 0, 'b', 0, 0}));
    pal("named.aco gimp/palettes/zova-named.gpl");
    written.push_back({"zova-named.gpl",
                       "zova-named",
                       16,
                       {{255, 0, 0, "Ros\xC3\xA9 red"}, {0, 128, 255, ""}, {1, 2, 3, "a#b"}}});
    // More than 256 colours between editors' formats, long names in full.
    std::string wide = "GIMP Palette\nName: zova-wide\n";
    Written w{"zova-wide.gpl", "zova-wide", 16, {}};
    for (int i = 0; i < 300; ++i) {
      const Colour c{i % 256, i / 256, 7, "light goldenrod yellow (250 250 210) " + std::to_string(i)};
      wide += std::to_string(c.r) + " " + std::to_string(c.g) + " 7\t" + c.name + "\n";
      w.colours.push_back(c);
    }
    write("wide.gpl", wide);
    pal("wide.gpl gimp/palettes/zova-wide.gpl");
    written.push_back(w);
    return written;
  }

  fs::path dir_;
};

// GIMP loads each palette from a palette folder of its own and gives back
// every colour, name, title and column count.
TEST_F(Readers, GimpLoadsEveryGimpPaletteWritten) {
  if (!fs::exists(Gimp)) GTEST_SKIP() << Gimp << " is not installed (Debian: apt-get install gimp)";
  const std::vector<Written> written = writeGimpPalettes();
  std::string names, expected;
  for (const Written& w : written) {
    names += " \"" + w.title + "\"";
    expected += "P " + w.title + " " + std::to_string(w.colours.size()) + " " +
                std::to_string(w.columns) + "\n";
    for (std::size_t i = 0; i < w.colours.size(); ++i) {
      const Colour& c = w.colours[i];
      // GIMP names an unnamed colour itself.
      expected += "C " + std::to_string(i) + " " + std::to_string(c.r) + " " + std::to_string(c.g) +
                  " " + std::to_string(c.b) + " " + (c.name.empty() ? "Untitled" : c.name) + "\n";
    }
  }
  const std::string dump = (dir_ / "dump.txt").string();
  const std::string script =
      "(let* ((port (open-output-file \"" + dump + "\")) (palettes (list" + names +
      ")))"
      " (for-each (lambda (p)"
      "   (let ((n (car (gimp-palette-get-info p))))"
      "     (display \"P \" port) (display p port) (display \" \" port) (display n port)"
      "     (display \" \" port) (display (car (gimp-palette-get-columns p)) port) (newline port)"
      "     (let loop ((i 0))"
      "       (if (< i n)"
      "         (let ((c (car (gimp-palette-entry-get-color p i)))"
      "               (nm (car (gimp-palette-entry-get-name p i))))"
      "           (display \"C \" port) (display i port) (display \" \" port)"
      "           (display (car c) port) (display \" \" port) (display (cadr c) port)"
      "           (display \" \" port) (display (caddr c) port) (display \" \" port)"
      "           (display nm port) (newline port)"
      "           (loop (+ i 1)))))))"
      "   palettes)"
      " (close-output-port port))";
  write("dump.scm", script);
  std::string out;
  const int status = shell("GIMP2_DIRECTORY='" + (dir_ / "gimp").string() + "' " + Gimp +
                               " -i -n -f -b \"$(cat dump.scm)\" -b '(gimp-quit 0)'",
                           out);
  EXPECT_EQ(status, 0) << read(dir_ / "stderr");
  EXPECT_EQ(read(dump), expected);
}

// Pillow's GimpPaletteFile of Debian's 9.4 gives 256 colours: it counts
// every line after the first as a slot, leaves a field or comment line's
// slot (Name:, Columns:) at its grey, reads 256 lines at most, and fills
// the slots after the last line with the grey ramp (i, i, i). The colours
// expected follow from the file's lines by that rule.
TEST_F(Readers, PillowReadsEveryGimpPaletteWritten) {
  if (!fs::exists(Python)) GTEST_SKIP() << Python << " is not installed";
  std::string version;
  if (shell(std::string(Python) + " -c 'import PIL; print(PIL.__version__)'", version) != 0) {
    GTEST_SKIP() << "Pillow is not installed (Debian: apt-get install python3-pil)";
  }
  if (version.rfind("9.", 0) != 0) {
    GTEST_SKIP() << "Pillow " << version << ": the slots are counted as Pillow 9 counts them";
  }
  for (const Written& w : writeGimpPalettes()) {
    const fs::path path = dir_ / "gimp" / "palettes" / w.file;
    std::istringstream lines(read(path));
    std::string expected;
    for (int i = 0; i < 256; ++i) expected += bytes({i, i, i});
    std::string line;
    std::getline(lines, line);  // GIMP Palette
    std::size_t next = 0;       // the next colour of the palette
    for (int slot = 0; slot < 256 && std::getline(lines, line); ++slot) {
      if (line.rfind("Name:", 0) == 0 || line.rfind("Columns:", 0) == 0 || line[0] == '#') continue;
      ASSERT_LT(next, w.colours.size()) << w.file << ": a line more than its colours";
      const Colour& c = w.colours[next++];
      expected.replace(3 * slot, 3, bytes({c.r, c.g, c.b}));
    }
    std::string out;
    ASSERT_EQ(shell(std::string(Python) +
                        " -c 'import sys; from PIL.GimpPaletteFile import GimpPaletteFile;"
                        " sys.stdout.buffer.write(GimpPaletteFile(open(sys.argv[1], \"rb\"))"
                        ".getpalette()[0])' '" +
                        path.string() + "'",
                    out),
              0)
        << w.file << ": " << read(dir_ / "stderr");
    EXPECT_EQ(out, expected) << w.file;
  }
}

bool hasPillow(std::string& why) {
  if (!fs::exists(Python)) {
    why = std::string(Python) + " is not installed";
    return false;
  }
  if (std::system((std::string(Python) + " -c 'import PIL' 2>/dev/null").c_str()) != 0) {
    why = "Pillow is not installed (Debian: apt-get install python3-pil)";
    return false;
  }
  return true;
}

// Pillow reads the PNG and GIF strips written, at 1 and 8 pixels a colour:
// each colour's square holds its colour, and the image no other pixels.
TEST_F(Readers, PillowReadsThePaletteImagesWritten) {
  std::string why;
  if (!hasPillow(why)) GTEST_SKIP() << why;
  // Every size of a GIF's LZW codes: tables of 2 to 256 entries.
  for (const int count : {1, 3, 5, 16, 100, 256}) {
    const std::string kcf = zova::test::kcfFile(24, static_cast<std::uint16_t>(count), 1, 7);
    write("all.kcf", kcf);
    std::string expected;
    for (const Colour& c : kcfColours(kcf, 0))
      expected += std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + "\n";
    for (const char* scale : {"1", "8"}) {
      for (const char* format : {"png", "gif"}) {
        const std::string name = std::string("all") + scale + "." + format;
        pal(std::string("-r -x") + scale + " all.kcf " + name);
        // Every pixel against its square's colour; then the colours in order.
        std::string out;
        ASSERT_EQ(shell(std::string(Python) + " -c 'import sys; from PIL import Image\n"
                            "im = Image.open(sys.argv[1]).convert(\"RGB\"); s, n = int(sys.argv[2]), int(sys.argv[3])\n"
                            "w, h = im.size; assert (w, h) == (n * s, s), im.size\n"
                            "px = im.load()\n"
                            "assert all(px[x, y] == px[x - x % s, 0] for x in range(w) for y in range(h))\n"
                            "print(\"\\n\".join(\"%d %d %d\" % px[i * s, 0] for i in range(n)))' " +
                            name + " " + scale + " " + std::to_string(count),
                        out),
                  0)
            << name << " of " << count << ": " << read(dir_ / "stderr");
        EXPECT_EQ(out, expected) << name << " of " << count;
      }
    }
  }
}

// zova-pal reads what Pillow writes: an RGB grid of 32 pixels a colour, the
// same with alpha, in 16-bit grey, quantised to an indexed PNG, and as a GIF.
TEST_F(Readers, ReadsThePaletteImagesPillowWrites) {
  std::string why;
  if (!hasPillow(why)) GTEST_SKIP() << why;
  std::string out;
  ASSERT_EQ(shell(std::string(Python) + " -c 'from PIL import Image\n"
                      "cols = [(1, 2, 3), (200, 100, 50), (9, 9, 9), (0, 0, 0), (255, 255, 255), (7, 8, 9)]\n"
                      "im = Image.new(\"RGB\", (96, 64))\n"
                      "for i, c in enumerate(cols): im.paste(c, (i % 3 * 32, i // 3 * 32, i % 3 * 32 + 32, i // 3 * 32 + 32))\n"
                      "im.save(\"grid.png\"); im.convert(\"RGBA\").save(\"rgba.png\")\n"
                      "im.convert(\"L\").convert(\"I\").point(lambda v: v * 257).save(\"grey16.png\")\n"
                      "im.quantize(6).save(\"indexed.png\"); im.quantize(6).save(\"grid.gif\")'",
                  out),
            0)
      << read(dir_ / "stderr");
  const std::string grid = "010203\nc86432\n090909\n000000\nffffff\n070809\n";
  struct Case {
    const char* file;
    std::string hex;  // "": the colours Pillow's own reading gives
  } cases[] = {{"grid.png", grid}, {"rgba.png", grid}, {"grey16.png", ""}, {"indexed.png", ""},
               {"grid.gif", ""}};
  for (const Case& c : cases) {
    pal(std::string(c.file) + " out.hex -r");
    std::string hex = c.hex;
    if (hex.empty()) {
      // The table Pillow gives for an indexed image, else its grid's 16-bit
      // greys to 8 bits.
      ASSERT_EQ(shell(std::string(Python) + " -c 'import sys; from PIL import Image\n"
                          "im = Image.open(sys.argv[1])\n"
                          "if im.mode == \"P\":\n"
                          "  p = im.palette.getdata()[1]; cs = [p[i:i + 3] for i in range(0, len(p), 3)]\n"
                          "else:\n"
                          "  g = [(im.getpixel((x * 32, y * 32)) * 255 + 32767) // 65535 for y in range(2) for x in range(3)]\n"
                          "  cs = [bytes([v, v, v]) for v in g]\n"
                          "print(\"\".join(c.hex() + \"\\n\" for c in cs), end=\"\")' " + c.file,
                      hex),
                0)
          << c.file << ": " << read(dir_ / "stderr");
    }
    EXPECT_EQ(read(dir_ / "out.hex"), hex) << c.file;
  }
}

// file(1) tells each signed format and reads the counts and first colours
// it knows of.
TEST_F(Readers, FileNamesTheFormatsWritten) {
  if (!fs::exists(File)) GTEST_SKIP() << File << " is not installed (Debian: apt-get install file)";
  write("two.kcf", zova::test::kcfHeader(24, 2, 1) + bytes({255, 0, 0, 0, 128, 255}));
  struct Case {
    const char* args;
    const char* output;
    const char* told;
  } cases[] = {
      {"two.kcf two.pal", "two.pal", "PaintShop Pro color palette, 2 colors"},
      {"-friff two.kcf riff.pal", "riff.pal",
       "RIFF (little-endian) data, palette, 32 bytes, data size 12, 2 entries"},
      {"two.kcf two.aco", "two.aco",
       "Adobe Photoshop Color swatch, version 1 and 2, 2 colors; 1st RGB space (0), w 0xffff, x 0, "
       "y 0, z 0; 2nd RGB space (0), w 0, x 0x8080, y 0xffff, z 0"},
      {"two.kcf two.gpl", "two.gpl", "GIMP palette data, ASCII text"},
      {"two.kcf two.png", "two.png", "PNG image data, 2 x 1, 8-bit/color RGB, non-interlaced"},
      {"-x4 two.kcf two.gif", "two.gif", "GIF image data, version 89a, 8 x 4"},
  };
  for (const Case& c : cases) {
    pal(c.args);
    std::string out;
    ASSERT_EQ(shell(std::string(File) + " -b " + c.output, out), 0) << c.output;
    EXPECT_EQ(out, std::string(c.told) + "\n") << c.output;
  }
}

}  // namespace
