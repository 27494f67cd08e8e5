#include "options.h"

#include <gtest/gtest.h>

namespace zova::dolltool {
namespace {

TEST(ReadOptions, Table) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  struct Row {
    std::vector<std::string> args;
    bool valid;
    int set;
    Pairs replacements;
    int group = -1;
  };
  const std::vector<Row> rows = {
      {{"d.cnf", "o.png"}, true, -1, {}},
      {{"--set", "3", "d.cnf", "o.PNG"}, true, 3, {}},
      {{"d.cnf", "--replace", "A.KCF=m.kcf", "o.png", "--replace", "b.kcf=x=y"},
       true,
       -1,
       {{"A.KCF", "m.kcf"}, {"b.kcf", "x=y"}}},
      {{"--", "-d.cnf", "o.png"}, true, -1, {}},
      {{"o.png", "d.cnf"}, false, -1, {}},
      {{"d.cnf", "o.pn"}, false, -1, {}},
      {{"d.cnf", "png"}, false, -1, {}},
      {{"d.cnf", ".png"}, false, -1, {}},
      {{"d.cnf", "out/.png"}, false, -1, {}},
      {{"d.cnf", "dir/.PNG"}, false, -1, {}},
      {{"d.cnf", "a.png"}, true, -1, {}},  // a name of exactly five characters
      {{"d.cnf"}, false, -1, {}},
      {{"d.cnf", "o.png", "p.png"}, false, -1, {}},
      {{"--set", "10", "d.cnf", "o.png"}, false, -1, {}},
      {{"--set", "d.cnf", "o.png"}, false, -1, {}},
      {{"d.cnf", "o.png", "--set"}, false, -1, {}},
      {{"--replace", "a.kcf", "d.cnf", "o.png"}, false, -1, {}},
      {{"--replace", "=m.kcf", "d.cnf", "o.png"}, false, -1, {}},
      {{"--replace", "a.kcf=", "d.cnf", "o.png"}, false, -1, {}},
      {{"-x", "d.cnf", "o.png"}, false, -1, {}},
      {{"--group", "0", "d.cnf", "o.png"}, true, -1, {}, 0},
      {{"--set", "2", "--group", "255", "d.cnf", "o.png"}, true, 2, {}, 255},
      {{"--group", "256", "d.cnf", "o.png"}, false, -1, {}},
      {{"--group", "-1", "d.cnf", "o.png"}, false, -1, {}},
      {{"--group", "1x", "d.cnf", "o.png"}, false, -1, {}},
      {{"--group", "", "d.cnf", "o.png"}, false, -1, {}},
      {{"d.cnf", "o.png", "--group"}, false, -1, {}},
  };
  for (const Row& r : rows) {
    std::string label;
    for (const std::string& a : r.args) label += a + " ";
    const Options o = readOptions(r.args);
    EXPECT_EQ(o.valid, r.valid) << label;
    if (!o.valid) continue;
    EXPECT_EQ(o.set, r.set) << label;
    EXPECT_EQ(o.replacements, r.replacements) << label;
    EXPECT_EQ(o.group, r.group) << label;
  }
  std::vector<std::string> many = {"d.cnf", "o.png"};
  for (int i = 0; i < 33; ++i) many.insert(many.end(), {"--replace", "a=b"});
  EXPECT_FALSE(readOptions(many).valid) << "33 replacements";
  many.resize(2 + 64);
  EXPECT_TRUE(readOptions(many).valid) << "32 replacements";
}

TEST(ReadOptions, DollInAnArchive) {
  struct Row {
    const char* doll;
    bool valid;
    const char* archive;
    const char* member;
  };
  const Row rows[] = {
      {"d.cnf", true, "", ""},
      {"doll.lzh", true, "doll.lzh", ""},
      {"dir/DOLL.LHA", true, "dir/DOLL.LHA", ""},
      {"doll.lzh#sub/a.cnf", true, "doll.lzh", "sub/a.cnf"},
      {"a#b.lzh#c.cnf", true, "a#b.lzh", "c.cnf"},
      {"d#x.cnf", true, "", ""},
      {"doll.lzh#", false, "", ""},
      {"doll.lzhx", true, "", ""},
  };
  for (const Row& r : rows) {
    const Options o = readOptions({r.doll, "o.png"});
    EXPECT_EQ(o.valid, r.valid) << r.doll;
    if (!o.valid) continue;
    EXPECT_EQ(o.cnf, r.doll) << r.doll;
    EXPECT_EQ(o.archive, r.archive) << r.doll;
    EXPECT_EQ(o.member, r.member) << r.doll;
  }
}

}  // namespace
}  // namespace zova::dolltool
