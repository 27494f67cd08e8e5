// The zova-pal program, run as a user runs it: exact output bytes, standard
// output and exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "dosbox.h"
#include "image_bytes.h"
#include "kcf_bytes.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

bool underDos() { return std::string(ZOVA_PAL_LAUNCHER).find("dosbox") != std::string::npos; }

// The binary's console text for `text`: CR LF line ends on Windows and DOS.
std::string console(const std::string& text) {
  if (std::string(ZOVA_PAL_LAUNCHER).find("wine") == std::string::npos && !underDos()) return text;
  std::string s;
  for (char c : text) {
    if (c == '\n') s += '\r';
    s += c;
  }
  return s;
}

const std::string usage =
    "usage : zova-pal [-b12|-b24] [-gN] [-s16|-s256|-k] [-r] FILE... OUT.kcf\n"
    "        zova-pal [-gN] [-k] [-xN] [-fFORMAT] [-r] FILE OUT\n"
    "FORMAT : kcf, jasc (.pal), gimp (.gpl), riff, act (.act), aco (.aco),\n"
    "         paintnet (.txt), hex (.hex), png, gif, ase\n";

class ZovaPal : public ::testing::Test {
 protected:
  ZovaPal() {
    std::string dir = (fs::temp_directory_path() / "zova-pal-XXXXXX").string();
    dir_ = mkdtemp(dir.data());
  }
  ~ZovaPal() override { fs::remove_all(dir_); }

  // A name ending in "/" is a directory.
  void write(const Files& files) {
    for (const auto& [name, data] : files) {
      if (name.ends_with('/')) {
        fs::create_directories(dir_ / name);
      } else {
        std::ofstream(dir_ / name, std::ios::binary) << data;
      }
    }
  }
  // The file `name` of the directory: under DOS in any case, since the
  // files it makes show in upper case.
  fs::path path(const std::string& name) {
    return underDos() ? fs::path(zova::e2e::dosHostPath(dir_.string(), name)) : dir_ / name;
  }
  std::string read(const std::string& name) {
    std::ifstream in(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  bool exists(const std::string& name) { return fs::exists(path(name)); }

  // Runs zova-pal in the directory; its exit status, and its standard output
  // in `out`.
  int run(const std::string& args, std::string& out) {
    if (underDos()) {
      // The DOS command line as typed: no shell quotes.
      std::string tail = " " + args;
      std::erase(tail, '\'');
      const zova::e2e::Result r =
          zova::e2e::runDos({ZOVA_PAL_LAUNCHER, ZOVA_PAL_BINARY, dir_.string(), tail, ""});
      out = r.out;
      return r.status;
    }
    const std::string command = "cd '" + dir_.string() + "' && " ZOVA_PAL_LAUNCHER " " +
                                ZOVA_PAL_BINARY " " + args + " > stdout 2> stderr";
    const int status = std::system(command.c_str());
    out = read("stdout");
    EXPECT_EQ(read("stderr"), "") << args;
    fs::remove(dir_ / "stdout");
    fs::remove(dir_ / "stderr");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir_;
};

const std::string skinGpl = "GIMP Palette\nName: Skin\n255 0 0\tRed\n0 128 255\n";
const std::string hairPal = "JASC-PAL\r\n0100\r\n1\r\n1 2 3\r\n";
// Two groups of two colours: skin's, and hair's padded with black.
const std::string bodyKcf =
    zova::test::kcfHeader(24, 2, 2) + bytes({255, 0, 0, 0, 128, 255, 1, 2, 3, 0, 0, 0});
const std::string oneKcf = zova::test::kcfHeader(24, 2, 1) + bytes({255, 0, 0, 0, 128, 255});

// The largest KiSS palette file: 32 groups of 256 colours.
const std::string bigKcf = zova::test::kcfFile(24, 256, 32, 5);
// A headerless file: 10 groups of 16 12-bit colours.
const std::string legacyKcf = zova::test::patternRecords(12, 16, 10, 2);

// A header whose first reserved byte is set.
std::string reservedHeader(std::uint8_t bits, std::uint16_t colors, std::uint16_t groups) {
  std::string h = zova::test::kcfHeader(bits, colors, groups);
  h[16] = 1;
  return h;
}

struct Case {
  const char* label;
  Files given;
  std::string args;
  int status;
  std::string out;
  Files written;  // each file's bytes after the run
  std::vector<std::string> absent = {};
};

std::string act772() {
  std::string s = bytes({255, 0, 0, 0, 128, 255});
  s.resize(768, '\0');
  return s + bytes({0, 2, 0, 0});
}

std::string withByte(std::string s, std::size_t at, int value) {
  s[at] = static_cast<char>(value);
  return s;
}

// Eleven groups of one colour.
const std::string elevenKcf = zova::test::kcfFile(24, 1, 11, 4);

std::string hexOf(const std::string& rgb) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (const char c : rgb) {
    s += digits[static_cast<unsigned char>(c) >> 4];
    s += digits[static_cast<unsigned char>(c) & 15];
  }
  return s + "\n";
}

const std::string elevenWritten = [] {
  std::string s = "read eleven.kcf: KiSS palette, 11 groups of 1 colour, 24 bits\n";
  for (int g = 0; g <= 10; ++g) s += "wrote e" + std::to_string(g) + ".hex: hex list, 1 colour\n";
  return s;
}();

// The bytes a name or title keeps: 1023, 31 on DOS.
const std::size_t L = underDos() ? 31 : 1023;
const std::string cutSaid = " cut to " + std::to_string(L) + " bytes.\n";

// A title whose cut would end in a blank, two names alike in their first
// L bytes, and a short one.
const std::string longGpl = "GIMP Palette\nName: " + std::string(L - 1, 't') + " ends\n1 1 1 " +
                            std::string(L, 'n') + "1\n2 2 2 " + std::string(L, 'n') +
                            "2\n3 3 3 short\n";

// A hex list of `count` colours, colour i being (i / 256, i % 256, 7).
std::string hexList(int count) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < count; ++i) {
    for (const int b : {i / 256, i % 256, 7}) {
      s += digits[b >> 4];
      s += digits[b & 15];
    }
    s += '\n';
  }
  return s;
}

// Its colours from `first` as 24-bit records, `count` of them, then black
// to `size`.
std::string records(int first, int count, int size) {
  std::string s;
  for (int i = first; i < first + count; ++i) s += bytes({i / 256, i % 256, 7});
  return s + std::string(3 * static_cast<std::size_t>(size - count), '\0');
}

// The Paint.NET palette of a hex list's colours.
std::string paintNetOf(const std::string& hex) {
  std::string s = "; Paint.NET palette: one colour a line, as AARRGGBB\r\n";
  for (std::size_t at = 0; at + 7 <= hex.size(); at += 7) {
    std::string line = hex.substr(at, 6);
    for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    s += "FF" + line + "\r\n";
  }
  return s;
}

// A GIMP palette of 13 grey colours, untitled, named on `named` alone.
std::string namedOn(std::initializer_list<int> named) {
  std::string s = "GIMP Palette\n";
  for (int i = 0; i < 13; ++i) {
    s += std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(i);
    for (const int n : named) {
      if (n == i) s += " name" + std::to_string(i);
    }
    s += "\n";
  }
  return s;
}

// 65 palettes, one more than a run takes.
Files manyFiles() {
  Files files;
  for (int i = 0; i < 65; ++i) {
    std::string name = std::to_string(100 + i);
    name.insert(0, 1, 'P');
    name.append(".GPL");
    files[name] = "GIMP Palette\n1 2 3\n";
  }
  return files;
}

