#include "dos_command_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace zova {
namespace {

using Strings = std::vector<std::string>;
using Listing = std::map<std::string, Strings>;

// A directory search over a table of pattern -> names.
class TableLister final : public PatternLister {
 public:
  explicit TableLister(Listing table) : table_(std::move(table)) {}

  const char* first(const char* pattern) override {
    asked.push_back(pattern);
    const auto it = table_.find(pattern);
    names_ = it == table_.end() ? nullptr : &it->second;
    next_ = 0;
    return next();
  }
  const char* next() override {
    return names_ != nullptr && next_ < names_->size() ? (*names_)[next_++].c_str() : nullptr;
  }

  Strings asked;

 private:
  Listing table_;
  const Strings* names_ = nullptr;
  std::size_t next_ = 0;
};

constexpr char Canary = '\x5a';

// The arguments formed from `tail`, program included; empty when the result
// is 0. Fails the test on a write outside the space.
Strings form(std::string_view tail, TableLister& lister, std::size_t textSize = 1024,
             std::size_t maxArgs = 100) {
  std::vector<char> text(textSize + 16, Canary);
  std::vector<const char*> args(maxArgs + 4, &Canary);
  const std::size_t count =
      formDosArguments(tail, "ZOVA", lister, {text.data(), textSize, args.data(), maxArgs});
  for (std::size_t i = textSize; i < text.size(); ++i) EXPECT_EQ(text[i], Canary) << "text " << i;
  for (std::size_t i = maxArgs; i < args.size(); ++i) EXPECT_EQ(args[i], &Canary) << "arg " << i;
  if (count == 0) return {};
  EXPECT_LE(count, maxArgs);
  EXPECT_STREQ(args[0], "ZOVA");
  Strings out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(args[i]);
  return out;
}

Strings form(std::string_view tail) {
  TableLister none(Listing{});
  return form(tail, none);
}

TEST(FormDosArguments, Splitting) {
  const struct {
    std::string tail;
    Strings args;  // after the program
  } cases[] = {
      {"", {}},
      {" \t ", {}},
      {" A.KCF  B.KCF", {"A.KCF", "B.KCF"}},
      {"\tA.KCF\t \tB.KCF\t", {"A.KCF", "B.KCF"}},
      // A quote as first character runs to the next quote; the next argument
      // begins right after it.
      {" \"MY FILE.KCF\" B", {"MY FILE.KCF", "B"}},
      {"\"a b\"c", {"a b", "c"}},
      {"\"a\"\"b\"", {"a", "b"}},
      {"\"a\" b", {"a", "b"}},
      // A quote inside an unquoted argument ends it and is dropped.
      {"ab\"cd", {"ab", "cd"}},
      {"ab\" cd", {"ab", "cd"}},
      {"ab\"", {"ab"}},
      {"x\"a b\"y", {"x", "a", "b", "y"}},
      {"ab\"\"c d", {"ab", "c d"}},
      {"/o\"OUT.KCF\"", {"/o", "OUT.KCF"}},
      // Empty quotes are an empty argument; so is a lone quote at the end.
      {"\"\"", {""}},
      {"\"\" \"\"", {"", ""}},
      {"a \"", {"a", ""}},
      // An unterminated quote runs to the end.
      {" \"open  end ", {"open  end "}},
      // Backslash-quote is the quote itself: it opens, closes and ends nothing.
      {"\\\"q\\\"", {"\"q\""}},
      {"a\\\"b c", {"a\"b", "c"}},
      {"\"say \\\"hi\\\" now\" x", {"say \"hi\" now", "x"}},
      {"\"a\\\"", {"a\""}},
      {"\"ab\\\\\"cd\"", {"ab\\\"cd"}},
      {"\\\\\"x", {"\\\"x"}},
      {"a\\b \\\\x C:\\", {"a\\b", "\\\\x", "C:\\"}},
      // A NUL, which no argument can hold, separates even between quotes.
      {std::string("a\0b", 3), {"a", "b"}},
      {std::string("\"a\0b c\"", 7), {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    Strings expected = {"ZOVA"};
    expected.insert(expected.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(form(c.tail), expected) << "[" << c.tail << "]";
  }
}

TEST(FormDosArguments, Patterns) {
  const Listing listing = {
      {"*.KCF", {"B.KCF", "A.KCF"}}, {"C:*.KCF", {"X.KCF"}},           {"SUB\\*.KCF", {"Y.KCF"}},
      {"A/B\\?.KCF", {"Z.KCF"}},     {"C:\\SUB\\*.*", {"P.KCF", "Q"}}, {"\"*.KCF", {"WRONG"}},
      {"*.KCF\"", {"WRONG"}},        {"O*.KCF", {"OLD.KCF"}},          {"-O*.KCF", {"-OA.KCF"}},
      {"-D\\*.KCF", {"X.KCF"}},      {"D\\*.KCF", {"-X.KCF"}},         {"?.K", {"-.K", "A.K"}},
  };
  const struct {
    std::string tail;
    Strings args;   // after the program
    Strings asked;  // the patterns searched for
  } cases[] = {
      {"*.KCF", {"B.KCF", "A.KCF"}, {"*.KCF"}},
      {"C:*.KCF SUB\\*.KCF", {"C:X.KCF", "SUB\\Y.KCF"}, {"C:*.KCF", "SUB\\*.KCF"}},
      {"A/B\\?.KCF C:\\SUB\\*.*",
       {"A/B\\Z.KCF", "C:\\SUB\\P.KCF", "C:\\SUB\\Q"},
       {"A/B\\?.KCF", "C:\\SUB\\*.*"}},
      // No match: as typed.
      {"NONE*.KCF ?", {"NONE*.KCF", "?"}, {"NONE*.KCF", "?"}},
      // Quoted, or holding a backslash-quote: never searched for.
      {"\"*.KCF\" \"C:*.KCF", {"*.KCF", "C:*.KCF"}, {}},
      {"\\\"*.KCF *.KCF\\\" \"/o\\\"*\"", {"\"*.KCF", "*.KCF\"", "/o\"*"}, {}},
      // A quote ends the pattern; after a quote inside an argument, no quoting.
      {"*.KCF\"x", {"B.KCF", "A.KCF", "x"}, {"*.KCF"}},
      {"/o\"*\"", {"/o", "*"}, {"*"}},
      // Never a switch from a pattern: switches stay as typed, "--" names
      // "-" files, and a name that begins with "-" gets one more.
      {"/O*.KCF \\*.KCF -O*.KCF /*", {"/O*.KCF", "\\*.KCF", "-O*.KCF", "/*"}, {"\\*.KCF"}},
      {"--O*.KCF --Q*.KCF", {"--OA.KCF", "--Q*.KCF"}, {"-O*.KCF", "-Q*.KCF"}},
      {"--D\\*.KCF D\\*.KCF", {"--D\\X.KCF", "D\\-X.KCF"}, {"-D\\*.KCF", "D\\*.KCF"}},
      {"?.K", {"--.K", "A.K"}, {"?.K"}},
      {"\"-O*.KCF\"", {"-O*.KCF"}, {}},
  };
  for (const auto& c : cases) {
    TableLister lister(listing);
    Strings expected = {"ZOVA"};
    expected.insert(expected.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(form(c.tail, lister), expected) << c.tail;
    EXPECT_EQ(lister.asked, c.asked) << c.tail;
  }
}

TEST(FormDosArguments, ProgramIsNotExpanded) {
  TableLister lister(Listing{{"*", {"A"}}});
  const char* args[2];
  char text[8];
  ASSERT_EQ(formDosArguments("", "*", lister, {text, sizeof text, args, 2}), 1u);
  EXPECT_STREQ(args[0], "*");
  EXPECT_TRUE(lister.asked.empty());
}

TEST(FormDosArguments, RunningOutOfRoom) {
  // "*.KCF" takes 6 bytes as typed, "X" 2, each name 7.
  const Listing listing = {{"*.KCF", {"AA.KCF", "BB.KCF", "CC.KCF"}}, {"?.K", {"-.K"}}};
  const struct {
    const char* name;
    std::string tail;
    std::size_t textSize, maxArgs;
    Strings args;  // after the program; {"0"} for a result of 0
  } cases[] = {
      {"typed text fits exactly", "ABC DEF", 8, 3, {"ABC", "DEF"}},
      {"typed text 1 short", "ABC DEF", 7, 3, {"0"}},
      {"typed entries 1 short", "ABC DEF", 8, 2, {"0"}},
      {"no entry for the program", "", 8, 0, {"0"}},
      {"program only", "", 0, 1, {}},
      {"pattern as typed, no name fits", "*.KCF X", 14, 10, {"*.KCF", "X"}},
      {"one name beside the pattern", "*.KCF X", 15, 10, {"AA.KCF", "*.KCF", "X"}},
      {"room for the pattern is kept", "*.KCF X", 23, 10, {"AA.KCF", "BB.KCF", "*.KCF", "X"}},
      {"whole expansion", "*.KCF X", 29, 10, {"AA.KCF", "BB.KCF", "CC.KCF", "X"}},
      {"entries: no name fits", "*.KCF X", 100, 3, {"*.KCF", "X"}},
      {"entries: one name", "*.KCF X", 100, 4, {"AA.KCF", "*.KCF", "X"}},
      {"entries: two names", "*.KCF X", 100, 5, {"AA.KCF", "BB.KCF", "*.KCF", "X"}},
      {"entries: whole", "*.KCF X", 100, 6, {"AA.KCF", "BB.KCF", "CC.KCF", "X"}},
      {"a dash name takes one byte more", "?.K X", 10, 10, {"?.K", "X"}},
      {"a dash name fits", "?.K X", 11, 10, {"--.K", "X"}},
      {"a later pattern keeps its room",
       "*.KCF *.KCF",
       27,
       10,
       {"AA.KCF", "BB.KCF", "*.KCF", "*.KCF"}},
  };
  for (const auto& c : cases) {
    TableLister lister(listing);
    Strings expected = {"ZOVA"};
    expected.insert(expected.end(), c.args.begin(), c.args.end());
    if (c.args == Strings{"0"}) expected.clear();
    EXPECT_EQ(form(c.tail, lister, c.textSize, c.maxArgs), expected) << c.name;
  }
}

// The densest tails of 127 bytes fit MaxTailText bytes and MaxTailArgs + 1
// entries exactly.
TEST(FormDosArguments, LongestTailFitsTheDocumentedRoom) {
  std::string spaced, quoted, empties;
  for (int i = 0; i < 63; ++i) {
    spaced += "a ";
    quoted += "a\"";
    empties += "\"\"";
  }
  spaced += "a";
  quoted += "a";
  empties += "\"";
  for (const std::string& tail : {spaced, quoted, empties}) {
    ASSERT_EQ(tail.size(), 127u);
    TableLister lister(Listing{});
    EXPECT_EQ(form(tail, lister, MaxTailText, MaxTailArgs + 1).size(), MaxTailArgs + 1) << tail;
    EXPECT_TRUE(form(tail, lister, MaxTailText, MaxTailArgs).empty()) << tail;
  }
  TableLister lister(Listing{});
  EXPECT_TRUE(form(spaced, lister, MaxTailText - 1, MaxTailArgs + 1).empty());
}

TEST(DosCommandTail, LengthByteCrAndTheEndOfTheArea) {
  const struct {
    const char* name;
    unsigned char length;
    std::size_t cr;  // where the area holds a CR; 0 for none
    std::size_t size;
  } cases[] = {
      {"by the length byte", 10, 11, 10},
      {"length byte before the CR", 3, 20, 3},
      {"CR before the length byte", 20, 6, 5},
      {"CR first", 20, 1, 0},
      {"empty", 0, 1, 0},
      {"127 without CR", 127, 0, 127},
      {"length past the area", 200, 0, 127},
      {"length 255, CR last", 255, 127, 126},
  };
  for (const auto& c : cases) {
    unsigned char area[128];
    std::memset(area, 'x', sizeof area);
    area[0] = c.length;
    if (c.cr != 0) area[c.cr] = '\r';
    const std::string_view tail = dosCommandTail(area);
    EXPECT_EQ(static_cast<const void*>(tail.data()), area + 1) << c.name;
    EXPECT_EQ(tail.size(), c.size) << c.name;
  }
}

}  // namespace
}  // namespace zova
