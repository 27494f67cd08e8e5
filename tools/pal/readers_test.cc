// What zova-pal writes, read by programs written elsewhere: Debian's GIMP
// 2.10 and Pillow read its GIMP palettes, Krita 5 the formats it reads, Pillow its PNG and GIF strips (and
// zova-pal what Pillow writes), and file(1) names its JASC-PAL, RIFF, Adobe
// swatch, GIMP, PNG and GIF files. A test whose program is missing is
// skipped with the reason.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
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

  // What GIMP reads of the palettes written into gimp/palettes, as the
  // lines "P title count columns" and "C index r g b name" of each, against
  // what `written` says they hold; only this folder's palettes are loaded.
  void expectGimpReads(const std::vector<Written>& written) {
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
    const std::string gimp = (dir_ / "gimp").string();
    write("gimp/gimprc", "(palette-path \"" + gimp + "/palettes\")\n");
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
    const int status = shell("GIMP2_DIRECTORY='" + gimp + "' " + Gimp +
                                 " -i -n -f -b \"$(cat dump.scm)\" -b '(gimp-quit 0)'",
                             out);
    EXPECT_EQ(status, 0) << read(dir_ / "stderr");
    const std::string got = read(dump);
    EXPECT_EQ(got.size(), expected.size());
    // The first line that differs, where they do: the dump runs to many lines.
    std::istringstream a(got), b(expected);
    for (std::string x, y; std::getline(b, y);) {
      std::getline(a, x);
      if (x != y) {
        ADD_FAILURE() << "GIMP read \"" << x << "\" where \"" << y << "\" was written";
        break;
      }
    }
  }

  fs::path dir_;
};

// GIMP loads each palette from a palette folder of its own and gives back
// every colour, name, title and column count.
TEST_F(Readers, GimpLoadsEveryGimpPaletteWritten) {
  if (!fs::exists(Gimp)) GTEST_SKIP() << Gimp << " is not installed (Debian: apt-get install gimp)";
  expectGimpReads(writeGimpPalettes());
}


// Every palette GIMP and Krita ship (Debian's gimp and krita packages),
// between every two editors' formats and to a KiSS palette file.
constexpr const char* GimpPalettes = "/usr/share/gimp/2.0/palettes";
constexpr const char* KritaPalettes = "/usr/share/krita/palettes";

struct Shipped {
  std::string stem;  // Bears for GIMP's Bears.gpl, krita-web for Krita's web.gpl
  std::string path;  // the shipped file
  Written palette;   // as its file gives it
};

// The palettes of GimpPalettes and, with `krita`, KritaPalettes, as their
// lines give them: "R G B" and an optional name after blanks; Name:,
// Columns:, comments and blank lines. (An editor keeps one palette of a
// title: the two folders' Default palettes cannot be loaded side by side.)
std::vector<Shipped> shippedPalettes(bool krita = true) {
  std::vector<Shipped> all;
  for (const auto& [folder, prefix] : {std::pair{GimpPalettes, ""}, {KritaPalettes, "krita-"}}) {
    if (!fs::is_directory(folder) || (!krita && folder == KritaPalettes)) continue;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() != ".gpl") continue;
      std::ifstream in(entry.path());
      Shipped p{prefix + entry.path().stem().string(), "'" + entry.path().string() + "'",
                {"", "", 16, {}}};
      bool columns = false;
      std::string line;
      std::getline(in, line);  // GIMP Palette
      while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("Name:", 0) == 0) {
          p.palette.title = line.substr(line.find_first_not_of(' ', 5));
          p.palette.title.erase(p.palette.title.find_last_not_of(" \t") + 1);
        } else if (line.rfind("Columns:", 0) == 0) {
          p.palette.columns = std::stoi(line.substr(8));
          columns = true;
        } else if (line.find_first_not_of(" \t") != std::string::npos && line[0] != '#') {
          std::istringstream fields(line);
          Colour c;
          fields >> c.r >> c.g >> c.b;
          std::getline(fields >> std::ws, c.name);
          c.name.erase(c.name.find_last_not_of(" \t") + 1);
          p.palette.colours.push_back(c);
        }
      }
      if (!columns) p.palette.columns = 16;
      all.push_back(p);
    }
  }
  std::sort(all.begin(), all.end(), [](const Shipped& a, const Shipped& b) { return a.stem < b.stem; });
  return all;
}