const Case cases[] = {
    {"two palettes to one KCF of two groups",
     {{"skin.gpl", skinGpl}, {"hair.pal", hairPal}},
     "skin.gpl hair.pal body.kcf",
     0,
     "read skin.gpl: GIMP palette, 2 colours\nread hair.pal: JASC-PAL palette, 1 colour\n"
     "body.kcf: colour names and titles are not kept in a KiSS palette file.\n"
     "wrote body.kcf: KiSS palette, 2 groups of 2 colours, 24 bits\n",
     {{"body.kcf", bodyKcf}}},
    {"12 bits keep each channel's high four bits",
     {{"skin.gpl", skinGpl}},
     "-b12 skin.gpl skin.kcf",
     0,
     "read skin.gpl: GIMP palette, 2 colours\n"
     "skin.kcf: colour names and titles are not kept in a KiSS palette file.\n"
     "wrote skin.kcf: KiSS palette, 1 group of 2 colours, 12 bits\n",
     {{"skin.kcf", zova::test::kcfHeader(12, 2, 1) + bytes({0xF0, 0x00, 0x0F, 0x08})}}},
    {"a KCF input gives all its groups",
     {{"body.kcf", bodyKcf}, {"hair.pal", hairPal}},
     "body.kcf hair.pal all.kcf",
     0,
     "read body.kcf: KiSS palette, 2 groups\nread hair.pal: JASC-PAL palette, 1 colour\n"
     "wrote all.kcf: KiSS palette, 3 groups of 2 colours, 24 bits\n",
     {{"all.kcf", zova::test::kcfHeader(24, 2, 3) +
                      bytes({255, 0, 0, 0, 128, 255, 1, 2, 3, 0, 0, 0, 1, 2, 3, 0, 0, 0})}}},
    {"a pattern gives the files it matches",
     {{"SKIN.GPL", skinGpl}, {"HAIR.PAL", hairPal}},
     "SK*.GPL one.kcf",
     0,
     "read SKIN.GPL: GIMP palette, 2 colours\n"
     "one.kcf: colour names and titles are not kept in a KiSS palette file.\n"
     "wrote one.kcf: KiSS palette, 1 group of 2 colours, 24 bits\n",
     {{"one.kcf", oneKcf}}},
    {"a headerless KCF input gives its 10 groups",
     {{"old.kcf", legacyKcf}},
     "-b12 old.kcf new.kcf",
     0,
     "read old.kcf: KiSS palette, 10 groups\n"
     "wrote new.kcf: KiSS palette, 10 groups of 16 colours, 12 bits\n",
     {{"new.kcf", zova::test::kcfHeader(12, 16, 10) + legacyKcf}}},
    {"32 groups of 256 colours are copied whole",
     {{"big.kcf", bigKcf}},
     "big.kcf copy.kcf",
     0,
     "read big.kcf: KiSS palette, 32 groups\n"
     "wrote copy.kcf: KiSS palette, 32 groups of 256 colours, 24 bits\n",
     {{"copy.kcf", bigKcf}}},
    {"a shorter KCF group is padded, its reserved bits kept as zova merges them",
     {{"r.kcf", reservedHeader(24, 1, 1) + bytes({9, 8, 7})}, {"skin.gpl", skinGpl}},
     "r.kcf skin.gpl out.kcf",
     0,
     "read r.kcf: KiSS palette, 1 group\nread skin.gpl: GIMP palette, 2 colours\n"
     "out.kcf: colour names and titles are not kept in a KiSS palette file.\n"
     "wrote out.kcf: KiSS palette, 2 groups of 2 colours, 24 bits\n",
     {{"out.kcf", reservedHeader(24, 2, 2) + bytes({9, 8, 7, 0, 0, 0, 255, 0, 0, 0, 128, 255})}}},
    {"a 33rd group from a palette",
     {{"big.kcf", bigKcf}, {"skin.gpl", skinGpl}},
     "big.kcf skin.gpl over.kcf",
     1,
     "read big.kcf: KiSS palette, 32 groups\nread skin.gpl: GIMP palette, 2 colours\n"
     "skin.gpl: more than 32 groups in all.\n",
     {},
     {"over.kcf"}},
    {"a 33rd group from a KCF",
     {{"big.kcf", bigKcf}, {"skin.gpl", skinGpl}},
     "skin.gpl big.kcf over.kcf",
     1,
     "read skin.gpl: GIMP palette, 2 colours\nbig.kcf: more than 32 groups in all.\n",
     {},
     {"over.kcf"}},
    {"each group to a file of its own",
     {{"body.kcf", bodyKcf}},
     "body.kcf 'g#.gpl'",
     0,
     "read body.kcf: KiSS palette, 2 groups of 2 colours, 24 bits\n"
     "wrote g0.gpl: GIMP palette, 2 colours\nwrote g1.gpl: GIMP palette, 2 colours\n",
     {{"g0.gpl", "GIMP Palette\nName: g0\nColumns: 16\n255   0   0\n  0 128 255\n"},
      {"g1.gpl", "GIMP Palette\nName: g1\nColumns: 16\n  1   2   3\n  0   0   0\n"}}},
    {"one chosen group",
     {{"body.kcf", bodyKcf}},
     "-g1 body.kcf hair.hex",
     0,
     "read body.kcf: KiSS palette, 2 groups of 2 colours, 24 bits\n"
     "wrote hair.hex: hex list, 2 colours\n",
     {{"hair.hex", "010203\n000000\n"}}},
    {"JASC-PAL",
     {{"one.kcf", oneKcf}},
     "one.kcf out.pal",
     0,
     "read one.kcf: KiSS palette, 1 group of 2 colours, 24 bits\n"
     "wrote out.pal: JASC-PAL palette, 2 colours\n",
     {{"out.pal", "JASC-PAL\r\n0100\r\n2\r\n255 0 0\r\n0 128 255\r\n"}}},
    {"RIFF",
     {{"one.kcf", oneKcf}},
     "-friff one.kcf out.pal",
     0,
     "read one.kcf: KiSS palette, 1 group of 2 colours, 24 bits\n"
     "wrote out.pal: RIFF palette, 2 colours\n",
     {{"out.pal", "RIFF" + bytes({24, 0, 0, 0}) + "PAL data" + bytes({12, 0, 0, 0, 0, 3, 2, 0}) +
                      bytes({255, 0, 0, 0, 0, 128, 255, 0})}}},
    {"Adobe colour table",
     {{"one.kcf", oneKcf}},
     "one.kcf out.act",
     0,
     "read one.kcf: KiSS palette, 1 group of 2 colours, 24 bits\n"
     "wrote out.act: Adobe colour table, 2 colours\n",
     {{"out.act", act772()}}},
    {"Adobe colour swatches",
     {{"one.kcf", oneKcf}},
     "one.kcf OUT.ACO",
     0,
     "read one.kcf: KiSS palette, 1 group of 2 colours, 24 bits\n"
     "wrote OUT.ACO: Adobe colour swatches, 2 colours\n",
     {{"OUT.ACO", bytes({0, 1, 0, 2, 0,   0,   255, 255, 0,   0,   0, 0, 0, 0,  //
                         0, 0, 0, 0, 128, 128, 255, 255, 0,   0,                //
                         0, 2, 0, 2, 0,   0,   255, 255, 0,   0,   0, 0, 0, 0, 0, 0, 0, 1,
                         0, 0, 0, 0, 0,   0,   128, 128, 255, 255, 0, 0, 0, 0, 0, 1, 0, 0})}}},
    {"Paint.NET",
     {{"one.kcf", oneKcf}},
     "one.kcf out.txt",
     0,
     "read one.kcf: KiSS palette, 1 group of 2 colours, 24 bits\n"
     "wrote out.txt: Paint.NET palette, 2 colours\n",
     {{"out.txt",
       "; Paint.NET palette: one colour a line, as AARRGGBB\r\nFFFF0000\r\nFF0080FF\r\n"}}},
    {"format to format keeps the names",
     {{"skin.gpl", skinGpl}},
     "skin.gpl skin.aco",
     0,
     "read skin.gpl: GIMP palette, 2 colours\nwrote skin.aco: Adobe colour swatches, 2 colours\n",
     {{"skin.aco", bytes({0, 1, 0, 2,   0,   0,   255, 255, 0, 0, 0, 0, 0, 0,  //
                          0, 0, 0, 0,   128, 128, 255, 255, 0, 0,              //
                          0, 2, 0, 2,   0,   0,   255, 255, 0, 0, 0, 0, 0, 0, 0, 0,
                          0, 4, 0, 'R', 0,   'e', 0,   'd', 0, 0,  //
                          0, 0, 0, 0,   128, 128, 255, 255, 0, 0, 0, 0, 0, 1, 0, 0})}}},
    {"an output of its own format is replaced",
     {{"skin.gpl", skinGpl}, {"old.kcf", zova::test::kcfHeader(24, 2, 1) + bytes({1, 1, 1, 2, 2, 2})}},
     "skin.gpl old.kcf",
     0,
     "read skin.gpl: GIMP palette, 2 colours\n"
     "old.kcf: colour names and titles are not kept in a KiSS palette file.\n"
     "wrote old.kcf: KiSS palette, 1 group of 2 colours, 24 bits\n",
     {{"old.kcf", oneKcf}}},
    {"an existing output of a format without a signature is replaced",
     {{"skin.gpl", skinGpl}, {"old.hex", "0a0b0c\n0d0e0f\n"}},
     "skin.gpl old.hex",
     0,
     "read skin.gpl: GIMP palette, 2 colours\nwrote old.hex: hex list, 2 colours\n",
     {{"old.hex", "ff0000\n0080ff\n"}}},
    {"-b24",
     {{"skin.gpl", skinGpl}},
     "-b24 skin.gpl skin.kcf",
     0,
     "read skin.gpl: GIMP palette, 2 colours\n"
     "skin.kcf: colour names and titles are not kept in a KiSS palette file.\n"
     "wrote skin.kcf: KiSS palette, 1 group of 2 colours, 24 bits\n",
     {{"skin.kcf", oneKcf}}},
    {"one group of a KCF to a KCF of its own",
     {{"body.kcf", bodyKcf}},
     "-g1 body.kcf hair.kcf",
     0,
     "read body.kcf: KiSS palette, 2 groups\n"
     "wrote hair.kcf: KiSS palette, 1 group of 2 colours, 24 bits\n",
     {{"hair.kcf", zova::test::kcfHeader(24, 2, 1) + bytes({1, 2, 3, 0, 0, 0})}}},
    {"-g10 of eleven groups",
     {{"eleven.kcf", elevenKcf}},
     "-g10 eleven.kcf ten.kcf",
     0,
     "read eleven.kcf: KiSS palette, 11 groups\n"
     "wrote ten.kcf: KiSS palette, 1 group of 1 colour, 24 bits\n",
     {{"ten.kcf", zova::test::kcfHeader(24, 1, 1) + elevenKcf.substr(32 + 30, 3)}}},
    {"# for eleven groups gives two digits",
     {{"eleven.kcf", elevenKcf}},
     "eleven.kcf 'e#.hex'",
     0,
     elevenWritten,
     {{"e0.hex", hexOf(elevenKcf.substr(32, 3))}, {"e10.hex", hexOf(elevenKcf.substr(62, 3))}}},
    {"# in a directory's file",
     {{"body.kcf", bodyKcf}, {"sub/", ""}},
     "body.kcf 'sub/#.hex'",
     0,
     "read body.kcf: KiSS palette, 2 groups of 2 colours, 24 bits\n"
     "wrote sub/0.hex: hex list, 2 colours\nwrote sub/1.hex: hex list, 2 colours\n",
     {{"sub/0.hex", "ff0000\n0080ff\n"}, {"sub/1.hex", "010203\n000000\n"}}},
    {"the header's reserved bytes 12 to 15 merged as zova merges them",
     {{"a.kcf", withByte(withByte(oneKcf, 12, 0x81), 15, 0x02)},
      {"b.kcf", withByte(withByte(oneKcf, 13, 0x40), 12, 0x01)}},
     "a.kcf b.kcf ab.kcf",
     0,
     "read a.kcf: KiSS palette, 1 group\nread b.kcf: KiSS palette, 1 group\n"
     "wrote ab.kcf: KiSS palette, 2 groups of 2 colours, 24 bits\n",
     {{"ab.kcf", withByte(withByte(withByte(zova::test::kcfHeader(24, 2, 2), 12, 0x81), 13, 0x40),
                          15, 0x02) +
                     oneKcf.substr(32) + oneKcf.substr(32)}}},
    {"a GIMP palette keeps its title and gains 16 columns",
     {{"skin.gpl", skinGpl}},
     "skin.gpl copy.gpl",
     0,
     "read skin.gpl: GIMP palette, 2 colours\nwrote copy.gpl: GIMP palette, 2 colours\n",
     {{"copy.gpl", "GIMP Palette\nName: Skin\nColumns: 16\n255   0   0\tRed\n  0 128 255\n"}}},
    {"an .act to a GIMP palette: titled by its name, 16 columns",
     {{"t.act", act772()}},
     "t.act t.gpl",
     0,
     "read t.act: Adobe colour table, 2 colours\n"
     "t.act: transparent colour 0 not kept (a GIMP palette has none).\n"
     "wrote t.gpl: GIMP palette, 2 colours\n",
     {{"t.gpl", "GIMP Palette\nName: t\nColumns: 16\n255   0   0\n  0 128 255\n"}}},
    {"a name not UTF-8 gets U+FFFD",
     {{"l1.gpl", "GIMP Palette\n1 2 3 caf\xE9\n"}},
     "l1.gpl u.gpl",
     0,
     "read l1.gpl: GIMP palette, 1 colour\nwrote u.gpl: GIMP palette, 1 colour\n",
     {{"u.gpl", "GIMP Palette\nName: u\nColumns: 16\n  1   2   3\tcaf\xEF\xBF\xBD\n"}}},
    {"long names are cut, said once, and kept apart",
     {{"long.gpl", longGpl}},
     "long.gpl cut.gpl",
     0,
     "read long.gpl: GIMP palette, 3 colours\nlong.gpl: the title and 2 colour names" + cutSaid +
         "wrote cut.gpl: GIMP palette, 3 colours\n",
     {{"cut.gpl", "GIMP Palette\nName: " + std::string(L - 1, 't') + "\nColumns: 16\n  1   1   1\t" +
                      std::string(L, 'n') + "\n  2   2   2\t" + std::string(L - 2, 'n') +
                      "~2\n  3   3   3\tshort\n"}}},
    {"one colour name cut",
     {{"one.gpl", "GIMP Palette\n1 1 1 " + std::string(L + 1, 'n') + "\n"}},
     "one.gpl one.hex",
     0,
     "read one.gpl: GIMP palette, 1 colour\none.gpl: 1 colour name" + cutSaid +
         "wrote one.hex: hex list, 1 colour\n",
     {{"one.hex", "010101\n"}}},
    {"300 colours split into groups of 256",
     {{"big.hex", hexList(300)}},
     "-s256 big.hex big.kcf",
     0,
     "read big.hex: hex list, 300 colours\n"
     "big.hex: split into 2 groups: 1 of 256 colours and 1 of 44.\n"
     "wrote big.kcf: KiSS palette, 2 groups of 256 colours, 24 bits\n",
     {{"big.kcf", zova::test::kcfHeader(24, 256, 2) + records(0, 256, 256) + records(256, 44, 256)}}},
    {"40 colours split into groups of 16, beside another palette",
     {{"mid.hex", hexList(40)}, {"hair.pal", hairPal}},
     "-s16 mid.hex hair.pal mid.kcf",
     0,
     "read mid.hex: hex list, 40 colours\nmid.hex: split into 3 groups: 2 of 16 colours and 1 of 8.\n"
     "read hair.pal: JASC-PAL palette, 1 colour\n"
     "wrote mid.kcf: KiSS palette, 4 groups of 16 colours, 24 bits\n",
     {{"mid.kcf", zova::test::kcfHeader(24, 16, 4) + records(0, 16, 16) + records(16, 16, 16) +
                      records(32, 8, 16) + bytes({1, 2, 3}) + std::string(45, '\0')}}},
    {"the first 256 of 300 colours kept",
     {{"big.hex", hexList(300)}},
     "-k big.hex big.kcf",
     0,
     "read big.hex: hex list, 300 colours\nbig.hex: the first 256 of 300 colours kept.\n"
     "wrote big.kcf: KiSS palette, 1 group of 256 colours, 24 bits\n",
     {{"big.kcf", zova::test::kcfHeader(24, 256, 1) + records(0, 256, 256)}}},
    {"the first 256 of 300 colours kept in another format",
     {{"big.hex", hexList(300)}},
     "-k big.hex big.act",
     0,
     "read big.hex: hex list, 300 colours\nbig.hex: the first 256 of 300 colours kept.\n"
     "wrote big.act: Adobe colour table, 256 colours\n",
     {{"big.act", records(0, 256, 256) + bytes({1, 0, 0, 0})}}},
    {"600 colours are too many for groups of 16",
     {{"big.hex", hexList(600)}},
     "-s16 big.hex big.kcf",
     1,
     "read big.hex: hex list, 600 colours\nbig.hex: more than 32 groups in all.\n",
     {},
     {"big.kcf"}},
    // Past a KiSS palette file's 8192 colours, -k still keeps the first 256
    // and -s256 is refused for its groups.
    {"the first 256 of 8300 colours kept",
     {{"huge.hex", hexList(8300)}},
     "-k huge.hex huge.kcf",
     0,
     "read huge.hex: hex list, 8300 colours\nhuge.hex: the first 256 of 8300 colours kept.\n"
     "wrote huge.kcf: KiSS palette, 1 group of 256 colours, 24 bits\n",
     {{"huge.kcf", zova::test::kcfHeader(24, 256, 1) + records(0, 256, 256)}}},
    {"8300 colours are too many for groups of 256",
     {{"huge.hex", hexList(8300)}},
     "-s256 huge.hex huge.kcf",
     1,
     "read huge.hex: hex list, 8300 colours\nhuge.hex: more than 32 groups in all.\n",
     {},
     {"huge.kcf"}},
    // Misuse: nothing is read or written.
    {"more than 256 colours, no choice made",
     {{"big.hex", hexList(300)}},
     "big.hex big.kcf",
     255,
     "read big.hex: hex list, 300 colours\nbig.hex: 300 colours, more than 256: give -s16 or -s256 "
     "to split them into groups, or -k to keep the first 256.\n" +
         usage,
     {},
     {"big.kcf"}},
    // Every colour between editors' formats; DOS holds 256.
    {"more than 256 colours to another format",
     {{"big.hex", hexList(300)}},
     "big.hex big.txt",
     underDos() ? 255 : 0,
     underDos() ? "read big.hex: hex list, 300 colours\nbig.hex: 300 colours, more than 256: give "
                  "-k to keep the first 256.\n" + usage
                : "read big.hex: hex list, 300 colours\nwrote big.txt: Paint.NET palette, 300 "
                  "colours\n",
     {{"big.txt", underDos() ? "" : paintNetOf(hexList(300))}}},
    {"more colours than a format holds",
     {{"big.hex", hexList(300)}},
     "big.hex big.act",
     255,
     "read big.hex: hex list, 300 colours\nbig.hex: 300 colours, more than 256: give -k to keep "
     "the first 256.\n" +
         usage,
     {},
     {"big.act"}},
    {"more colours than a GIF's table holds",
     {{"big.hex", hexList(300)}},
     "big.hex big.gif",
     underDos() ? 1 : 255,
     underDos() ? "big.gif: ZOVAPAL.COM has no room for PNG, GIF and .ase.\n"
                : "read big.hex: hex list, 300 colours\nbig.hex: 300 colours, more than 256: give -k "
                  "to keep the first 256.\n" +
                      usage,
     {},
     {"big.gif"}},
    // A colour count past 16 bits, through the count a second read checks.
    {"the first 256 of 65536 colours kept",
     {{"wide.hex", hexList(65536)}},
     "-k wide.hex wide.kcf",
     0,
     "read wide.hex: hex list, 65536 colours\nwide.hex: the first 256 of 65536 colours kept.\n"
     "wrote wide.kcf: KiSS palette, 1 group of 256 colours, 24 bits\n",
     {{"wide.kcf", zova::test::kcfHeader(24, 256, 1) + records(0, 256, 256)}}},
    {"-s16 and -s256",
     {{"big.hex", hexList(300)}},
     "-s16 -s256 big.hex big.kcf",
     255,
     "-s16 and -s256: give one.\n" + usage,
     {},
     {"big.kcf"}},
    {"-g0003 is group 3",
     {{"eleven.kcf", elevenKcf}},
     "-g0003 eleven.kcf three.hex",
     0,
     "read eleven.kcf: KiSS palette, 11 groups of 1 colour, 24 bits\n"
     "wrote three.hex: hex list, 1 colour\n",
     {{"three.hex", hexOf(elevenKcf.substr(32 + 9, 3))}}},
    {"-g with five digits",
     {{"eleven.kcf", elevenKcf}},
     "-g00003 eleven.kcf three.hex",
     255,
     "-g00003: not an option.\n" + usage,
     {},
     {"three.hex"}},
    {"a GIMP palette line longer than a line is read",
     {{"wide.gpl", "GIMP Palette\n1 2 3 " + std::string(2100, 'x') + "\n"}},
     "wide.gpl wide2.gpl",
     0,
     "read wide.gpl: GIMP palette, 1 colour\nwide.gpl: 1 colour name" + cutSaid +
         "wrote wide2.gpl: GIMP palette, 1 colour\n",
     {{"wide2.gpl", "GIMP Palette\nName: wide2\nColumns: 16\n  1   2   3\t" +
                        std::string(L, 'x') + "\n"}}},
    {"a KCF to a KCF keeps its depth",
     {{"d12.kcf", zova::test::kcfFile(12, 16, 1, 3)}},
     "d12.kcf copy.kcf",
     0,
     "read d12.kcf: KiSS palette, 1 group\n"
     "wrote copy.kcf: KiSS palette, 1 group of 16 colours, 12 bits\n",
     {{"copy.kcf", zova::test::kcfFile(12, 16, 1, 3)}}},
    {"a headerless KCF of 512 bytes says what it did not read",
     {{"old.kcf", legacyKcf + std::string(192, '\x11')}},
     "old.kcf new.kcf",
     0,
     "read old.kcf: KiSS palette, 10 groups\nold.kcf: 192 bytes after its 10 groups not read.\n"
     "wrote new.kcf: KiSS palette, 10 groups of 16 colours, 12 bits\n",
     {{"new.kcf", zova::test::kcfHeader(12, 16, 10) + legacyKcf}}},
    {"a name in full between editors' formats",
     {{"gold.gpl", "GIMP Palette\nName: Gold\n250 250 210 light goldenrod yellow (250 250 210)\n"}},
     "gold.gpl gold2.gpl",
     0,
     underDos() ? "read gold.gpl: GIMP palette, 1 colour\ngold.gpl: 1 colour name" + cutSaid +
                      "wrote gold2.gpl: GIMP palette, 1 colour\n"
                : "read gold.gpl: GIMP palette, 1 colour\nwrote gold2.gpl: GIMP palette, 1 colour\n",
     {{"gold2.gpl", std::string("GIMP Palette\nName: Gold\nColumns: 16\n250 250 210\t") +
                        (underDos() ? "light goldenrod yellow (250 250" : "light goldenrod yellow (250 250 210)") +
                        "\n"}}},
    {"control characters in a name, and Columns: 0 kept",
     {{"c.gpl", "GIMP Palette\nName: c\nColumns: 0\n1 2 3 a\x01" "b\n"}},
     "c.gpl c2.gpl",
     0,
     "read c.gpl: GIMP palette, 1 colour\nc.gpl: control characters in its names made blanks.\n"
     "wrote c2.gpl: GIMP palette, 1 colour\n",
     {{"c2.gpl", "GIMP Palette\nName: c\nColumns: 0\n  1   2   3\ta b\n"}}},
    {"Columns out of range taken as 16",
     {{"c.gpl", "GIMP Palette\nName: c\nColumns: 300\n1 2 3\n"}},
     "c.gpl c2.gpl",
     0,
     "read c.gpl: GIMP palette, 1 colour\n"
     "c.gpl: its Columns: line is not a count from 0 to 256: taken as 16.\n"
     "wrote c2.gpl: GIMP palette, 1 colour\n",
     {{"c2.gpl", "GIMP Palette\nName: c\nColumns: 16\n  1   2   3\n"}}},
    {"CMYK swatches by the plain formula, said",
     {{"c.aco", bytes({0, 1, 0, 1, 0, 2, 0, 0, 255, 255, 255, 255, 128, 0})}},
     "c.aco c.hex",
     0,
     "read c.aco: Adobe colour swatches, 1 colour\n"
     "c.aco: 1 CMYK colour converted as 255 x (1 - ink) x (1 - K).\n"
     "wrote c.hex: hex list, 1 colour\n",
     {{"c.hex", "008080\n"}}},
    {"a Lab swatch refused by name",
     {{"lab.aco", bytes({0, 1, 0, 1, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0})}},
     "lab.aco lab.hex",
     1,
     "lab.aco: colour 0 is in the Lab colour space, which is not read (RGB, HSB, CMYK and grey "
     "are).\n",
     {},
     {"lab.hex"}},
    {"an .act's transparent index kept in an .act",
     {{"t5.act", act772().substr(0, 770) + bytes({0, 5})}},
     "t5.act copy.act",
     0,
     "read t5.act: Adobe colour table, 2 colours\nwrote copy.act: Adobe colour table, 2 colours\n",
     {{"copy.act", act772().substr(0, 770) + bytes({0, 5})}}},
    {"an .act's transparent index said where lost",
     {{"t5.act", act772().substr(0, 770) + bytes({0, 5})}},
     "t5.act t5.kcf",
     0,
     "read t5.act: Adobe colour table, 2 colours\n"
     "t5.act: transparent colour 5 not kept (KiSS's transparent colour is colour 0).\n"
     "wrote t5.kcf: KiSS palette, 1 group of 2 colours, 24 bits\n",
     {{"t5.kcf", oneKcf}}},
    {"-s for another format",
     {{"big.hex", hexList(300)}},
     "-s16 big.hex big.gpl",
     255,
     "-s splits a palette into groups of a KiSS palette file.\n" + usage,
     {},
     {"big.gpl"}},
    {"-s and -k",
     {{"big.hex", hexList(300)}},
     "-s16 -k big.hex big.kcf",
     255,
     "-s splits a palette and -k cuts it: give one.\n" + usage,
     {},
     {"big.kcf"}},
    {"no files", {}, "", 255, usage, {}},
    {"an unknown option",
     {{"skin.gpl", skinGpl}},
     "-x skin.gpl out.kcf",
     255,
     "-x: not an option.\n" + usage,
     {},
     {"out.kcf"}},
    {"-b13",
     {{"skin.gpl", skinGpl}},
     "-b13 skin.gpl out.kcf",
     255,
     "-b13: not an option.\n" + usage,
     {},
     {"out.kcf"}},
    {"an unknown output format",
     {{"skin.gpl", skinGpl}},
     "skin.gpl out.bmp",
     255,
     "out.bmp: unknown palette format: name it .kcf, .pal, .gpl, .act, .aco, .txt, .hex, .png, "
     ".gif or .ase, or give -fFORMAT.\n" +
         usage,
     {},
     {"out.bmp"}},
    {"the output is an input",
     {{"skin.gpl", skinGpl}},
     "skin.gpl skin.gpl",
     255,
     "skin.gpl: is also an input.\n" + usage,
     {{"skin.gpl", skinGpl}}},
    {"the output is an input by another name",
     {{"skin.gpl", skinGpl}},
     "-friff ./skin.gpl skin.gpl",
     255,
     "skin.gpl: is also an input.\n" + usage,
     {{"skin.gpl", skinGpl}}},
    {"a 24-bit KCF and its 12-bit cut by another name",
     {{"b24.kcf", oneKcf}},
     "-b12 ./b24.kcf b24.kcf",
     255,
     "b24.kcf: is also an input.\n" + usage,
     {{"b24.kcf", oneKcf}}},
    {"a group's output is the input by another name",
     {{"body.kcf", bodyKcf}},
     "-g0 ./body.kcf -fkcf body.kcf",
     255,
     "body.kcf: is also an input.\n" + usage,
     {{"body.kcf", bodyKcf}}},
    {"a pattern as the output name",
     {{"skin.gpl", skinGpl}, {"ALICE.KCF", bodyKcf}},
     "skin.gpl 'A*.KCF'",
     255,
     "A*.KCF: a pattern cannot name the output.\n" + usage,
     {{"ALICE.KCF", bodyKcf}}},
    {"a pattern as the name of a group's output",
     {{"one.kcf", oneKcf}, {"only.gpl", skinGpl}},
     "-g0 one.kcf '*.gpl'",
     255,
     "*.gpl: a pattern cannot name the output.\n" + usage,
     {{"only.gpl", skinGpl}}},
    {"a ? in the output name",
     {{"skin.gpl", skinGpl}, {"AB.HEX", "010203\n"}},
     "skin.gpl 'A?.HEX'",
     255,
     "A?.HEX: a pattern cannot name the output.\n" + usage,
     {{"AB.HEX", "010203\n"}}},
    {"a KCF to a named GIMP palette would lose its names",
     {{"one.kcf", oneKcf}, {"skin.gpl", skinGpl}},
     "one.kcf skin.gpl",
     255,
     "read one.kcf: KiSS palette, 1 group of 2 colours, 24 bits\n"
     "skin.gpl: exists, and the new file would lose 1 colour name and its title: not replaced "
     "(-r replaces it).\n",
     {{"skin.gpl", skinGpl}}},
    {"-r replaces it anyway",
     {{"one.kcf", oneKcf}, {"skin.gpl", skinGpl}},
     "-r one.kcf skin.gpl",
     0,
     "read one.kcf: KiSS palette, 1 group of 2 colours, 24 bits\n"
     "wrote skin.gpl: GIMP palette, 2 colours\n",
     {{"skin.gpl", "GIMP Palette\nName: skin\nColumns: 16\n255   0   0\n  0 128 255\n"}}},
    {"a KCF would lose groups and depth",
     {{"skin.gpl", skinGpl}, {"body.kcf", bodyKcf}},
     "-b12 skin.gpl body.kcf",
     255,
     "read skin.gpl: GIMP palette, 2 colours\n"
     "body.kcf: exists, and the new file would lose 1 of its 2 groups and its 24-bit colours: "
     "not replaced (-r replaces it).\n",
     {{"body.kcf", bodyKcf}}},
    {"colours, names and title lost together",
     {{"hair.pal", hairPal}, {"skin.gpl", "GIMP Palette\nName: Skin\n255 0 0 Red\n0 128 255 Blue\n"}},
     "hair.pal skin.gpl",
     255,
     "read hair.pal: JASC-PAL palette, 1 colour\n"
     "skin.gpl: exists, and the new file would lose 1 of its 2 colours, 2 colour names and its "
     "title: not replaced (-r replaces it).\n",
     {{"skin.gpl", "GIMP Palette\nName: Skin\n255 0 0 Red\n0 128 255 Blue\n"}}},
    {"a title would be lost",
     {{"one.kcf", oneKcf}, {"titled.gpl", "GIMP Palette\nName: My Skin Tones\n1 1 1\n2 2 2\n"}},
     "one.kcf titled.gpl",
     255,
     "read one.kcf: KiSS palette, 1 group of 2 colours, 24 bits\n"
     "titled.gpl: exists, and the new file would lose its title: not replaced (-r replaces it).\n",
     {{"titled.gpl", "GIMP Palette\nName: My Skin Tones\n1 1 1\n2 2 2\n"}}},
    {"names on colours 0, 9 and 12 would be lost",
     {{"n.hex", hexList(13)}, {"named.gpl", namedOn({0, 9, 12})}},
     "n.hex named.gpl",
     255,
     "read n.hex: hex list, 13 colours\n"
     "named.gpl: exists, and the new file would lose 3 colour names: not replaced (-r replaces "
     "it).\n",
     {{"named.gpl", namedOn({0, 9, 12})}}},
    {"a name that would be cut is lost",
     {{"long.gpl", "GIMP Palette\nName: s\n1 1 1 " + std::string(L + 1, 'n') + "\n"},
      {"s.gpl", "GIMP Palette\nName: s\n1 1 1 short\n"}},
     "long.gpl s.gpl",
     255,
     "read long.gpl: GIMP palette, 1 colour\nlong.gpl: 1 colour name" + cutSaid +
     "s.gpl: exists, and the new file would lose 1 colour name: not replaced (-r replaces it).\n",
     {{"s.gpl", "GIMP Palette\nName: s\n1 1 1 short\n"}}},
    {"an existing output not of its format, between two editors' formats",
     {{"skin.gpl", skinGpl}, {"notes.hex", "my notes\n"}},
     "skin.gpl notes.hex",
     255,
     "notes.hex: exists and is not a palette of its format: not replaced.\n",
     {{"notes.hex", "my notes\n"}}},
    {"too many files",
     manyFiles(),
     "*.GPL out.kcf",
     255,
     "too many files.\n" + usage,
     {},
     {"out.kcf"}},
    {"an output that is another kind of file",
     {{"skin.gpl", skinGpl}, {"notes.kcf", "my notes\n"}},
     "skin.gpl notes.kcf",
     255,
     "notes.kcf: exists and is not a KiSS palette file: not replaced.\n",
     {{"notes.kcf", "my notes\n"}}},
    {"an output of another palette format",
     {{"body.kcf", bodyKcf}, {"g1.gpl", hairPal}},
     "body.kcf 'g#.gpl'",
     255,
     "read body.kcf: KiSS palette, 2 groups of 2 colours, 24 bits\n"
     "g1.gpl: exists and is not a palette of its format: not replaced.\n",
     {{"g1.gpl", hairPal}},
     {"g0.gpl"}},
    {"several groups, none chosen",
     {{"body.kcf", bodyKcf}},
     "body.kcf out.gpl",
     255,
     "read body.kcf: KiSS palette, 2 groups of 2 colours, 24 bits\n"
     "body.kcf: more than one group: give -gN for one, or a # in OUT for each.\n" +
         usage,
     {},
     {"out.gpl"}},
    {"-g for a KCF output",
     {{"skin.gpl", skinGpl}},
     "-g0 skin.gpl out.kcf",
     255,
     "-g picks a group to convert from a KiSS palette file.\n" + usage,
     {},
     {"out.kcf"}},
    {"-b for another output",
     {{"one.kcf", oneKcf}},
     "-b12 one.kcf out.gpl",
     255,
     "-b sets the depth of a KiSS palette file written.\n" + usage,
     {},
     {"out.gpl"}},
    {"two files to one GIMP palette",
     {{"skin.gpl", skinGpl}, {"hair.pal", hairPal}},
     "skin.gpl hair.pal out.gpl",
     255,
     "out.gpl: one file at a time converts to this format.\n" + usage,
     {},
     {"out.gpl"}},
    // Failures: an input that cannot be read leaves the outputs alone.
    {"a missing input",
     {{"skin.gpl", skinGpl}},
     "skin.gpl gone.pal out.kcf",
     1,
     "read skin.gpl: GIMP palette, 2 colours\ngone.pal: cannot be opened.\n",
     {},
     {"out.kcf"}},
    {"a malformed input names its line",
     {{"bad.pal", "JASC-PAL\r\n0100\r\n3\r\n1 2 3\r\n"}, {"out.kcf", oneKcf}},
     "bad.pal out.kcf",
     1,
     "bad.pal: line 3: the file gives 3 colours but holds 1.\n",
     {{"out.kcf", oneKcf}}},
    {"a .pal of neither kind",
     {{"x.pal", "255 0 0\n"}},
     "x.pal out.kcf",
     1,
     "x.pal: neither a JASC-PAL nor a RIFF palette.\n",
     {},
     {"out.kcf"}},
    {"an unknown input format",
     {{"x.bmp", "BM"}},
     "x.bmp out.kcf",
     1,
     "x.bmp: unknown palette format (give a .kcf, .pal, .gpl, .act, .aco, .txt, .hex, .png, .gif "
     "or .ase file).\n",
     {},
     {"out.kcf"}},
    {"a group the file has not",
     {{"body.kcf", bodyKcf}},
     "-g2 body.kcf out.gpl",
     1,
     "read body.kcf: KiSS palette, 2 groups of 2 colours, 24 bits\nbody.kcf: no group 2.\n",
     {},
     {"out.gpl"}},
    {"a bad KCF",
     {{"bad.kcf", "KiSS\x20"}},
     "bad.kcf out.gpl",
     1,
     "bad.kcf: ends early, or cannot be read.\n",
     {},
     {"out.gpl"}},
    {"a KCF of a bad mark",
     {{"bad.kcf", withByte(oneKcf, 4, 0x11)}},
     "bad.kcf out.kcf",
     1,
     "bad.kcf: not a KiSS palette file zova reads.\n",
     {},
     {"out.kcf"}},
    {"a KCF of a bad depth",
     {{"bad.kcf", withByte(oneKcf, 5, 16)}},
     "bad.kcf out.gpl",
     1,
     "bad.kcf: not a KiSS palette file zova reads.\n",
     {},
     {"out.gpl"}},
    {"a KCF of no groups",
     {{"none.kcf", zova::test::kcfHeader(24, 16, 0)}},
     "none.kcf out.kcf",
     1,
     "read none.kcf: KiSS palette, 0 groups\nnone.kcf: no colours to convert.\n",
     {},
     {"out.kcf"}},
    {"-g99 names a group the file has not",
     {{"body.kcf", bodyKcf}},
     "-g99 body.kcf out.gpl",
     1,
     "read body.kcf: KiSS palette, 2 groups of 2 colours, 24 bits\nbody.kcf: no group 99.\n",
     {},
     {"out.gpl"}},
    {"a count of one colour that holds two",
     {{"bad.pal", "JASC-PAL\r\n0100\r\n1\r\n1 2 3\r\n4 5 6\r\n"}},
     "bad.pal out.kcf",
     1,
     "bad.pal: line 3: the file gives 1 colour but holds 2.\n",
     {},
     {"out.kcf"}},
    {"an .act whose transparent index is past the table",
     {{"t.act", act772().substr(0, 770) + bytes({0x03, 0xE7})}},
     "t.act out.kcf",
     1,
     "t.act: the trailer gives colour 999 as transparent, past the 256 of the table.\n",
     {},
     {"out.kcf"}},
};

