#include "exchange/palette.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zova {
namespace {

// The bytes a name keeps.
constexpr std::size_t L = exchange::NameSize - 1;

TEST(ExchangePalette, NamesAreCutAtACharacterWithoutABlankAtTheEnd) {
  struct Case {
    std::string text;
    std::string name;
    bool cut;
  } cases[] = {
      {"  Red  ", "Red", false},
      {std::string(L, 'x'), std::string(L, 'x'), false},
      {std::string(L, 'x') + "   ", std::string(L, 'x'), false},
      {std::string(L, 'x') + "y", std::string(L, 'x'), true},
      // The cut would end in a blank: the blank goes too.
      {std::string(L - 1, 'x') + " y", std::string(L - 1, 'x'), true},
      // A character of two bytes does not fit in the last byte.
      {std::string(L - 1, 'x') + "\xC3\xA9", std::string(L - 1, 'x'), true},
      {"a\tb\x01" "c", "a b c", false},
      // Not UTF-8: an overlong form, a lone continuation, a surrogate, a
      // code point past U+10FFFF, a lead byte cut short.
      {"\xC0\xAF|\x80|\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
       false},
      {"\xF4\x90\x80\x80|\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD",
       false},
      // Control characters become blanks, inside a name and at its ends.
      {"\x01" "a\x1F" "b\x7F" "c\x7F", "a b c", false},
      // An overlong form of four bytes is four bytes not UTF-8; a plane-4
      // character is kept.
      {"\xF0\x8F\xBF\xBF|\xF1\x80\x80\x80",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD|\xF1\x80\x80\x80", false},
      // A name ending in an incomplete character ends in U+FFFD.
      {"ab\xF0\x9F\x98", "ab\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", false},
      // U+FFFD takes three bytes where the byte it stands for took one.
      {std::string(L - 2, 'x') + "\xFF", std::string(L - 2, 'x'), true},
  };
  for (const Case& c : cases) {
    char to[exchange::NameSize];
    EXPECT_EQ(exchange::setName(to, c.text.data(), c.text.size()), c.cut) << c.text;
    EXPECT_EQ(std::string(to), c.name) << c.text;
  }
}

TEST(ExchangePalette, CutNamesAreCountedAndToldApart) {
  exchange::Palette p;
  const std::string alike = std::string(L, 'n');
  const std::string names[] = {alike + "1", alike + "2", alike, alike + "3", "short"};
  p.count = 5;
  for (unsigned i = 0; i < p.count; ++i) exchange::setColorName(p, i, names[i].data(), names[i].size());
  const std::string title(L + 9, 't');
  exchange::setTitle(p, title.data(), title.size());
  EXPECT_EQ(p.cut, 4);  // three names and the title
  exchange::separateCutNames(p);
  // The name that was not cut keeps its text; the first cut one too, until
  // it meets it.
  EXPECT_EQ(std::string(p.names[2]), alike);
  EXPECT_EQ(std::string(p.names[0]), std::string(L - 2, 'n') + "~2");
  EXPECT_EQ(std::string(p.names[1]), std::string(L - 2, 'n') + "~3");
  EXPECT_EQ(std::string(p.names[3]), std::string(L - 2, 'n') + "~4");
  EXPECT_EQ(std::string(p.names[4]), "short");
}

std::string threeBytes(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += "\xE3\x81\x82";
  return s;
}

// Equal cut names told apart: past colour 7 (the second byte of the cut
// bits), eleven alike (~2 to ~11), characters of several bytes giving way
// whole to the suffix, and no blank left before the "~".
TEST(ExchangePalette, EqualCutNamesAreToldApartWherever) {
  struct Case {
    const char* label;
    std::string name;  // each colour's, cut to 31 bytes
    unsigned count;
    unsigned first;  // the colours from `first` on are named
    std::vector<std::string> told;
  } cases[] = {
      {"past the 7th colour", std::string(L + 9, 'a'), 10, 8,
       {std::string(L, 'a'), std::string(L - 2, 'a') + "~2"}},
      {"eleven alike", std::string(L + 9, 'e'), 11, 0,
       {std::string(L, 'e'), std::string(L - 2, 'e') + "~2", std::string(L - 2, 'e') + "~3",
        std::string(L - 2, 'e') + "~4", std::string(L - 2, 'e') + "~5", std::string(L - 2, 'e') + "~6",
        std::string(L - 2, 'e') + "~7", std::string(L - 2, 'e') + "~8", std::string(L - 2, 'e') + "~9",
        std::string(L - 3, 'e') + "~10", std::string(L - 3, 'e') + "~11"}},
      // Characters of three bytes: as many whole ones as fit; the suffix
      // takes the last whole one or two, and the name ends exactly in "~2".
      {"characters of three bytes", threeBytes(L / 3 + 2), 2, 0,
       {threeBytes(L / 3), threeBytes((L - 2) / 3) + "~2"}},
      {"a blank before the suffix goes", std::string(L - 3, 'b') + " cc" + std::string(9, 'd'), 2, 0,
       {std::string(L - 3, 'b') + " cc", std::string(L - 3, 'b') + "~2"}},
  };
  for (const Case& c : cases) {
    auto p = std::make_unique<exchange::Palette>();
    p->count = static_cast<std::uint16_t>(c.count);
    for (unsigned i = c.first; i < c.count; ++i)
      exchange::setColorName(*p, i, c.name.data(), c.name.size());
    EXPECT_EQ(p->cut, c.count - c.first) << c.label;
    exchange::separateCutNames(*p);
    for (unsigned i = 0; i < c.first; ++i) EXPECT_EQ(std::string(p->names[i]), "") << c.label;
    for (unsigned i = c.first; i < c.count; ++i)
      EXPECT_EQ(std::string(p->names[i]), c.told[i - c.first]) << c.label << " " << i;
  }
}

// A window's arithmetic at the ends of a 32-bit count.
TEST(ExchangePalette, WindowsHoldAtTheEndsOfACount) {
  struct Case {
    std::uint32_t first;
    std::uint32_t total;
    std::uint32_t kept;
    std::uint32_t index;
    bool keeps;
  } cases[] = {
      {0, 4294967295u, exchange::MaxPaletteColors, 4294967295u, false},
      {0, 4294967295u, exchange::MaxPaletteColors, exchange::MaxPaletteColors - 1, true},
      {0, 4294967295u, exchange::MaxPaletteColors, exchange::MaxPaletteColors, false},
      {4294967040u, 4294967295u, 255, 4294967294u, true},
      {4294967040u, 4294967295u, 255, 4294967039u, false},
      {4294967295u, 4294967295u, 0, 4294967295u, true},
      {300, 300, 0, 299, false},
  };
  for (const Case& c : cases) {
    const exchange::Window w{c.first, true};
    EXPECT_EQ(w.kept(c.total), c.kept) << c.first << " " << c.total;
    EXPECT_EQ(w.keeps(c.index), c.keeps) << c.first << " " << c.index;
  }
  EXPECT_EQ(exchange::Window{}.limit(), 256u);
  EXPECT_EQ((exchange::Window{0, true}.limit()), 4294967295u);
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
