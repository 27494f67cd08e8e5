#include "messages/texts.h"

#include "messages/sjis.h"
#include "palette/format.h"
#include "target.h"

namespace zova {
namespace {

template <sjis::Utf8Literal S>
#ifdef ZOVA_UTF8_MESSAGES
inline constexpr auto EncodedText = sjis::asUtf8(S);
#else
inline constexpr auto EncodedText = sjis::toShiftJis(S);
#endif

template <sjis::Utf8Literal S>
constexpr std::string_view encoded() {
  return EncodedText<S>.view();
}

}  // namespace

std::string_view text(Text t) {
  switch (t) {
    case Text::Analysing: return encoded<u8"を解析中...">();
    case Text::Skipping: return encoded<u8"をスキップします。">();
    case Text::Writing: return encoded<u8"に出力中...">();
    case Text::LegacyFormat: return encoded<u8"旧フォーマットです。">();
    case Text::ReservedNotZero:
      // clang-format off
      return encoded<u8"予約領域が０ではありません。"
                     u8"未知のフォーマットであるかもしれませんが、処理を続行します。">();
      // clang-format on
    case Text::SkipCountBefore: return encoded<u8"各ファイルの">();
    case Text::SkipCountAfter: return encoded<u8"組みのパレットをスキップして処理します。">();
    case Text::InfoGroups: return encoded<u8"パレット組数 = ">();
    case Text::InfoColors: return encoded<u8"  色数 = ">();
    case Text::InfoBits: return encoded<u8"  １色あたりのビット数 = ">();
    case Text::ErrorFatal: return encoded<u8"致命的なエラーが発生しました。\n">();
    case Text::ErrorOpen: return encoded<u8"ファイルのオープンに失敗しました。\n">();
    case Text::ErrorRead: return encoded<u8"ファイルの読み込みに失敗しました。\n">();
    case Text::ErrorBadFile: return encoded<u8"KCFファイルが不正です。\n">();
    case Text::ErrorTooManyGroupsBefore: return encoded<u8"パレット組数が ">();
    case Text::ErrorTooManyGroupsAfter: return encoded<u8" を越えました。\n">();
    case Text::ErrorBadSwitch: return encoded<u8"オプションスイッチが不正です。\n">();
    case Text::ErrorUndefined: return encoded<u8"未定義のエラーです。\n">();
  }
  return {};
}

std::string_view platformWord() { return target::PlatformWord; }

void printUsage(Console& console) {
  console << "ZOVA v1.02 for " << platformWord();
  console.endLine();
  console << "usage : ZOVA [option(s)] filename(s)";
  console.endLine();
  console << encoded<u8"         /oNAME  NAME:出力ファイル名">();
  console.endLine();
  console << encoded<u8"         /bN        N:１色当たりのビット数（12|24)">();
  console.endLine();
  console << encoded<u8"         /pN        N:パレット組数（最大">() << MaxOutputGroups
          << encoded<u8"）">();
  console.endLine();
  console << encoded<u8"         /cN        N:色数（最大">() << MaxColors << encoded<u8"）">();
  console.endLine();
  console << encoded<u8"         /sN        N:スキップパレット組数">();
  console.endLine();
}

void printPaletteInfo(Console& console, std::uint16_t groups, std::uint16_t colors,
                      std::uint8_t bits) {
  console << text(Text::InfoGroups) << std::uint32_t{groups} << text(Text::InfoColors)
          << std::uint32_t{colors} << text(Text::InfoBits) << std::uint32_t{bits};
  console.endLine();
}

}  // namespace zova