TEST_F(ZovaPal, RunsEveryCase) {
  for (const Case& c : cases) {
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    write(c.given);
    std::string out;
    EXPECT_EQ(run(c.args, out), c.status) << c.label;
    EXPECT_EQ(out, console(c.out)) << c.label;
    for (const auto& [name, data] : c.written)
      EXPECT_EQ(read(name), data) << c.label << ": " << name;
    for (const std::string& name : c.absent) EXPECT_FALSE(exists(name)) << c.label << ": " << name;
  }
}

bool native() { return std::string(ZOVA_PAL_LAUNCHER).empty(); }

// The names of one file that the system knows as one: each is refused as
// the output of its own input. Links and absolute names where the build
// runs natively; another case and a backslash on Windows and DOS.
TEST_F(ZovaPal, RefusesAnInputByAnyOfItsNames) {
  write({{"b24.kcf", oneKcf}});
  std::vector<std::string> names = {"B24.KCF", "'.\\b24.kcf'"};
  if (native()) {
    fs::create_symlink("b24.kcf", dir_ / "soft.kcf");
    fs::create_hard_link(dir_ / "b24.kcf", dir_ / "hard.kcf");
    names = {(dir_ / "b24.kcf").string(), "soft.kcf", "hard.kcf"};
  }
  for (const std::string& in : names) {
    std::string out;
    EXPECT_EQ(run("-b12 " + in + " b24.kcf", out), 255) << in;
    EXPECT_EQ(out, console("b24.kcf: is also an input.\n" + usage)) << in;
    EXPECT_EQ(read("b24.kcf"), oneKcf) << in;
  }
}

