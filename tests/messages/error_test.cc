#include "messages/error.h"

#include <gtest/gtest.h>

#include "console_text.h"
#include "memory_streams.h"

namespace zova {
namespace {

TEST(ReportError, EveryKind) {
  const struct {
    XERR error;
    const char* utf8;
  } cases[] = {
      {{0, ErrorFatal}, "致命的なエラーが発生しました。\ntype=1 num=0\n"},
      {{28, ErrorFatal}, "致命的なエラーが発生しました。\ntype=1 num=28\n"},
      {{0, ErrorOpen}, "ファイルのオープンに失敗しました。\n"},
      {{0, ErrorRead}, "ファイルの読み込みに失敗しました。\n"},
      {{0, ErrorBadFile}, "KCFファイルが不正です。\n"},
      // Always the store's capacity, whatever the file held.
      {{7, ErrorTooManyGroups}, "パレット組数が 32 を越えました。\n"},
      {{0, ErrorBadSwitch}, "オプションスイッチが不正です。\n"},
      {{0, 0}, "未定義のエラーです。\ntype=0 num=0\n"},
      {{0, 7}, "未定義のエラーです。\ntype=7 num=0\n"},
      {{-5, -1}, "未定義のエラーです。\ntype=-1 num=-5\n"},
  };
  for (const auto& c : cases) {
    test::ConsoleText out;
    reportError(out.console(), c.error);
    EXPECT_EQ(out.str(), test::consoleText(c.utf8)) << "type " << c.error.type;
  }
}

}  // namespace
}  // namespace zova
