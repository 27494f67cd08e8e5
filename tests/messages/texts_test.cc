#include "messages/texts.h"

#include <gtest/gtest.h>

#include <iterator>

#include "console_text.h"
#include "memory_streams.h"

namespace zova {
namespace {

using test::consoleText;

TEST(Texts, EveryTextHasItsConsoleBytesInBothLanguages) {
  const struct {
    Text text;
    const char* japanese;
    std::string_view english;
  } cases[] = {
      {Text::Analysing, "を解析中...", ": analysing..."},
      {Text::Skipping, "をスキップします。", ": skipped."},
      {Text::Writing, "に出力中...", ": writing..."},
      {Text::LegacyFormat, "旧フォーマットです。", "Old format (no header)."},
      {Text::ReservedNotZero,
       "予約領域が０ではありません。未知のフォーマットであるかもしれませんが、処理を続行します。",
       "The reserved header bytes are not 0. The format may be unknown, but reading goes on."},
      {Text::SkipCountBefore, "各ファイルの", "Skipping the first "},
      {Text::SkipCountAfter, "組みのパレットをスキップして処理します。",
       " group(s) of every file."},
      {Text::InfoGroups, "パレット組数 = ", "groups = "},
      {Text::InfoColors, "  色数 = ", "  colours = "},
      {Text::InfoBits, "  １色あたりのビット数 = ", "  bits per colour = "},
      {Text::ErrorFatal, "致命的なエラーが発生しました。\n", "A fatal error occurred.\n"},
      {Text::ErrorOpen, "ファイルのオープンに失敗しました。\n", "Cannot open the file.\n"},
      {Text::ErrorRead, "ファイルの読み込みに失敗しました。\n", "Cannot read the file.\n"},
      {Text::ErrorBadFile, "KCFファイルが不正です。\n", "Not a valid KCF palette file.\n"},
      {Text::ErrorTooManyGroupsBefore, "パレット組数が ", "More than "},
      {Text::ErrorTooManyGroupsAfter, " を越えました。\n", " palette groups in all.\n"},
      {Text::ErrorBadSwitch, "オプションスイッチが不正です。\n", "is not a valid switch.\n"},
      {Text::ErrorUndefined, "未定義のエラーです。\n", "Undefined error.\n"},
  };
  static_assert(std::size(cases) == static_cast<std::size_t>(Text::ErrorUndefined) + 1,
                "a row a kind");
  for (const auto& c : cases) {
    EXPECT_EQ(text(c.text, Language::Japanese), consoleText(c.japanese, Language::Japanese))
        << c.japanese;
    EXPECT_EQ(text(c.text, Language::English), c.english) << c.english;
    EXPECT_FALSE(c.english.empty()) << c.japanese;
    for (char ch : text(c.text, Language::English)) {
      EXPECT_LT(static_cast<unsigned char>(ch), 0x80) << c.english;
    }
    EXPECT_EQ(text(c.text), text(c.text, BuildLanguage)) << c.english;
    // The tests' own English of a Japanese text is the program's.
    EXPECT_EQ(consoleText(c.japanese, Language::English), c.english) << c.english;
  }
}

TEST(Texts, AValueThatIsNoKindHasNoText) {
  for (Language language : {Language::Japanese, Language::English}) {
    EXPECT_EQ(text(static_cast<Text>(99), language), "");
  }
}

TEST(Texts, UsageInBothLanguages) {
  const std::string first = "ZOVA v1.02 for " + std::string(platformWord()) + "\n" +
                            "usage : ZOVA [option(s)] filename(s)\n";
  const char* japanese =
      "         /oNAME  NAME:出力ファイル名\n"
      "         /bN        N:１色当たりのビット数（12|24)\n"
      "         /pN        N:パレット組数（最大10）\n"
      "         /cN        N:色数（最大256）\n"
      "         /sN        N:スキップパレット組数\n";
  const struct {
    Language language;
    std::string expected;
  } cases[] = {
      {Language::Japanese, first + consoleText(japanese, Language::Japanese)},
      {Language::English, first + "         /oNAME  NAME:output file name\n"
                                  "         /bN        N:bits per colour (12|24)\n"
                                  "         /pN        N:palette groups (at most 10)\n"
                                  "         /cN        N:colours (at most 256)\n"
                                  "         /sN        N:palette groups to skip\n"},
  };
  for (const auto& c : cases) {
    const bool english = c.language == Language::English;
    test::ConsoleText out;
    printUsage(out.console(), c.language);
    EXPECT_EQ(out.str(), c.expected) << (english ? "English" : "Japanese");
    EXPECT_EQ(first + consoleText(japanese, c.language), c.expected) << "the tests' own texts";
    if (c.language != BuildLanguage) continue;
    test::ConsoleText byDefault;
    printUsage(byDefault.console());
    EXPECT_EQ(byDefault.str(), c.expected) << "the build's language";
  }
}

TEST(Texts, PlatformWord) {
#if defined(__linux__)
  EXPECT_EQ(platformWord(), "Linux");
#elif defined(_WIN32)
  EXPECT_EQ(platformWord(), "Win32");
#endif
}

TEST(Texts, PaletteInfoPrintsPlainNumbersAndEndsTheLine) {
  const struct {
    std::uint16_t groups, colors;
    std::uint8_t bits;
    const char* utf8;
  } cases[] = {
      {10, 16, 12, "パレット組数 = 10  色数 = 16  １色あたりのビット数 = 12\n"},
      {0, 0, 0, "パレット組数 = 0  色数 = 0  １色あたりのビット数 = 0\n"},
      {65535, 256, 255, "パレット組数 = 65535  色数 = 256  １色あたりのビット数 = 255\n"},
  };
  for (const auto& c : cases) {
    test::ConsoleText out;
    printPaletteInfo(out.console(), c.groups, c.colors, c.bits);
    EXPECT_EQ(out.str(), consoleText(c.utf8)) << c.utf8;
  }
}

}  // namespace
}  // namespace zova