// A new output that cannot be completed (here a file-size limit of 0, as
// a full disk) is removed again; an existing one stays as it was.
TEST_F(ZovaPal, RemovesANewOutputThatCannotBeWritten) {
  if (!native()) GTEST_SKIP() << "a file-size limit of this system";
  // The old palette's colours differ from skin.gpl's, so it must be written.
  std::string other = oneKcf;
  other.back() ^= 1;
  write({{"skin.gpl", skinGpl}, {"old.kcf", other}});
  for (const char* name : {"new.kcf", "old.kcf"}) {
    // The limit is the program's alone; its output goes through a pipe.
    const std::string command = "cd '" + dir_.string() + "' && { (ulimit -f 0 && exec " ZOVA_PAL_BINARY
                                " skin.gpl " + name + "); echo $? > status; } | cat > stdout";
    std::system(command.c_str());
    EXPECT_EQ(read("status"), "1\n") << name;
    EXPECT_EQ(read("stdout"), "read skin.gpl: GIMP palette, 2 colours\n" + std::string(name) +
                                  ": colour names and titles are not kept in a KiSS palette "
                                  "file.\n" +
                                  name + ": cannot be written (system error 27).\n")
        << name;
  }
  EXPECT_FALSE(exists("new.kcf"));
  EXPECT_EQ(read("old.kcf"), other);
}

