#include "messages/texts.h"

#include "messages/sjis.h"
#include "palette/format.h"
#include "target.h"

namespace zova {
namespace {

template <sjis::Utf8Literal S>
#ifdef ZOVA_UTF8_MESSAGES
inline constexpr auto JapaneseText = sjis::asUtf8(S);
#else
inline constexpr auto JapaneseText = sjis::toShiftJis(S);
#endif

template <sjis::Utf8Literal S>
inline constexpr auto EnglishText = sjis::asAscii(S);

// One text in both languages. Only the language asked for is instantiated,
// so a console build carries the bytes of its own language alone.
template <Language L, sjis::Utf8Literal Japanese, sjis::Utf8Literal English>
constexpr std::string_view in() {
  if constexpr (L == Language::Japanese) {
    return JapaneseText<Japanese>.view();
  } else {
    return EnglishText<English>.view();
  }
}

// The table of the texts, a row a kind. Inlined into each caller, so that the
// build's own language costs what one plain table would.
template <Language L>
[[gnu::always_inline]] inline std::string_view textIn(Text t) {
  switch (t) {
    case Text::Analysing: return in<L, u8"を解析中...", u8": analysing...">();
    case Text::Skipping: return in<L, u8"をスキップします。", u8": skipped.">();
    case Text::Writing: return in<L, u8"に出力中...", u8": writing...">();
    case Text::LegacyFormat: return in<L, u8"旧フォーマットです。", u8"Old format (no header).">();
    case Text::ReservedNotZero:
      // clang-format off
      return in<L, u8"予約領域が０ではありません。"
                   u8"未知のフォーマットであるかもしれませんが、処理を続行します。",
                u8"The reserved header bytes are not 0. "
                u8"The format may be unknown, but reading goes on.">();
      // clang-format on
    case Text::SkipCountBefore: return in<L, u8"各ファイルの", u8"Skipping the first ">();
    case Text::SkipCountAfter:
      return in<L, u8"組みのパレットをスキップして処理します。", u8" group(s) of every file.">();
    case Text::InfoGroups: return in<L, u8"パレット組数 = ", u8"groups = ">();
    case Text::InfoColors: return in<L, u8"  色数 = ", u8"  colours = ">();
    case Text::InfoBits: return in<L, u8"  １色あたりのビット数 = ", u8"  bits per colour = ">();
    case Text::ErrorFatal:
      return in<L, u8"致命的なエラーが発生しました。\n", u8"A fatal error occurred.\n">();
    case Text::ErrorOpen:
      return in<L, u8"ファイルのオープンに失敗しました。\n", u8"Cannot open the file.\n">();
    case Text::ErrorRead:
      return in<L, u8"ファイルの読み込みに失敗しました。\n", u8"Cannot read the file.\n">();
    case Text::ErrorBadFile:
      return in<L, u8"KCFファイルが不正です。\n", u8"Not a valid KCF palette file.\n">();
    case Text::ErrorTooManyGroupsBefore: return in<L, u8"パレット組数が ", u8"More than ">();
    case Text::ErrorTooManyGroupsAfter:
      return in<L, u8" を越えました。\n", u8" palette groups in all.\n">();
    case Text::ErrorBadSwitch:
      return in<L, u8"オプションスイッチが不正です。\n", u8"is not a valid switch.\n">();
    case Text::ErrorUndefined: return in<L, u8"未定義のエラーです。\n", u8"Undefined error.\n">();
  }
  return {};
}

template <Language L>
[[gnu::always_inline]] inline void printUsageIn(Console& console) {
  console << "ZOVA v1.02 for " << platformWord();
  console.endLine();
  console << "usage : ZOVA [option(s)] filename(s)";
  console.endLine();
  console << in<L, u8"         /oNAME  NAME:出力ファイル名",
                u8"         /oNAME  NAME:output file name">();
  console.endLine();
  console << in<L, u8"         /bN        N:１色当たりのビット数（12|24)",
                u8"         /bN        N:bits per colour (12|24)">();
  console.endLine();
  console << in<L, u8"         /pN        N:パレット組数（最大",
                u8"         /pN        N:palette groups (at most ">()
          << MaxOutputGroups << in<L, u8"）", u8")">();
  console.endLine();
  console
      << in<L, u8"         /cN        N:色数（最大", u8"         /cN        N:colours (at most ">()
      << MaxColors << in<L, u8"）", u8")">();
  console.endLine();
  console << in<L, u8"         /sN        N:スキップパレット組数",
                u8"         /sN        N:palette groups to skip">();
  console.endLine();
}

// The language that a build holds only for those who ask for it by name.
constexpr Language OtherLanguage =
    BuildLanguage == Language::Japanese ? Language::English : Language::Japanese;

}  // namespace

std::string_view text(Text t) { return textIn<BuildLanguage>(t); }

std::string_view text(Text t, Language language) {
  return language == BuildLanguage ? text(t) : textIn<OtherLanguage>(t);
}

std::string_view platformWord() { return target::PlatformWord; }

void printUsage(Console& console) { printUsageIn<BuildLanguage>(console); }

void printUsage(Console& console, Language language) {
  if (language == BuildLanguage) {
    printUsage(console);
  } else {
    printUsageIn<OtherLanguage>(console);
  }
}

void printPaletteInfo(Console& console, std::uint16_t groups, std::uint16_t colors,
                      std::uint8_t bits) {
  console << text(Text::InfoGroups) << std::uint32_t{groups} << text(Text::InfoColors)
          << std::uint32_t{colors} << text(Text::InfoBits) << std::uint32_t{bits};
  console.endLine();
}

}  // namespace zova
