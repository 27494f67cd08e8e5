#include "messages/texts.h"

#include <gtest/gtest.h>

#include "console_text.h"
#include "memory_streams.h"

namespace zova {
namespace {

using test::consoleText;

TEST(Texts, EveryTextHasItsConsoleBytes) {
  const struct {
    Text text;
    const char* utf8;
  } cases[] = {
      {Text::Analysing, "を解析中..."},
      {Text::Skipping, "をスキップします。"},
      {Text::Writing, "に出力中..."},
      {Text::LegacyFormat, "旧フォーマットです。"},
      {Text::ReservedNotZero,
       "予約領域が０ではありません。未知のフォーマットであるかもしれませんが、処理を続行します。"},
      {Text::SkipCountBefore, "各ファイルの"},
      {Text::SkipCountAfter, "組みのパレットをスキップして処理します。"},
      {Text::InfoGroups, "パレット組数 = "},
      {Text::InfoColors, "  色数 = "},
      {Text::InfoBits, "  １色あたりのビット数 = "},
      {Text::ErrorFatal, "致命的なエラーが発生しました。\n"},
      {Text::ErrorOpen, "ファイルのオープンに失敗しました。\n"},
      {Text::ErrorRead, "ファイルの読み込みに失敗しました。\n"},
      {Text::ErrorBadFile, "KCFファイルが不正です。\n"},
      {Text::ErrorTooManyGroupsBefore, "パレット組数が "},
      {Text::ErrorTooManyGroupsAfter, " を越えました。\n"},
      {Text::ErrorBadSwitch, "オプションスイッチが不正です。\n"},
      {Text::ErrorUndefined, "未定義のエラーです。\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(c.text), consoleText(c.utf8)) << c.utf8;
}

TEST(Texts, Usage) {
  test::ConsoleText out;
  printUsage(out.console());
  const std::string expected = "ZOVA v1.02 for " + std::string(platformWord()) + "\n" +
                               "usage : ZOVA [option(s)] filename(s)\n" +
                               consoleText(
                                   "         /oNAME  NAME:出力ファイル名\n"
                                   "         /bN        N:１色当たりのビット数（12|24)\n"
                                   "         /pN        N:パレット組数（最大10）\n"
                                   "         /cN        N:色数（最大256）\n"
                                   "         /sN        N:スキップパレット組数\n");
  EXPECT_EQ(out.str(), expected);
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