// Each input is read once: a FIFO and a process's output give their bytes
// once, a split reads them again from memory; a FIFO as the output is not
// opened. Each run under a time limit, which a wait for a writer would pass.
TEST_F(ZovaPal, ReadsEachInputOnce) {
  if (!native()) GTEST_SKIP() << "FIFOs and bash's process substitution";
  struct Pipe {
    const char* label;
    std::string command;  // after "cd DIR && "
    int status;
    std::string out;
    std::string written;  // out.kcf's bytes, "" for none
  } pipes[] = {
      {"a FIFO input", "mkfifo f.gpl && { cat skin.gpl > f.gpl & } && timeout 20 " ZOVA_PAL_BINARY
       " f.gpl out.kcf", 0,
       "read f.gpl: GIMP palette, 2 colours\n"
       "out.kcf: colour names and titles are not kept in a KiSS palette file.\n"
       "wrote out.kcf: KiSS palette, 1 group of 2 colours, 24 bits\n",
       oneKcf},
      {"a process's output, split", "timeout 20 bash -c '" ZOVA_PAL_BINARY
       " -s16 <(cat mid.gpl) out.kcf' | sed 's,/dev/fd/[0-9]*,IN,'", 0,
       "read IN: GIMP palette, 40 colours\nIN: split into 3 groups: 2 of 16 colours and 1 of 8.\n"
       "wrote out.kcf: KiSS palette, 3 groups of 16 colours, 24 bits\n",
       zova::test::kcfHeader(24, 16, 3) + records(0, 16, 16) + records(16, 16, 16) +
           records(32, 8, 16)},
      {"a FIFO output", "mkfifo out.kcf && timeout 20 " ZOVA_PAL_BINARY " skin.gpl out.kcf", 255,
       "out.kcf: exists and is not a regular file: not replaced.\n", ""},
  };
  for (const Pipe& p : pipes) {
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    std::string mid = "GIMP Palette\n";
    for (int i = 0; i < 40; ++i) mid += "0 " + std::to_string(i) + " 7\n";
    write({{"skin.gpl", skinGpl}, {"mid.gpl", mid}});
    const std::string command = "cd '" + dir_.string() + "' && { " + p.command +
                                "; echo $? > status; } > stdout";
    std::system(command.c_str());
    EXPECT_EQ(read("status"), std::to_string(p.status) + "\n") << p.label;
    EXPECT_EQ(read("stdout"), p.out) << p.label;
    if (!p.written.empty()) {
      EXPECT_EQ(read("out.kcf"), p.written) << p.label;
    }
  }
}