// The editors' formats, their extensions, the most colours each holds, and
// what each keeps besides colours.
struct Target {
  const char* format;
  const char* extension;
  std::size_t most;
  bool names, title;
};
constexpr Target Targets[] = {
    {"jasc", "pal", 1u << 16, false, false},  {"gimp", "gpl", 1u << 16, true, true},
    {"riff", "pal", 65535, false, false},     {"act", "act", 256, false, false},
    {"aco", "aco", 65535, true, false},       {"paintnet", "txt", 1u << 16, false, false},
    {"hex", "hex", 1u << 16, false, false},   {"png", "png", 8192, false, true},
    {"gif", "gif", 256, false, false},        {"ase", "ase", 1u << 16, true, false},
};

// A palette as it comes back from `to`: a GIF's table is a power of two,
// padded with black.
std::vector<Colour> cameBack(std::vector<Colour> colours, const Target& to) {
  if (std::string(to.format) != "gif") return colours;
  std::size_t table = 2;
  while (table < colours.size()) table *= 2;
  colours.resize(table, Colour{0, 0, 0, ""});
  return colours;
}

// A GIMP palette file as zova-pal writes it: its Name:, Columns: and colours.
Written readGpl(const std::string& text) {
  Written w{"", "", 0, {}};
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  w.title = line.substr(6);
  std::getline(in, line);
  w.columns = std::stoi(line.substr(9));
  while (std::getline(in, line)) {
    std::istringstream fields(line.substr(0, line.find('\t')));
    Colour c;
    fields >> c.r >> c.g >> c.b;
    c.name = line.find('\t') == std::string::npos ? "" : line.substr(line.find('\t') + 1);
    w.colours.push_back(c);
  }
  return w;
}

bool sameColours(const std::vector<Colour>& a, const std::vector<Colour>& b, bool names) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
    if (names && a[i].name != b[i].name) return false;
  }
  return true;
}

void PrintTo(const Target& t, std::ostream* os) { *os << t.format; }

class ShippedPalettes : public Readers, public ::testing::WithParamInterface<Target> {};

