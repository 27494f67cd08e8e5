#include "doll/config.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console_text.h"
#include "memory_streams.h"

namespace zova::doll {
namespace {

struct Read {
  std::unique_ptr<Config> config = std::make_unique<Config>();
  std::string reports;
};

Read read(const std::string& text) {
  Read r;
  auto scratch = std::make_unique<LineBuffer>();
  auto reports = std::make_unique<Reports>();
  test::StringIn in(text);
  readConfig(in.stream(), *r.config, *scratch, *reports);
  test::ConsoleText console;
  printReports(console.console(), "c.cnf", *reports);
  r.reports = console.str();
  return r;
}

constexpr const char* NoPlayfield = "c.cnf: no playfield size (W,H): 640 x 480 used\n";

TEST(ReadConfig, CelLines) {
  struct Row {
    const char* line;
    int object, palette, sets, transparency;
    const char* name;
    std::string reports;  // besides the missing playfield
  };
  const std::vector<Row> rows = {
      {"#12.3 Body.CEL *2 :0 1 9 ;%t200 x", 12, 2, 0x203, 200, "Body.CEL", ""},
      {"#1 a.cel", 1, 0, 0x3FF, 0, "a.cel", ""},
      {"#1\ta.cel\t*11:\t3  4", 1, 11, 0x18, 0, "a.cel", ""},
      {"#1 a.cel :0123", 1, 0, 0xF, 0, "a.cel", ""},
      {"#2 a.cel ; comment %t300", 2, 0, 0x3FF, 255, "a.cel", ""},
      {"#2 a.cel ;%t0", 2, 0, 0x3FF, 0, "a.cel", ""},
      {"#2 a.cel ;x%t", 2, 0, 0x3FF, 0, "a.cel", ""},
      {"#2 a.cel ;x%", 2, 0, 0x3FF, 0, "a.cel", ""},
      {"#3 a.cel *1 :", 3, 1, 0, 0, "a.cel",
       "c.cnf:1: a.cel: a colon with no set after it: the cel is in no set\n"},
      {"#59.\ttears.cel", 59, 0, 0x3FF, 0, "tears.cel",
       "c.cnf:1: tears.cel: no FIX after the object number's \".\": read as FIX 0\n"},
      {"#6 a.cel :0 1 2 4 \t:comment", 6, 0, 0x17, 0, "a.cel",
       "c.cnf:1: a.cel: text after the set list begins no \";\" comment: ignored\n"},
      {"#6.2 a.cel *1 :3 5x ;%t9", 6, 1, 0x28, 9, "a.cel",
       "c.cnf:1: a.cel: text after the set list begins no \";\" comment: ignored\n"},
      {"#7. a.cel ::", 7, 0, 0, 0, "a.cel",
       "c.cnf:1: a.cel: no FIX after the object number's \".\": read as FIX 0\n"
       "c.cnf:1: a.cel: text after the set list begins no \";\" comment: ignored\n"
       "c.cnf:1: a.cel: a colon with no set after it: the cel is in no set\n"},
  };
  for (const Row& r : rows) {
    const Read got = read(std::string(r.line) + "\n");
    ASSERT_EQ(got.config->celCount, 1) << r.line;
    const CelEntry& cel = got.config->cels[0];
    EXPECT_EQ(cel.object, r.object) << r.line;
    EXPECT_EQ(cel.palette, r.palette) << r.line;
    EXPECT_EQ(cel.sets, r.sets) << r.line;
    EXPECT_EQ(cel.transparency, r.transparency) << r.line;
    EXPECT_STREQ(cel.name, r.name) << r.line;
    EXPECT_EQ(cel.line, 1u) << r.line;
    EXPECT_EQ(got.reports, r.reports + NoPlayfield) << r.line;
  }
}

TEST(ReadConfig, LinesThatCannotBeRead) {
  const std::string name63(63, 'n'), name64(64, 'n');
  struct Row {
    std::string line;
    std::string report;
  };
  const std::vector<Row> rows = {
      {"#", "the cel line cannot be read"},
      {"#a a.cel", "the cel line cannot be read"},
      {"#1", "the cel line cannot be read"},
      {"#1a.cel", "the cel line cannot be read"},
      {"#1.x a.cel", "the cel line cannot be read"},
      {"#1 a.cel *", "the cel line cannot be read"},
      {"#1 a.cel junk", "the cel line cannot be read"},
      {"#1 a.cel *x :1", "the cel line cannot be read"},
      {"#1 " + name64, "the cel line cannot be read"},
      {"#1024 a.cel", "object number 1024 is 1024 or more: the cel is ignored"},
      {"(640 480)", "the playfield size (W,H) cannot be read"},
      {"(0,480)", "the playfield size (W,H) cannot be read"},
      {"(4097,480)", "the playfield size (W,H) cannot be read"},
      {"(640,480", "the playfield size (W,H) cannot be read"},
      {"(99999999999,1)", "the playfield size (W,H) cannot be read"},
      {"[", "the border colour [N cannot be read"},
      {"[256", "the border colour [N cannot be read"},
      {"%", "the palette line names no file that can be read"},
      {"% ;x", "the palette line names no file that can be read"},
      {"%" + name64, "the palette line names no file that can be read"},
      {"$x 1,2", "the palette group of the set line cannot be read: group 0 used"},
      {"$0 1,2 3", "position 2 of the set line cannot be read: the rest is ignored"},
      {"$0 1,2x", "position 1 of the set line cannot be read: the rest is ignored"},
      {"$0 40000,0", "position 1 of the set line cannot be read: the rest is ignored"},
      {" 1,2", "a line beginning with a blank follows no set line: ignored"},
  };
  for (const Row& r : rows) {
    const Read got = read("(8,8)\n" + r.line + "\n");
    EXPECT_EQ(got.reports, "c.cnf:2: " + r.report + "\n") << r.line;
    EXPECT_EQ(got.config->celCount, 0) << r.line;
  }
  // The longest name that fits.
  const Read got = read("%" + name63 + "\n#0 " + name63 + "\n");
  EXPECT_EQ(got.reports, NoPlayfield);
  EXPECT_EQ(got.config->palettes[0].name, name63);
  EXPECT_EQ(got.config->cels[0].name, name63);
}

TEST(ReadConfig, PlayfieldPalettesSetsAndLineEnds) {
  const Read got = read(
      "; a comment\r\n"
      "( 448 , 320 )\r"
      "[3 ;border\n"
      "%BODY.KCF ; the body\n"
      "%face.kcf\n"
      "$2 10,20 -5,+6 * 7,8 ;done\n"
      " 9,10\n"
      "  11,12\n"
      "$1\n"
      "\t1,1\n"
      "=memory lines and others are ignored\n"
      "$3 1,1\x1A$4 2,2\n");
  const Config& c = *got.config;
  EXPECT_EQ(got.reports, "");
  EXPECT_EQ(c.width, 448);
  EXPECT_EQ(c.height, 320);
  EXPECT_EQ(c.border, 3);
  ASSERT_EQ(c.paletteCount, 2);
  EXPECT_STREQ(c.palettes[0].name, "BODY.KCF");
  EXPECT_EQ(c.palettes[1].line, 5u);
  ASSERT_EQ(c.setCount, 3) << "^Z ends the text";
  EXPECT_EQ(c.sets[0].group, 2);
  EXPECT_EQ(c.sets[0].line, 6u);
  struct Expected {
    int object;
    bool given;
    int x, y;
  };
  for (const Expected& e : std::vector<Expected>{{0, true, 10, 20},
                                                 {1, true, -5, 6},
                                                 {2, false, 0, 0},
                                                 {3, true, 7, 8},
                                                 {4, true, 9, 10},
                                                 {5, true, 11, 12},
                                                 {6, false, 0, 0}}) {
    const Position& p = c.sets[0].positions[e.object];
    EXPECT_EQ(p.given, e.given) << "object " << e.object;
    EXPECT_EQ(p.x, e.x) << "object " << e.object;
    EXPECT_EQ(p.y, e.y) << "object " << e.object;
  }
  EXPECT_EQ(c.sets[1].group, 1);
  EXPECT_FALSE(c.sets[1].positions[0].given) << "a tab begins no continuation";
  EXPECT_EQ(c.sets[2].group, 3);
  EXPECT_TRUE(c.sets[2].positions[0].given);
}

TEST(ReadConfig, WhereEachSetsGroupDigitsLie) {
  struct Row {
    std::string text;
    std::vector<std::pair<std::uint32_t, unsigned>> groups;  // each set's digits: at, count
  };
  const std::string overlong(MaxLineSize + 10, ';');  // counted whole, though cut when read
  const std::vector<Row> rows = {
      {"(1,1)\n$0 0,0\n$12 0,0\n", {{7, 1}, {14, 2}}},
      {"(1,1)\r$0\r\n$00 0,0\r", {{7, 1}, {11, 2}}},
      {"$3\r$4\n\r\n$5", {{1, 1}, {4, 1}, {9, 1}}},
      {overlong + "\r\n$7", {{MaxLineSize + 13, 1}}},
      // No group read: a blank after "$", a letter, a group past 255.
      {"$ 1 0,0\n$x\n$256\n$1", {{0, 0}, {0, 0}, {0, 0}, {17, 1}}},
      {"$1\x1A$2", {{1, 1}}},
  };
  for (const Row& r : rows) {
    const Read got = read(r.text);
    const Config& c = *got.config;
    ASSERT_EQ(c.setCount, static_cast<int>(r.groups.size())) << r.text;
    for (std::size_t i = 0; i < r.groups.size(); ++i) {
      EXPECT_EQ(c.sets[i].groupAt, r.groups[i].first) << r.text << ", set " << i;
      EXPECT_EQ(c.sets[i].groupDigits, r.groups[i].second) << r.text << ", set " << i;
    }
  }
}

TEST(ReadConfig, WhereEachPaletteNameLies) {
  struct Row {
    std::string text;
    std::vector<std::pair<std::uint32_t, unsigned>> names;  // each "%" line's name: at, size
  };
  const std::vector<Row> rows = {
      {"%a.kcf\n%  bb.kcf ;x\n", {{1, 5}, {10, 6}}},
      {"(1,1)\r%a.kcf\r\n%\tb.kcf;\r%c.kcf", {{7, 5}, {16, 5}, {24, 5}}},
      {"%a.kcf\x1A%b.kcf", {{1, 5}}},
  };
  for (const Row& r : rows) {
    const Read got = read(r.text);
    const Config& c = *got.config;
    ASSERT_EQ(c.paletteCount, static_cast<int>(r.names.size())) << r.text;
    for (std::size_t i = 0; i < r.names.size(); ++i) {
      EXPECT_EQ(c.palettes[i].nameAt, r.names[i].first) << r.text << ", palette " << i;
      EXPECT_EQ(c.palettes[i].nameSize, r.names[i].second) << r.text << ", palette " << i;
    }
  }
}

TEST(ReadConfig, LimitsOfTheTables) {
  std::string text = "(8,8)\n";
  for (int i = 0; i < MaxPaletteFiles + 1; ++i) text += "%p" + std::to_string(i) + ".kcf\n";
  for (int i = 0; i < 11; ++i) text += "$0\n";
  text += std::string(MaxLineSize + 10, ';') + "\n";
  const Read got = read(text);
  EXPECT_EQ(got.config->paletteCount, MaxPaletteFiles);
  EXPECT_EQ(got.config->setCount, MaxSets);
  EXPECT_EQ(got.reports,
            "c.cnf:34: more than 32 palette files: p32.kcf is ignored\n"
            "c.cnf:45: more than 10 set lines: ignored\n"
            "c.cnf:46: line longer than 4095 bytes: the rest is ignored\n");
}

TEST(ReadConfig, BoundsOfPositionsGroupsAndLines) {
  // Positions at the ends of 16 bits; a group that cannot be read is 0.
  const Read got = read("(8,8)\n$1 -32768,32767 32767,-32768\n$x\n$2 -32769,0\n$3 0,32768\n");
  const Config& c = *got.config;
  EXPECT_EQ(got.reports,
            "c.cnf:3: the palette group of the set line cannot be read: group 0 used\n"
            "c.cnf:4: position 1 of the set line cannot be read: the rest is ignored\n"
            "c.cnf:5: position 1 of the set line cannot be read: the rest is ignored\n");
  ASSERT_EQ(c.setCount, 4);
  EXPECT_EQ(c.sets[0].positions[0].x, -32768);
  EXPECT_EQ(c.sets[0].positions[0].y, 32767);
  EXPECT_EQ(c.sets[0].positions[1].x, 32767);
  EXPECT_EQ(c.sets[0].positions[1].y, -32768);
  EXPECT_TRUE(c.sets[1].given);
  EXPECT_EQ(c.sets[1].group, 0);
  EXPECT_FALSE(c.sets[2].positions[0].given);
  // A line of 4095 bytes fits; one of exactly 4096 does not.
  for (const std::size_t size : {MaxLineSize - 1, MaxLineSize}) {
    const Read line = read("(8,8)\n" + std::string(size, ';') + "\n");
    EXPECT_EQ(line.reports,
              size < MaxLineSize ? "" : "c.cnf:2: line longer than 4095 bytes: the rest is ignored\n")
        << size;
  }
}

}  // namespace
}  // namespace zova::doll