// ZOVAPAL.COM reads its inputs twice and has no room to hold one: a
// device is refused before it is read.
TEST_F(ZovaPal, ADeviceInputIsRefusedOnDos) {
  if (!underDos()) GTEST_SKIP() << "DOS's devices";
  std::string out;
  EXPECT_EQ(run("NUL OUT.KCF", out), 1);
  EXPECT_EQ(out, console("NUL: not a regular file.\n"));
  EXPECT_FALSE(exists("OUT.KCF"));
}

// Every input is closed once read: 30 inputs where a process may hold 12
// descriptors.
TEST_F(ZovaPal, ClosesEveryInput) {
  if (!native()) GTEST_SKIP() << "a descriptor limit of this system";
  std::string args;
  std::string expected;
  for (int i = 0; i < 30; ++i) {
    std::string name = std::to_string(i);
    name.insert(0, 1, 'p');
    name.append(".gpl");
    write({{name, "GIMP Palette\n1 2 3\n"}});
    args += name + " ";
    expected += "read " + name + ": GIMP palette, 1 colour\n";
  }
  const std::string command = "cd '" + dir_.string() + "' && ulimit -n 12 && " ZOVA_PAL_BINARY " " +
                              args + "all.kcf > stdout";
  const int status = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  EXPECT_EQ(read("stdout"), expected + "wrote all.kcf: KiSS palette, 30 groups of 1 colour, 24 bits\n");
}

