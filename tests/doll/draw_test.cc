#include "doll/draw.h"

#include <gtest/gtest.h>

#include <functional>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console_text.h"
#include "doll_bytes.h"
#include "kcf_bytes.h"
#include "memory_doll_files.h"
#include "doll/play.h"

namespace zova::doll {
namespace {

using test::Bgra;
using test::cel32File;
using test::celFile;
using test::kcf24File;
using test::oldCelFile;
using test::record12;

using test::MemoryFiles;

std::string kcf12(std::uint16_t colors, const std::vector<std::vector<unsigned>>& groups) {
  std::string out = test::kcfHeader(12, colors, static_cast<std::uint16_t>(groups.size()));
  for (const auto& g : groups) {
    for (unsigned c : g) out += record12(c >> 8 & 15, c >> 4 & 15, c & 15);
  }
  return out;
}

// P: 12-bit, two groups of four colours, 0xRGB nibbles (each shown as 17 n).
const std::string P = kcf12(4, {{0x111, 0xF00, 0x0F0, 0x00F}, {0x222, 0xFF0, 0x0FF, 0xF0F}});
// Q: 24-bit, one group of four colours.
const std::string Q = kcf24File({{0x0A141E, 0xC86432, 0x010203, 0x090909}});

using Legend = std::map<char, Rgb>;
const Legend PColours = {
    {'.', {17, 17, 17}}, {'r', {255, 0, 0}},    {'g', {0, 255, 0}},   {'b', {0, 0, 255}},
    {':', {34, 34, 34}}, {'y', {255, 255, 0}},  {'c', {0, 255, 255}}, {'m', {255, 0, 255}},
    {'Q', {10, 20, 30}}, {'q', {200, 100, 50}}, {'w', {1, 2, 3}},
};

struct Drawing {
  std::string reports;  // as printed
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::vector<std::uint16_t> cel;
  std::vector<std::uint8_t> index;
  SetInfo info{};
  bool drawn = false;
};

Drawing draw(const std::map<std::string, std::string>& files, int set,
             const std::vector<Replacement>& replacements = {}, int group = SetGroup,
             const std::function<void(Play&)>& played = {}) {
  MemoryFiles doll(files);
  auto config = std::make_unique<Config>();
  auto scratch = std::make_unique<DollScratch>();
  auto reports = std::make_unique<Reports>();
  Drawing d;
  const std::size_t capacity = 640 * 480;
  d.rgb.assign(capacity * 3, 0xEE);
  d.cel.assign(capacity, 0xEEEE);
  d.index.assign(capacity, 0xEE);
  Canvas canvas{capacity, d.rgb.data(), d.cel.data(), d.index.data()};
  if (loadDoll("doll.cnf", doll, *config, *scratch, *reports)) {
    auto play = std::make_unique<Play>();
    play->open(*config, doll, *reports);
    if (played) played(*play);
    d.drawn = drawSet(*config, set, replacements.data(), static_cast<int>(replacements.size()),
                      doll, canvas, d.info, *scratch, *reports, group);
  }
  EXPECT_TRUE(doll.closed());
  test::ConsoleText console;
  printReports(console.console(), "doll.cnf", *reports);
  d.reports = console.str();
  d.width = canvas.width;
  d.height = canvas.height;
  d.rgb.resize(static_cast<std::size_t>(d.width) * d.height * 3);
  return d;
}

// The picture as rows of legend characters; '?' for a colour not in it.
std::vector<std::string> picture(const Drawing& d, const Legend& legend) {
  std::vector<std::string> rows;
  for (int y = 0; y < d.height; ++y) {
    std::string row;
    for (int x = 0; x < d.width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * d.width + x) * 3;
      const Rgb c{d.rgb[at], d.rgb[at + 1], d.rgb[at + 2]};
      char found = '?';
      for (const auto& [key, colour] : legend) {
        if (colour == c) found = key;
      }
      row += found;
    }
    rows.push_back(row);
  }
  return rows;
}

struct SetCase {
  const char* name;
  std::map<std::string, std::string> files;
  int set;
  std::vector<std::string> expected;
  std::string reports;
};

TEST(DrawSet, SetsDrawnAsWorkedOutByHand) {
  const std::vector<SetCase> cases = {
      // a.cel (4 bits, odd width, offset 2,0) lies on b.cel (8 bits): the
      // first cel line is on top; value 0 shows what is below.
      {"line order, offsets, odd width",
       {{"doll.cnf", "(5,3)\r\n%P.KCF\r\n#0 a.cel\r\n#1 b.cel\r\n$0 0,0 2,0\r\n"},
        {"p.kcf", P},
        {"a.cel", celFile(4, 3, 1, 2, 0, {1, 0, 3})},
        {"b.cel", celFile(8, 3, 2, 0, 0, {2, 2, 0, 2, 2, 2})}},
       0,
       {"..rgb", "..ggg", "....."},
       ""},
      // Set 1 uses group 1: p.kcf has it, q.kcf (one group) gives its group
      // 0. The old cel (no header) takes q.kcf's colours.
      {"palette group, fewer groups, old cel",
       {{"doll.cnf", "(4,2)\n%p.kcf\n%q.kcf\n#0 old.cel *1\n#1 a.cel :1\n$0 0,0 0,0\n$1 0,0 2,0\n"},
        {"p.kcf", P},
        {"q.kcf", Q},
        {"old.cel", oldCelFile(2, 1, {1, 2})},
        {"a.cel", celFile(4, 2, 2, 0, 0, {1, 3, 0, 2})}},
       1,
       {"qwym", ":::c"},
       "doll.cnf:3: q.kcf has 1 group, the set uses group 1: its group 0 is drawn\n"},
      // Set 1's positions continue on a line that begins with a blank; in
      // set 2 object 2 has none and stands at 0,0, under a.cel.
      {"sets lists, * positions, continued line (set 1)",
       {{"doll.cnf",
         "(3,1)\n%p.kcf\n#0 a.cel :0 2\n#1 b.cel *0:1\n#2 c.cel\n$0 0,0 * 2,0\n$0 * 1,0\n 2,0\n"
         "$0 1,0 1,0 *\n"},
        {"p.kcf", P},
        {"a.cel", celFile(4, 1, 1, 0, 0, {1})},
        {"b.cel", celFile(4, 1, 1, 0, 0, {2})},
        {"c.cel", celFile(4, 1, 1, 0, 0, {3})}},
       1,
       {".gb"},
       ""},
      {"sets lists, * positions (set 0)",
       {{"doll.cnf", "(3,1)\n%p.kcf\n#0 a.cel :0 2\n#1 b.cel *0:1\n#2 c.cel\n$0 0,0 * 2,0\n"},
        {"p.kcf", P},
        {"a.cel", celFile(4, 1, 1, 0, 0, {1})},
        {"b.cel", celFile(4, 1, 1, 0, 0, {2})},
        {"c.cel", celFile(4, 1, 1, 0, 0, {3})}},
       0,
       {"r.b"},
       ""},
      {"object without a position (set 2)",
       {{"doll.cnf",
         "(3,1)\n%p.kcf\n#0 a.cel :0 2\n#1 b.cel *0:1\n#2 c.cel\n$0 0,0 * 2,0\n$0 * 1,0\n 2,0\n"
         "$0 1,0 1,0 *\n"},
        {"p.kcf", P},
        {"a.cel", celFile(4, 1, 1, 0, 0, {1})},
        {"b.cel", celFile(4, 1, 1, 0, 0, {2})},
        {"c.cel", celFile(4, 1, 1, 0, 0, {3})}},
       2,
       {"br."},
       "doll.cnf:9: object 2 has no position in set 2: drawn at 0,0\n"},
      // A line that begins with a tab does not continue the positions.
      {"tab is no continuation",
       {{"doll.cnf", "(3,1)\n%p.kcf\n#0 a.cel\n#1 b.cel\n$0 0,0\n\t1,0\n"},
        {"p.kcf", P},
        {"a.cel", celFile(4, 1, 1, 0, 0, {1})},
        {"b.cel", celFile(4, 1, 1, 2, 0, {2})}},
       0,
       {"r.g"},
       "doll.cnf:5: object 1 has no position in set 0: drawn at 0,0\n"},
  };
  for (const SetCase& c : cases) {
    const Drawing d = draw(c.files, c.set);
    EXPECT_TRUE(d.drawn) << c.name;
    EXPECT_EQ(picture(d, PColours), c.expected) << c.name;
    EXPECT_EQ(d.reports, c.reports) << c.name;
  }
}

// Colours that are checked as numbers: blends.
std::vector<Rgb> pixels(const Drawing& d) {
  std::vector<Rgb> out;
  for (std::size_t i = 0; i + 2 < d.rgb.size(); i += 3)
    out.push_back({d.rgb[i], d.rgb[i + 1], d.rgb[i + 2]});
  return out;
}

TEST(DrawSet, BlendsThirtyTwoBitCelsAndOpacity) {
  // Background (10,20,30). u.cel: white at alpha 128, white at alpha 0,
  // blue at 255: 10 + 245*128/255 = 132, 20 + 235*128/255 = 137,
  // 30 + 225*128/255 = 142. t.cel, colour (200,100,50) at %t128 (opacity
  // 127), lies on the blue: 200*127/255 = 99, 100*127/255 = 49,
  // 255 + (50-255)*127/255 = 255 - 102 = 153.
  const Drawing d =
      draw({{"doll.cnf", "(3,1)\n%q.kcf\n#0 t.cel ; shirt %t128\n#1 u.cel\n$0 0,0 0,0\n"},
            {"q.kcf", Q},
            {"t.cel", celFile(8, 1, 1, 2, 0, {1})},
            {"u.cel",
             cel32File(3, 1, 0, 0,
                       {Bgra{255, 255, 255, 128}, Bgra{255, 255, 255, 0}, Bgra{255, 0, 0, 255}})}},
           0);
  EXPECT_EQ(pixels(d), (std::vector<Rgb>{{132, 137, 142}, {10, 20, 30}, {99, 49, 153}}));
  EXPECT_EQ(d.cel[0], 2);
  EXPECT_EQ(d.cel[1], 0) << "alpha 0 draws nothing";
  EXPECT_EQ(d.cel[2], 1);
  EXPECT_EQ(d.index[2], 1);
  EXPECT_EQ(d.reports, "");
}

TEST(DrawSet, TransparencyIsTheInverseOfOpacity) {
  // Red, white, black, grey 200.
  const std::string R = kcf24File({{0xFF0000, 0xFFFFFF, 0x000000, 0xC8C8C8}});
  struct Row {
    const char* name;
    int top, under;  // pixel values; under 0: the red background shows
    int transparency;
    Rgb expected;
  };
  const std::vector<Row> rows = {
      // 0 + 255*55/255 = 55.
      {"white %t200 over red", 1, 0, 200, {255, 55, 55}},
      // 200 + (0-200)*127/255 = 200 - 99 (toward zero, not -100).
      {"black %t128 over grey", 2, 3, 128, {101, 101, 101}},
      {"%t0 is opaque", 1, 3, 0, {255, 255, 255}},
      {"%t255 is unseen", 1, 3, 255, {200, 200, 200}},
  };
  for (const Row& r : rows) {
    const Drawing d =
        draw({{"doll.cnf", "(1,1)\n%r.kcf\n#0 top.cel ;%t" + std::to_string(r.transparency) +
                               "\n#1 under.cel\n$0 0,0 0,0\n"},
              {"r.kcf", R},
              {"top.cel", celFile(8, 1, 1, 0, 0, {r.top})},
              {"under.cel", celFile(8, 1, 1, 0, 0, {r.under})}},
             0);
    EXPECT_EQ(pixels(d), std::vector<Rgb>{r.expected}) << r.name;
    EXPECT_EQ(d.reports, "") << r.name;
  }
}

TEST(DrawSet, TheDollAsItIsOpened) {
  // Red background; eye.cel black at 0,0 unmapped; w.cel white at 1,0 at
  // transparency 100 + 50: 0 + 255*105/255 = 105; m.cel grey, moved from
  // 0,0 to 1,1; alt.cel black at 2,0 turned off by altmap in begin().
  const std::string R = kcf24File({{0xFF0000, 0xFFFFFF, 0x000000, 0xC8C8C8}});
  const std::map<std::string, std::string> files = {
      {"doll.cnf",
       "(3,2)\n%r.kcf\n#0 eye.cel\n#1 w.cel\n#2 m.cel\n#3 alt.cel\n$0 0,0 1,0 0,0 2,0\n"
       "$0 0,0 1,0 0,0 2,0\n"
       ";@EventHandler\n"
       ";@initialize()\n"
       ";@  unmap(\"eye.cel\") transparent(\"w.cel\",100)\n"
       ";@  transparent(#1,50) move(#2,1,1)\n"
       ";@begin() altmap(#3)\n"
       ";@press(\"w.cel\") unmap(\"w.cel\")\n"},
      {"r.kcf", R},
      {"eye.cel", celFile(8, 1, 1, 0, 0, {2})},
      {"w.cel", celFile(8, 1, 1, 0, 0, {1})},
      {"m.cel", celFile(8, 1, 1, 0, 0, {3})},
      {"alt.cel", celFile(8, 1, 1, 0, 0, {2})}};
  const Drawing d = draw(files, 0);
  EXPECT_EQ(
      pixels(d),
      (std::vector<Rgb>{
          {255, 0, 0}, {255, 105, 105}, {255, 0, 0}, {255, 0, 0}, {200, 200, 200}, {255, 0, 0}}));
  EXPECT_EQ(d.reports, "");
  // Set 1 keeps its own positions: m.cel stays at 0,0.
  const Drawing other = draw(files, 1);
  EXPECT_EQ(
      pixels(other),
      (std::vector<Rgb>{
          {200, 200, 200}, {255, 105, 105}, {255, 0, 0}, {255, 0, 0}, {255, 0, 0}, {255, 0, 0}}));
}

TEST(DrawSet, CelMapNamesTheTopCelAndItsValue) {
  const Drawing d = draw({{"doll.cnf", "(3,1)\n%p.kcf\n#0 a.cel\n#0 b.cel\n$0 0,0\n"},
                          {"p.kcf", P},
                          {"a.cel", celFile(4, 2, 1, 0, 0, {0, 3})},
                          {"b.cel", celFile(8, 3, 1, 0, 0, {2, 2, 1})}},
                         0);
  EXPECT_EQ(picture(d, PColours), std::vector<std::string>{"gbr"});
  EXPECT_EQ((std::vector<int>{d.cel[0], d.cel[1], d.cel[2]}), (std::vector<int>{2, 1, 2}));
  EXPECT_EQ((std::vector<int>{d.index[0], d.index[1], d.index[2]}), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(d.info.group, 0);
  EXPECT_EQ(d.info.groupCount[0], 2);
  EXPECT_EQ(d.info.colorCount[0], 4);
  EXPECT_EQ(d.info.bitsPerColor[0], 12);
}

TEST(DrawSet, ReplacedPaletteFileGivesItsColours) {
  // merged.kcf: the colours of P's group 1 as group 0, P's group 0 as 1.
  const std::string merged = kcf12(4, {{0x222, 0xFF0, 0x0FF, 0xF0F}, {0x111, 0xF00, 0x0F0, 0x00F}});
  const std::map<std::string, std::string> files = {
      {"doll.cnf", "(3,1)\n%p.kcf\n#0 a.cel\n$0 0,0\n$1 0,0\n"},
      {"p.kcf", P},
      {"merged.kcf", merged},
      {"a.cel", celFile(4, 2, 1, 1, 0, {1, 2})}};
  struct Row {
    const char* name;
    int set;
    std::vector<Replacement> replacements;
    std::string expected;
    std::string reports;
    int group = SetGroup;
  };
  const std::vector<Row> rows = {
      {"original, set 0", 0, {}, ".rg", ""},
      {"original, set 1", 1, {}, ":yc", ""},
      {"merged, set 0", 0, {{"P.KCF", "merged.kcf"}}, ":yc", ""},
      {"merged, set 1", 1, {{"p.kcf", "merged.kcf"}}, ".rg", ""},
      {"not a palette file of the doll",
       0,
       {{"x.kcf", "merged.kcf"}},
       ".rg",
       "doll.cnf: x.kcf is not a palette file of the configuration: not replaced\n"},
      // Any set in any group, as asked.
      {"original, set 0 in group 1", 0, {}, ":yc", "", 1},
      {"original, set 1 in group 0", 1, {}, ".rg", "", 0},
      {"merged, set 1 in group 0", 1, {{"p.kcf", "merged.kcf"}}, ":yc", "", 0},
      {"original, set 0 in group 2",
       0,
       {},
       ".rg",
       "doll.cnf:2: p.kcf has 2 groups, group 2 was asked for: its group 0 is drawn\n",
       2},
      // After the last set line: drawn without a word (zova-doll --set says it).
      {"no such set line, group 1", 4, {}, ":yc", "", 1},
  };
  for (const Row& r : rows) {
    const Drawing d = draw(files, r.set, r.replacements, r.group);
    EXPECT_EQ(picture(d, PColours), std::vector<std::string>{r.expected}) << r.name;
    EXPECT_EQ(d.reports, r.reports) << r.name;
    EXPECT_EQ(d.info.group, r.group == SetGroup ? r.set : r.group) << r.name;
  }
}

TEST(DrawSet, EveryBadInputIsReportedAndTheRestDrawn) {
  const std::map<std::string, std::string> files = {
      {"doll.cnf",
       "(3,1)\n"                                   // 1
       "%p.kcf\n"                                  // 2
       "%gone.kcf\n"                               // 3: no such file
       "%trunc.kcf\n"                              // 4: ends in its colours
       "%a.cel\n"                                  // 5: a cel, not a palette file
       "#0 a.cel *7\n"                             // 6: palette file 7 of 4
       "#1 missing.cel\n"                          // 7
       "#2 short.cel\n"                            // 8: ends in its pixels
       "#3 p.kcf\n"                                // 9: a palette file, not a cel
       "#4 far.cel\n"                              // 10: its offset puts it outside
       "#x bad.cel\n"                              // 11: no object number
       "#5 c.cel :\n"                              // 12: in no set
       "#6 wide.cel\n"                             // 13: wider than the playfield
       "#7 big.cel\n"                              // 14: colour 9 of 4
       "(0,3)\n"                                   // 15
       "$0 0,0 0,0 0,0 0,0 0,0 0,0 2,0 1,0 x\n"},  // 16
      {"p.kcf", P},
      {"trunc.kcf", P.substr(0, P.size() - 1)},
      {"a.cel", celFile(4, 1, 1, 0, 0, {1})},
      {"short.cel", celFile(4, 2, 2, 0, 0, {1, 1, 1, 1}).substr(0, 33)},
      {"far.cel", celFile(4, 1, 1, -5, 0, {1})},
      {"c.cel", celFile(4, 1, 1, 0, 0, {2})},
      {"wide.cel", celFile(4, 4, 1, 0, 0, {2, 2, 2, 2})},
      {"big.cel", celFile(8, 1, 1, 0, 0, {9})}};
  const Drawing d = draw(files, 0);
  EXPECT_TRUE(d.drawn);
  // a.cel drawn with palette file 0; big.cel's colour beyond is black;
  // wide.cel's first pixel is on the playfield.
  EXPECT_EQ(
      picture(d, {{'.', {17, 17, 17}}, {'r', {255, 0, 0}}, {'g', {0, 255, 0}}, {'k', {0, 0, 0}}}),
      std::vector<std::string>{"rkg"});
  EXPECT_EQ(d.reports,
            "doll.cnf:11: the cel line cannot be read\n"
            "doll.cnf:12: c.cel: a colon with no set after it: the cel is in no set\n"
            "doll.cnf:15: the playfield size (W,H) cannot be read\n"
            "doll.cnf:16: position 9 of the set line cannot be read: the rest is ignored\n"
            "doll.cnf:7: missing.cel cannot be opened\n"
            "doll.cnf:8: short.cel ends before its pixels do: not drawn\n"
            "doll.cnf:9: p.kcf is not a cel: not drawn\n"
            "doll.cnf:3: gone.kcf cannot be opened\n"
            "doll.cnf:4: trunc.kcf ends before its colours do\n"
            "doll.cnf:5: a.cel is not a palette file zova reads\n"
            "doll.cnf:14: big.cel uses colour 9 beyond the 4 colours of its palette: drawn black\n"
            "doll.cnf:13: wide.cel lies partly outside the playfield\n"
            "doll.cnf:10: far.cel lies outside the playfield\n"
            "doll.cnf:6: a.cel uses palette file 7 of 4: drawn with palette file 0\n");
}

TEST(DrawSet, ObjectsAreKeptInsideThePlayfield) {
  // A 4 x 2 playfield; a.cel 2 x 1 of red, b.cel 1 x 2 of green.
  const std::map<std::string, std::string> cels = {
      {"p.kcf", P},
      {"a.cel", celFile(4, 2, 1, 0, 0, {1, 1})},
      {"b.cel", celFile(4, 1, 2, 0, 0, {2, 2})},
      {"off.cel", celFile(4, 1, 1, 3, 1, {3})},  // offset 3,1
      {"five.cel", celFile(8, 5, 1, 0, 0, {1, 1, 1, 1, 3})}};
  struct Row {
    const char* name;
    const char* lines;  // the cel and set lines
    std::vector<std::string> expected;
    std::string reports;
  };
  const std::vector<Row> rows = {
      {"past the left edge",
       "#0 a.cel\n$0 -1,0\n",
       {"rr..", "...."},
       "doll.cnf:4: object 0 of set 0 lies past an edge of the playfield: moved to 0,0\n"},
      {"past the top edge",
       "#0 b.cel\n$0 1,-3\n",
       {".g..", ".g.."},
       "doll.cnf:4: object 0 of set 0 lies past an edge of the playfield: moved to 1,0\n"},
      {"past the right edge",
       "#0 a.cel\n$0 3,1\n",
       {"....", "..rr"},
       "doll.cnf:4: object 0 of set 0 lies past an edge of the playfield: moved to 2,1\n"},
      {"past the bottom edge",
       "#0 b.cel\n$0 0,1\n",
       {"g...", "g..."},
       "doll.cnf:4: object 0 of set 0 lies past an edge of the playfield: moved to 0,0\n"},
      // Position -2 and offset 3: the object moves to 0, its cel to 3.
      {"negative position, cel inside",
       "#0 off.cel\n$0 -2,-1\n",
       {"....", "...b"},
       "doll.cnf:4: object 0 of set 0 lies past an edge of the playfield: moved to 0,0\n"},
      // The widest cel decides: both cels move together.
      {"the widest cel of two",
       "#0 b.cel\n#0 off.cel\n$0 1,0\n",
       {"g...", "g..b"},
       "doll.cnf:5: object 0 of set 0 lies past an edge of the playfield: moved to 0,0\n"},
      {"inside: not moved", "#0 a.cel\n$0 2,1\n", {"....", "..rr"}, ""},
      {"too wide to fit: left where it is",
       "#0 five.cel\n$0 -1,0\n",
       {"rrrr", "...."},
       "doll.cnf:4: object 0 of set 0 lies past an edge of the playfield: moved to 0,0\n"
       "doll.cnf:3: five.cel lies partly outside the playfield\n"},
  };
  for (const Row& r : rows) {
    std::map<std::string, std::string> files = cels;
    files["doll.cnf"] = std::string("(4,2)\n%p.kcf\n") + r.lines;
    const Drawing d = draw(files, 0);
    EXPECT_EQ(picture(d, PColours), r.expected) << r.name;
    EXPECT_EQ(d.reports, r.reports) << r.name;
  }
}

TEST(DrawSet, DefaultsAndLimits) {
  struct Row {
    const char* name;
    std::map<std::string, std::string> files;
    int set;
    bool drawn;
    int width, height;
    std::string reports;
  };
  const std::vector<Row> rows = {
      {"no playfield line",
       {{"doll.cnf", "%p.kcf\n$0\n"}, {"p.kcf", P}},
       0,
       true,
       640,
       480,
       "doll.cnf: no playfield size (W,H): 640 x 480 used\n"
       "doll.cnf:2: set 0 shows no cel: a viewer does not offer it\n"},
      {"no set line",
       {{"doll.cnf", "(2,2)\n%p.kcf\n$0\n"}, {"p.kcf", P}},
       3,
       true,
       2,
       2,
       "doll.cnf: set 3 shows no cel: a viewer does not offer it\n"},
      {"no palette file",
       {{"doll.cnf", "(2,2)\n$0\n"}},
       0,
       true,
       2,
       2,
       "doll.cnf:2: set 0 shows no cel: a viewer does not offer it\n"
       "doll.cnf: no palette file: drawn in black\n"},
      {"larger than the canvas",
       {{"doll.cnf", "(641,480)\n$0\n"}},
       0,
       false,
       0,
       0,
       "doll.cnf: the playfield 641 x 480 is too large to draw\n"},
      {"set beyond 9", {{"doll.cnf", "(2,2)\n"}}, 10, false, 0, 0, ""},
      {"no configuration", {}, 0, false, 0, 0, "doll.cnf: cannot be opened or read\n"},
  };
  for (const Row& r : rows) {
    const Drawing d = draw(r.files, r.set);
    EXPECT_EQ(d.drawn, r.drawn) << r.name;
    EXPECT_EQ(d.width, r.width) << r.name;
    EXPECT_EQ(d.height, r.height) << r.name;
    EXPECT_EQ(d.reports, r.reports) << r.name;
  }
  // The background of the default playfield: colour 0 of group 0.
  const Drawing d = draw({{"doll.cnf", "%p.kcf\n$0\n"}, {"p.kcf", P}}, 0);
  const std::vector<Rgb> all = pixels(d);
  EXPECT_EQ(std::count(all.begin(), all.end(), Rgb{17, 17, 17}), 640 * 480);
}

TEST(DrawSet, AFileNamedByManyLinesIsCheckedOnceAndAPaletteFileReadOnceASet) {
  MemoryFiles doll({{"doll.cnf", "(2,1)\n%p.kcf\n%P.KCF\n#0 a.cel\n#1 A.CEL *1\n#2 a.cel\n"
                                 "$0 0,0 1,0 0,0\n"},
                    {"p.kcf", P},
                    {"a.cel", celFile(4, 1, 1, 0, 0, {1})}});
  auto config = std::make_unique<Config>();
  auto scratch = std::make_unique<DollScratch>();
  auto reports = std::make_unique<Reports>();
  ASSERT_TRUE(loadDoll("doll.cnf", doll, *config, *scratch, *reports));
  EXPECT_EQ(doll.opened, (std::map<std::string, int>{{"doll.cnf", 1}, {"a.cel", 1}}));
  std::vector<std::uint8_t> rgb(6);
  Canvas canvas{2, rgb.data(), nullptr, nullptr};
  SetInfo info{};
  ASSERT_TRUE(drawSet(*config, 0, nullptr, 0, doll, canvas, info, *scratch, *reports));
  // Each cel line is drawn from its file; the palette file is read once.
  EXPECT_EQ(doll.opened, (std::map<std::string, int>{{"doll.cnf", 1}, {"a.cel", 4}, {"p.kcf", 1}}));
  EXPECT_EQ(info.groupCount[1], 2);
  EXPECT_EQ(rgb, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0}));
  EXPECT_EQ(reports->count(), 0);
}

TEST(StaysInside, NamesOfTheDollsOwnFolder) {
  const struct {
    const char* name;
    bool inside;
  } rows[] = {
      {"a.cel", true},          {"sub/a.cel", true},  {"sub\\a.cel", true},  {"./a.cel", true},
      {"..a.cel", true},        {"a..", true},        {"...", true},        {"", true},
      {"../a.cel", false},      {"..", false},        {"sub/..", false},    {"sub\\..\\a", false},
      {"/etc/passwd", false},   {"\\a.cel", false},  {"C:A.CEL", false},   {"c:\\a.cel", false},
      {"a/../../b", false},
  };
  for (const auto& r : rows) EXPECT_EQ(staysInside(r.name), r.inside) << r.name;
}

}  // namespace
}  // namespace zova::doll