// Each palette to the format of the test, from there to every format and
// back to a GIMP palette: every colour comes back, and every name and the
// title where both formats keep them; a palette past a format's bound is
// refused with its count. The counts are printed per format.
TEST_P(ShippedPalettes, GoBetweenEveryTwoFormats) {
  const std::vector<Shipped> shipped = shippedPalettes();
  if (shipped.empty()) GTEST_SKIP() << GimpPalettes << " holds no palettes (Debian: apt-get install gimp)";
  const Target& from = GetParam();
  const std::string first = std::string("first.") + from.extension;
  for (const Target& to : Targets) {
    int kept = 0, refused = 0;
    for (const Shipped& s : shipped) {
      const Written& p = s.palette;
      const std::string count = std::to_string(p.colours.size());
      std::string out;
      const int status = shell(std::string(ZOVA_PAL_BINARY) + " -r -f" + from.format + " " + s.path + " " +
                                   first, out);
      if (p.colours.size() > from.most) {
        EXPECT_EQ(status, 255) << s.stem << " to " << from.format;
        EXPECT_NE(out.find(": " + count + " colours, more than " + std::to_string(from.most)),
                  std::string::npos) << out;
        if (std::string(to.format) == "jasc") ++refused;  // once a palette
        continue;
      }
      ASSERT_EQ(status, 0) << s.stem << " to " << from.format << "\n" << out;
      const std::vector<Colour> between = cameBack(p.colours, from);
      const std::string second = std::string("second.") + to.extension;
      fs::remove(dir_ / second);  // one of another format, which -r does not replace
      const int again = shell(std::string(ZOVA_PAL_BINARY) + " -r -f" + to.format + " " + first +
                                  " " + second, out);
      if (between.size() > to.most) {
        EXPECT_EQ(again, 255) << s.stem << " from " << from.format << " to " << to.format;
        EXPECT_NE(out.find(": " + std::to_string(between.size()) + " colours, more than " +
                           std::to_string(to.most)),
                  std::string::npos) << out;
        ++refused;
        continue;
      }
      ASSERT_EQ(again, 0) << s.stem << " from " << from.format << " to " << to.format << "\n" << out;
      ASSERT_EQ(shell(std::string(ZOVA_PAL_BINARY) + " -r " + second + " back.gpl", out), 0) << out;
      const Written back = readGpl(read(dir_ / "back.gpl"));
      const std::string chain = s.stem + " by " + from.format + " and " + to.format;
      const bool names = from.names && to.names;
      EXPECT_TRUE(sameColours(back.colours, cameBack(between, to), names)) << chain;
      if (!names) {
        for (const Colour& c : back.colours) EXPECT_EQ(c.name, "") << chain;
      }
      // A title lost on the way is the name of the file that first lacked it.
      const std::string title = !to.title ? "back" : from.title ? p.title : "second";
      EXPECT_EQ(back.title, title) << chain;
      const bool gimp = std::string(from.format) == "gimp" && std::string(to.format) == "gimp";
      EXPECT_EQ(back.columns, gimp ? p.columns : 16) << chain;
      ++kept;
    }
    std::cout << "# " << from.format << " to " << to.format << ": " << kept << " of "
              << shipped.size() << " palettes kept, " << refused << " refused\n";
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ShippedPalettes, ::testing::ValuesIn(Targets),
                         [](const ::testing::TestParamInfo<Target>& info) {
                           return std::string(info.param.format);
                         });

// Each palette to a KiSS palette file as zova-pal chooses today: one group
// up to 256 colours; past that refused unless split by -s16 or -s256 (at
// most 32 groups) or cut by -k; the names said not kept.
TEST_F(Readers, ShippedPalettesGoToKissAsChosen) {
  const std::vector<Shipped> shipped = shippedPalettes();
  if (shipped.empty()) GTEST_SKIP() << GimpPalettes << " holds no palettes (Debian: apt-get install gimp)";
  for (const Shipped& s : shipped) {
    const std::vector<Colour>& colours = s.palette.colours;
    const std::string& gpl = s.path;
    struct Choice {
      const char* option;
      std::size_t group;  // colours a group, 0: refused
    };
    const std::size_t n = colours.size();
    const Choice choices[] = {{"", n <= 256 ? n : 0},
                              {"-s16", n <= 512 ? std::size_t{16} : 0},
                              {"-s256", n <= 8192 ? std::size_t{256} : 0},
                              {"-k", 256}};
    for (const Choice& c : choices) {
      std::string out;
      const int status = shell(std::string(ZOVA_PAL_BINARY) + " -r " + c.option + " " + gpl + " out.kcf", out);
      const std::string label = s.stem + " " + c.option;
      if (c.group == 0) {
        EXPECT_EQ(status, c.option[0] == '\0' ? 255 : 1) << label << "\n" << out;
        continue;
      }
      ASSERT_EQ(status, 0) << label << "\n" << out;
      EXPECT_NE(out.find("out.kcf: colour names and titles are not kept in a KiSS palette file.\n"),
                std::string::npos) << label;
      const std::string kcf = read(dir_ / "out.kcf");
      const std::size_t kept = std::string(c.option) == "-k" ? std::min<std::size_t>(n, 256) : n;
      const std::size_t groups = c.option[0] == '\0' || std::string(c.option) == "-k"
                                     ? 1 : (kept + c.group - 1) / c.group;
      ASSERT_EQ(static_cast<unsigned char>(kcf[10]) | static_cast<unsigned char>(kcf[11]) << 8,
                static_cast<int>(groups)) << label;
      for (std::size_t g = 0; g < groups; ++g) {
        const std::vector<Colour> got = kcfColours(kcf, static_cast<int>(g));
        for (std::size_t i = 0; i < got.size(); ++i) {
          const std::size_t at = g * c.group + i;
          const Colour want = at < kept && (groups == 1 || i < c.group) ? colours[at] : Colour{0, 0, 0, ""};
          ASSERT_TRUE(sameColours({got[i]}, {want}, false)) << label << ": group " << g << " colour " << i;
        }
      }
    }
  }
}

// GIMP reads every palette written as a GIMP palette from each other
// format, title and columns as that format leaves them.
TEST_F(Readers, GimpReadsTheShippedPalettesFromEveryFormat) {
  if (!fs::exists(Gimp)) GTEST_SKIP() << Gimp << " is not installed (Debian: apt-get install gimp)";
  const std::vector<Shipped> shipped = shippedPalettes(false);
  if (shipped.empty()) GTEST_SKIP() << GimpPalettes << " holds no palettes (Debian: apt-get install gimp)";
  // Through each format but PNG, whose title would be the same as GIMP's own.
  std::vector<Written> written;
  for (const Shipped& s : shipped) {
    for (const Target& t : Targets) {
      if (std::string(t.format) == "png" || s.palette.colours.size() > t.most) continue;
      const std::string via = s.stem + "-" + t.format + "." + t.extension;
      const std::string name = s.stem + "-" + t.format;
      pal(std::string("-r -f") + t.format + " " + s.path + " " + via);
      pal("-r " + via + " 'gimp/palettes/" + name + ".gpl'");
      Written w{name + ".gpl", t.title ? s.palette.title : name,
                std::string(t.format) == "gimp" ? s.palette.columns : 16,
                cameBack(s.palette.colours, t)};
      if (!t.names) {
        for (Colour& c : w.colours) c.name.clear();
      }
      written.push_back(w);
    }
  }
  std::cout << "# GIMP reads " << written.size() << " GIMP palettes written\n";
  expectGimpReads(written);
}

// Krita 5 (Debian's, run headless through kritarunner and its Python
// scripting) reads every palette GIMP ships as zova-pal writes it in the
// formats Krita reads: GIMP, JASC-PAL, .act, .aco and .ase (of a RIFF
// palette Debian's Krita 5.1 takes the first colour only, so RIFF is left
// out). Krita names a palette without a title by its file; it reads an
// .act's 256 entries and more, not its count trailer (so only the colours
// written are compared), keeps an .aco name's terminating 0 (dropped
// before comparing), names a JASC-PAL colour by its line, and reads a GIMP
// palette's colour name as its words one blank apart, an unnamed colour
// "Untitled".
// The name Krita gives a colour `c` of a palette written in `format`.
std::string nameRead(const std::string& format, const Colour& c) {
  if (format == "jasc") return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
  if (format == "act") return "";
  if (format != "gimp") return c.name;
  if (c.name.empty()) return "Untitled";
  std::istringstream in(c.name);
  std::string out;
  for (std::string word; in >> word;) out += (out.empty() ? "" : " ") + word;
  return out;
}

TEST_F(Readers, KritaReadsTheShippedPalettesWritten) {
  constexpr const char* Runner = "/usr/bin/kritarunner";
  if (!fs::exists(Runner)) GTEST_SKIP() << Runner << " is not installed (Debian: apt-get install krita)";
  std::string out;
  if (shell(std::string(Python) + " -c 'import PyQt5'", out) != 0)
    GTEST_SKIP() << "Krita's scripting needs PyQt5 (Debian: apt-get install python3-pyqt5)";
  const std::vector<Shipped> shipped = shippedPalettes(false);
  if (shipped.empty()) GTEST_SKIP() << GimpPalettes << " holds no palettes (Debian: apt-get install gimp)";
  // Krita's own folders under home/; the palettes in its palette folder.
  const fs::path data = dir_ / "home" / "kritarunner";
  fs::create_directories(data / "palettes");
  fs::create_directories(data / "pykrita");
  fs::create_directories(dir_ / "run");
  fs::permissions(dir_ / "run", fs::perms::owner_all);
  struct Read {
    const char* format;
    const char* extension;
    bool title;  // the palette's own, where Krita names it by its file otherwise
  };
  const Read formats[] = {{"gimp", "gpl", true}, {"jasc", "pal", false}, {"act", "act", false},
                          {"aco", "aco", false}, {"ase", "ase", false}};
  std::string expected;
  int files = 0;
  for (const Read& f : formats) {
    for (const Shipped& s : shipped) {
      const std::vector<Colour>& colours = s.palette.colours;
      const bool act = std::string(f.format) == "act";
      if (act && colours.size() > 256) continue;
      const std::string file = "zova-" + s.stem + "-" + f.format + "." + f.extension;
      pal(std::string("-r -f") + f.format + " " + s.path + " 'home/kritarunner/palettes/" + file + "'");
      ++files;
      expected += "P " + file + " " + (f.title ? s.palette.title : file.substr(0, file.rfind('.'))) + " " +
                  std::to_string(f.title ? s.palette.columns : 16) + "\n";
      for (std::size_t i = 0; i < colours.size(); ++i) {
        const Colour& c = colours[i];
        expected += "C " + std::to_string(i) + " " + std::to_string(c.r) + " " + std::to_string(c.g) +
                    " " + std::to_string(c.b) + " " + nameRead(f.format, c) + "\n";
      }
    }
  }
  // Each palette of ours by file name: its name, columns and the colours
  // written (Krita's components are B G R A, 0 to 1).
  write("home/kritarunner/pykrita/zovadump.py",
        "from krita import Krita, Palette\n"
        "def __main__(args):\n"
        "    out = open('" + (dir_ / "krita.txt").string() + "', 'w')\n"
        "    counts = open('" + (dir_ / "counts.txt").string() + "').read().split()\n"
        "    found = {r.filename(): r for r in Krita.instance().resources('palette').values()}\n"
        "    for name, count in zip(counts[0::2], counts[1::2]):\n"
        "        r = found.get(name)\n"
        "        if r is None:\n"
        "            out.write('missing %s\\n' % name); continue\n"
        "        p = Palette(r)\n"
        "        out.write('P %s %s %d\\n' % (name, r.name(), p.columnCount()))\n"
        "        for i in range(min(int(count), p.colorsCountTotal())):\n"
        "            e = p.colorSetEntryByIndex(i)\n"
        "            b, g, rr = [round(v * 255) for v in e.color().components()[:3]]\n"
        "            out.write('C %d %d %d %d %s\\n' % (i, rr, g, b, e.name().rstrip('\\0')))\n"
        "    out.close()\n");
  std::string counts;
  for (const Read& f : formats) {
    for (const Shipped& s : shipped) {
      if (std::string(f.format) == "act" && s.palette.colours.size() > 256) continue;
      counts += "zova-" + s.stem + "-" + f.format + "." + f.extension + " " +
                std::to_string(s.palette.colours.size()) + "\n";
    }
  }
  write("counts.txt", counts);
  const std::string home = (dir_ / "home").string();
  const int status = shell("HOME='" + home + "' XDG_DATA_HOME='" + home + "' XDG_CONFIG_HOME='" + home +
                               "/config' XDG_RUNTIME_DIR='" + (dir_ / "run").string() +
                               "' QT_QPA_PLATFORM=offscreen " + Runner + " -s zovadump",
                           out);
  EXPECT_EQ(status, 0) << read(dir_ / "stderr");
  std::cout << "# Krita reads " << files << " palettes written\n";
  const std::string got = read(dir_ / "krita.txt");
  std::istringstream a(got), b(expected);
  for (std::string x, y; std::getline(b, y);) {
    std::getline(a, x);
    if (x != y) {
      ADD_FAILURE() << "Krita read \"" << x << "\" where \"" << y << "\" was written";
      break;
    }
  }
  EXPECT_EQ(got.size(), expected.size());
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