// KCF -> each format -> KCF gives back the file: 256 colours of 24 bits,
// and 16 of 12 bits converted back with -b12.
TEST_F(ZovaPal, RoundTripsThroughEveryFormat) {
  struct Depth {
    std::string kcf;
    const char* back;
  } depths[] = {{zova::test::kcfFile(24, 256, 1, 7), ""},
                {zova::test::kcfFile(12, 16, 1, 3), "-b12 "}};
  for (const Depth& d : depths) {
    write({{"all.kcf", d.kcf}});
    std::vector<std::string> outs = {"a.pal", "a.gpl", "-friff b.pal", "a.act",
                                     "a.aco", "a.txt", "a.hex"};
    // ZOVAPAL.COM has no room for images and swatch exchange files.
    if (!underDos()) outs.insert(outs.end(), {"a.gif", "-x4 b.gif", "a.ase", "a.png", "-x8 b.png"});
    for (const std::string& out : outs) {
      std::string printed;
      ASSERT_EQ(run("all.kcf " + out, printed), 0) << out << printed;
      const std::string name = out.substr(out.rfind(' ') + 1);
      ASSERT_EQ(run(d.back + name + " back.kcf", printed), 0) << out << printed;
      EXPECT_EQ(read("back.kcf"), d.kcf) << d.back << out;
      fs::remove(path("back.kcf"));
      fs::remove(path(name));
    }
  }
}

