#include "exchange/palette.h"

#include <gtest/gtest.h>

#include <string>

namespace zova {
namespace {

TEST(ExchangePalette, NamesAreCutAtACharacterWithoutABlankAtTheEnd) {
  struct Case {
    std::string text;
    std::string name;
    bool cut;
  } cases[] = {
      {"  Red  ", "Red", false},
      {std::string(31, 'x'), std::string(31, 'x'), false},
      {std::string(31, 'x') + "   ", std::string(31, 'x'), false},
      {std::string(31, 'x') + "y", std::string(31, 'x'), true},
      // The cut would end in a blank: the blank goes too.
      {std::string(30, 'x') + " y", std::string(30, 'x'), true},
      // A character of two bytes does not fit in the last byte.
      {std::string(30, 'x') + "\xC3\xA9", std::string(30, 'x'), true},
      {"a\tb\x01" "c", "a b c", false},
      // Not UTF-8: an overlong form, a lone continuation, a surrogate, a
      // code point past U+10FFFF, a lead byte cut short.
      {"\xC0\xAF|\x80|\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
       false},
      {"\xF4\x90\x80\x80|\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD",
       false},
      // U+FFFD takes three bytes where the byte it stands for took one.
      {std::string(29, 'x') + "\xFF", std::string(29, 'x'), true},
  };
  for (const Case& c : cases) {
    char to[exchange::NameSize];
    EXPECT_EQ(exchange::setName(to, c.text.data(), c.text.size()), c.cut) << c.text;
    EXPECT_EQ(std::string(to), c.name) << c.text;
  }
}

TEST(ExchangePalette, CutNamesAreCountedAndToldApart) {
  exchange::Palette p;
  const std::string alike = std::string(31, 'n');
  const std::string names[] = {alike + "1", alike + "2", alike, alike + "3", "short"};
  p.count = 5;
  for (unsigned i = 0; i < p.count; ++i) exchange::setColorName(p, i, names[i].data(), names[i].size());
  const std::string title(40, 't');
  exchange::setTitle(p, title.data(), title.size());
  EXPECT_EQ(p.cut, 4);  // three names and the title
  exchange::separateCutNames(p);
  // The name that was not cut keeps its text; the first cut one too, until
  // it meets it.
  EXPECT_EQ(std::string(p.names[2]), alike);
  EXPECT_EQ(std::string(p.names[0]), std::string(29, 'n') + "~2");
  EXPECT_EQ(std::string(p.names[1]), std::string(29, 'n') + "~3");
  EXPECT_EQ(std::string(p.names[3]), std::string(29, 'n') + "~4");
  EXPECT_EQ(std::string(p.names[4]), "short");
}

TEST(ExchangePalette, TitlesComeFromTheLastPartOfTheName) {
  struct Case {
    const char* name;
    const char* title;
  } cases[] = {{"a.gpl", "a"}, {".gpl", ".gpl"}, {"dir/x.y.gpl", "x.y"}, {"C:\\p\\Skin.GPL", "Skin"},
               {"A:SKIN", "SKIN"}};
  for (const Case& c : cases) {
    exchange::Palette p;
    exchange::setTitleFromName(p, c.name);
    EXPECT_EQ(std::string(p.title), c.title) << c.name;
  }
}

}  // namespace
}  // namespace zova
