#include "win32_command_line.h"

#include <gtest/gtest.h>

#include <map>

namespace zova {
namespace {

std::vector<std::string> texts(const std::vector<Word>& words) {
  std::vector<std::string> out;
  for (const Word& w : words) out.push_back(w.text + (w.pattern ? " [pattern]" : ""));
  return out;
}

TEST(SplitCommandLine, QuotesAndBlanks) {
  using V = std::vector<std::string>;
  const struct {
    const char* line;
    V words;
  } cases[] = {
      {"zova a.kcf  b.kcf", {"zova", "a.kcf", "b.kcf"}},
      {"  zova\ta.kcf\t ", {"zova", "a.kcf"}},
      {"zova \"a b.kcf\"", {"zova", "a b.kcf"}},
      {"zova x\"a b\"y", {"zova", "xa by"}},
      {"zova \"\"", {"zova", ""}},
      {"zova \\\"q\\\"", {"zova", "\"q\""}},
      {"zova \"say \\\"hi\\\" now\"", {"zova", "say \"hi\" now"}},
      {"zova a\\b \\\\x", {"zova", "a\\b", "\\\\x"}},
      {"zova \"open", {"zova", "open"}},
      {"zova *.kcf \"*.kcf\" \"a\"?", {"zova", "*.kcf [pattern]", "*.kcf", "a? [pattern]"}},
      {"zova \\\"*\\\"", {"zova", "\"*\" [pattern]"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(texts(splitCommandLine(c.line)), c.words) << c.line;
}

TEST(DirectoryPart, UpToTheLastSeparator) {
  EXPECT_EQ(directoryPart("*.kcf"), "");
  EXPECT_EQ(directoryPart("sub\\*.kcf"), "sub\\");
  EXPECT_EQ(directoryPart("a/b\\c/*.kcf"), "a/b\\c/");
  EXPECT_EQ(directoryPart("C:*.kcf"), "C:");
  EXPECT_EQ(directoryPart("C:\\x\\"), "C:\\x\\");
}

TEST(ExpandArguments, OrdinaryMatchesInListingOrder) {
  const std::map<std::string, std::vector<DirEntry>> listing = {
      {"*.kcf", {{"b.kcf", true}, {".hidden.kcf", false}, {"dir.kcf", false}, {"A.kcf", true}}},
      {"sub\\?.kcf", {{"x.kcf", true}}},
      {"only\\*", {{".", false}, {"..", false}, {"d", false}}},
  };
  std::vector<std::string> asked;
  const ListMatches list = [&](const std::string& pattern) {
    asked.push_back(pattern);
    const auto it = listing.find(pattern);
    return it == listing.end() ? std::vector<DirEntry>{} : it->second;
  };
  const std::vector<Word> words = {{"*.exe", true},      {"*.kcf", true}, {"*.kcf", false},
                                   {"sub\\?.kcf", true}, {"none*", true}, {"only\\*", true}};
  EXPECT_EQ(expandArguments(words, list),
            (std::vector<std::string>{"*.exe", "b.kcf", "A.kcf", "*.kcf", "sub\\x.kcf", "none*",
                                      "only\\*"}));
  // The program's own name is never expanded; quoted patterns are never listed.
  EXPECT_EQ(asked, (std::vector<std::string>{"*.kcf", "sub\\?.kcf", "none*", "only\\*"}));
}

// A pattern never turns into a switch, nor a switch into another one.
TEST(ExpandArguments, SwitchesStayAsTypedAndNamesWithADashStayNames) {
  using V = std::vector<std::string>;
  const std::map<std::string, std::vector<DirEntry>> listing = {
      {"O*.KCF", {{"OLD.KCF", true}}},
      {"-o*.kcf", {{"-oa.kcf", true}, {"-odir.kcf", false}}},
      {"*.kcf", {{"-oa.kcf", true}, {"b.kcf", true}}},
      {"-d\\*.kcf", {{"x.kcf", true}}},
      {"d\\*.kcf", {{"-x.kcf", true}}},
      {"-x*.kcf", {{"short.kcf", true}}},  // matched through a short name
  };
  const struct {
    const char* label;
    const char* typed;
    V args;   // after the program
    V asked;  // the patterns listed
  } cases[] = {
      {"a switch with a pattern", "/O*.KCF", {"/O*.KCF"}, {}},
      {"a switch after a root", "/o\\*.kcf", {"/o\\*.kcf"}, {}},
      {"a dash switch", "-o*.kcf", {"-o*.kcf"}, {}},
      {"a lone slash pattern", "/*", {"/*"}, {}},
      {"two dashes name a dash file", "--o*.kcf", {"--oa.kcf"}, {"-o*.kcf"}},
      {"two dashes, no match", "--q*.kcf", {"--q*.kcf"}, {"-q*.kcf"}},
      {"two dashes and a directory", "--d\\*.kcf", {"--d\\x.kcf"}, {"-d\\*.kcf"}},
      {"a plain match that begins with a dash", "*.kcf", {"--oa.kcf", "b.kcf"}, {"*.kcf"}},
      {"a dash after a directory", "d\\*.kcf", {"d\\-x.kcf"}, {"d\\*.kcf"}},
      {"a match without the dash", "--x*.kcf", {"short.kcf"}, {"-x*.kcf"}},
  };
  for (const auto& c : cases) {
    V asked;
    const ListMatches list = [&](const std::string& pattern) {
      asked.push_back(pattern);
      const auto it = listing.find(pattern);
      return it == listing.end() ? std::vector<DirEntry>{} : it->second;
    };
    V expected = {"zova"};
    expected.insert(expected.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(expandArguments(splitCommandLine(std::string("zova ") + c.typed), list), expected)
        << c.label;
    EXPECT_EQ(asked, c.asked) << c.label;
  }
}

}  // namespace
}  // namespace zova