// Palette images and swatch exchange files: what each one reads, says and
// writes; ZOVAPAL.COM, which has no room for them, refuses each.
TEST_F(ZovaPal, ConvertsPaletteImagesAndSwatchExchange) {
  using zova::test::pngChunk;
  using zova::test::pngFile;
  using zova::test::pngHeader;
  const std::string indexed =
      pngFile({pngHeader(2, 1, 8, 3), pngChunk("PLTE", bytes({255, 0, 0, 0, 128, 255})),
               pngChunk("tRNS", bytes({0})), pngChunk("IDAT", zova::test::zlibOf(bytes({0, 0, 1})))});
  const std::string strip = zova::test::rgbPng({0xFF0000, 0x0080FF, 0x010203}, 3, 8);
  const std::string bomb = pngFile({pngHeader(1u << 30, 1u << 30, 8, 2),
                                    pngChunk("IDAT", zova::test::zlibOf(std::string(64, '\0')))});
  const std::string localGif =
      "GIF89a" + bytes({1, 0, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x80, 9, 8, 7, 6, 5, 4, 2,
                        2, 0x44, 0x01, 0, 0x3B});
  // 4 x 2 pixels where colours come again, and a GIF screen of 100 x 75.
  const std::string picture = zova::test::rgbPng({0x010101, 0x020202, 0x010101, 0x020202,
                                                  0x020202, 0x010101, 0x020202, 0x010101}, 4, 1);
  const std::string pictureGif =
      "GIF89a" + bytes({100, 0, 75, 0, 0x80, 0, 0, 1, 2, 3, 4, 5, 6, 0x3B});
  const std::string bareGif = "GIF89a" + bytes({1, 0, 1, 0, 0, 0, 0, 0x3B});
  const std::string ase = zova::test::aseFile(
      4, zova::test::aseGroup(u"Skin") + zova::test::aseColor(u"R\u00E9d", "RGB ", {1, 0.5f, 0}) +
             zova::test::aseColor(u"ink", "CMYK", {0, 0, 0, 1}) + zova::test::aseGroupEnd());
  const std::string lab =
      zova::test::aseFile(1, zova::test::aseColor(u"L", "LAB ", {50.0f, 0, 0}));
  // Two named groups between colours outside any group, as zova-pal writes an .ase.
  const auto rgb = [](int r, int g, int b) {
    return std::vector<float>{r / 255.0f, g / 255.0f, b / 255.0f};
  };
  const std::string grouped = zova::test::aseFile(
      9, zova::test::aseColor(u"loose", "RGB ", rgb(1, 2, 3)) + zova::test::aseGroup(u"Skin") +
             zova::test::aseColor(u"Red", "RGB ", rgb(255, 0, 0)) +
             zova::test::aseColor(u"Sky", "RGB ", rgb(0, 128, 255)) + zova::test::aseGroupEnd() +
             zova::test::aseGroup(u"H\u00E4ir") + zova::test::aseColor(u"Black", "RGB ", rgb(0, 0, 0)) +
             zova::test::aseGroupEnd() + zova::test::aseColor(u"", "RGB ", rgb(9, 9, 9)));
  // A group of 300 colours: i, i / 256, 7.
  std::string bigBody = zova::test::aseGroup(u"Big");
  std::string bigKcf = zova::test::kcfHeader(24, 256, 2);
  for (int i = 0; i < 512; ++i) {
    if (i < 300) bigBody += zova::test::aseColor(u"", "RGB ", rgb(i % 256, i / 256, 7));
    bigKcf += i < 300 ? bytes({i % 256, i / 256, 7}) : bytes({0, 0, 0});
  }
  const std::string bigAse = zova::test::aseFile(302, bigBody + zova::test::aseGroupEnd());
  const std::string threeKcf = zova::test::kcfHeader(24, 3, 1) + bytes({255, 0, 0, 0, 128, 255, 1, 2, 3});
  // skin.gpl at 4 pixels a colour: 8 x 4 RGB, its title, stored deflate.
  std::string rows;
  for (int y = 0; y < 4; ++y) {
    rows += '\0';
    for (int x = 0; x < 8; ++x) rows += x < 4 ? bytes({255, 0, 0}) : bytes({0, 128, 255});
  }
  const std::string skinPng = pngFile({pngHeader(8, 4, 8, 2),
                                       pngChunk("iTXt", std::string("Title\0\0\0\0\0Skin", 14)),
                                       pngChunk("IDAT", zova::test::zlibOf(rows))});
  const Case cases[] = {
      {"an indexed PNG to a KiSS palette file",
       {{"idx.png", indexed}},
       "idx.png out.kcf",
       0,
       "read idx.png: PNG image, 2 colours\n"
       "idx.png: its transparency not kept: in KiSS colour 0 is the transparent one.\n"
       "wrote out.kcf: KiSS palette, 1 group of 2 colours, 24 bits\n",
       {{"out.kcf", zova::test::kcfHeader(24, 2, 1) + bytes({255, 0, 0, 0, 128, 255})}}},
      {"a GIF's local table to a hex list",
       {{"local.gif", localGif}},
       "local.gif out.hex",
       0,
       "read local.gif: GIF image, 2 colours\n"
       "local.gif: no global colour table: the first image's own table read.\n"
       "wrote out.hex: hex list, 2 colours\n",
       {{"out.hex", "090807\n060504\n"}}},
      {"an .ase of a group and CMYK to a GIMP palette",
       {{"sw.ase", ase}},
       "sw.ase out.gpl",
       0,
       "read sw.ase: Adobe swatch exchange, 2 colours\n"
       "sw.ase: its groups read as one palette, in their order.\n"
       "sw.ase: 1 CMYK colour converted as 255 x (1 - ink) x (1 - K).\n"
       "wrote out.gpl: GIMP palette, 2 colours\n",
       {{"out.gpl", "GIMP Palette\nName: out\nColumns: 16\n255 128   0\tR\xC3\xA9" "d\n  0   0   0\tink\n"}}},
      {"an .ase of two groups and loose colours to a KiSS palette file, a group each",
       {{"two.ase", grouped}},
       "two.ase out.kcf",
       0,
       "read two.ase: Adobe swatch exchange, 5 colours\n"
       "two.ase: its 2 groups and the colours outside them made 3 KiSS groups.\n"
       "out.kcf: colour names and titles are not kept in a KiSS palette file.\n"
       "wrote out.kcf: KiSS palette, 3 groups of 2 colours, 24 bits\n",
       {{"out.kcf", zova::test::kcfHeader(24, 2, 3) +
                        bytes({1, 2, 3, 9, 9, 9, 255, 0, 0, 0, 128, 255, 0, 0, 0, 0, 0, 0})}}},
      {"an .ase of groups to an .ase, the groups kept",
       {{"two.ase", grouped}},
       "two.ase back.ase",
       0,
       "read two.ase: Adobe swatch exchange, 5 colours\n"
       "wrote back.ase: Adobe swatch exchange, 5 colours\n",
       {{"back.ase", grouped}}},
      {"an .ase group of 300 colours to a KiSS palette file",
       {{"big.ase", bigAse}},
       "big.ase out.kcf",
       255,
       "read big.ase: Adobe swatch exchange, 300 colours\n"
       "big.ase: group \"Big\" of 300 colours, more than 256: give -s16 or -s256 to split it, or "
       "-k to keep its first 256.\n" + usage,
       {},
       {"out.kcf"}},
      {"an .ase group of 300 colours split",
       {{"big.ase", bigAse}},
       "-s256 big.ase out.kcf",
       0,
       "read big.ase: Adobe swatch exchange, 300 colours\n"
       "big.ase: group \"Big\" split into 2 groups: 1 of 256 colours and 1 of 44.\n"
       "big.ase: its 1 group made 2 KiSS groups.\n"
       "wrote out.kcf: KiSS palette, 2 groups of 256 colours, 24 bits\n",
       {{"out.kcf", bigKcf}}},
      {"a GIMP palette to a PNG of 4 pixels a colour",
       {{"skin.gpl", skinGpl}},
       "-x4 skin.gpl skin.png",
       0,
       "read skin.gpl: GIMP palette, 2 colours\nwrote skin.png: PNG image, 2 colours\n",
       {{"skin.png", skinPng}}},
      {"a Lab swatch",
       {{"lab.ase", lab}},
       "lab.ase out.kcf",
       1,
       "lab.ase: colour 0 is in Lab, which is not converted.\n",
       {},
       {"out.kcf"}},
      {"a PNG bomb",
       {{"bomb.png", bomb}},
       "bomb.png out.kcf",
       1,
       "bomb.png: 1073741824 x 1073741824 pixels, larger than a palette image is.\n",
       {},
       {"out.kcf"}},
      {"a GIF without a table",
       {{"bare.gif", bareGif}},
       "bare.gif out.kcf",
       1,
       "bare.gif: a GIF without a colour table.\n",
       {},
       {"out.kcf"}},
      {"a picture in place of the output PNG", {{"skin.gpl", skinGpl}, {"photo.png", picture}},
       "skin.gpl photo.png", 255,
       "photo.png: exists and is not a palette of its format: not replaced.\n",
       {{"photo.png", picture}}},
      {"a picture in place of the output GIF", {{"skin.gpl", skinGpl}, {"photo.gif", pictureGif}},
       "skin.gpl photo.gif", 255,
       "photo.gif: exists and is not a palette of its format: not replaced.\n",
       {{"photo.gif", pictureGif}}},
      {"a palette strip in place of the output PNG", {{"skin.gpl", skinGpl}, {"skin.png", strip}},
       "skin.gpl skin.png", 255,
       "read skin.gpl: GIMP palette, 2 colours\n"
       "skin.png: exists, and the new file would lose 1 of its 3 colours: not replaced (-r "
       "replaces it).\n",
       {{"skin.png", strip}}},
      {"-x past 64", {{"skin.gpl", skinGpl}}, "-x65 skin.gpl out.png", 255,
       "-x65: not an option.\n" + usage, {}, {"out.png"}},
      {"-x to a format that is no image", {{"skin.gpl", skinGpl}}, "-x2 skin.gpl out.gpl", 255,
       "-x enlarges a .png or .gif written.\n" + usage, {}, {"out.gpl"}},
  };
  // A palette site's strip, 8 pixels a colour.
  const Case truecolour = {"a truecolour strip",
                           {{"strip.png", strip}},
                           "strip.png out.kcf",
                           0,
                           "read strip.png: PNG image, 3 colours\n"
                           "wrote out.kcf: KiSS palette, 1 group of 3 colours, 24 bits\n",
                           {{"out.kcf", threeKcf}}};
  const std::string noRoom = ": ZOVAPAL.COM has no room for PNG, GIF and .ase.\n";
  const Case dos[] = {
      {"an indexed PNG", {{"idx.png", indexed}}, "idx.png out.kcf", 1, "idx.png" + noRoom, {},
       {"out.kcf"}},
      {"a GIF", {{"local.gif", localGif}}, "local.gif out.hex", 1, "local.gif" + noRoom, {},
       {"out.hex"}},
      {"an .ase", {{"sw.ase", ase}}, "sw.ase out.gpl", 1, "sw.ase" + noRoom, {}, {"out.gpl"}},
      {"a PNG written", {{"skin.gpl", skinGpl}}, "skin.gpl skin.png", 1, "skin.png" + noRoom, {},
       {"skin.png"}},
      {"-x", {{"skin.gpl", skinGpl}}, "-x4 skin.gpl skin.gif", 255, "-x4: not an option.\n" + usage,
       {}, {"skin.gif"}},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back(truecolour);
  if (underDos()) all.assign(std::begin(dos), std::end(dos));
  for (const Case& c : all) {
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    write(c.given);
    std::string out;
    EXPECT_EQ(run(c.args, out), c.status) << c.label;
    EXPECT_EQ(out, console(c.out)) << c.label;
    for (const auto& [name, data] : c.written)
      EXPECT_EQ(read(name), data) << c.label << ": " << name;
    for (const std::string& name : c.absent) EXPECT_FALSE(exists(name)) << c.label << ": " << name;
  }
}

}  // namespace
