#include "console_text.h"

#include <iconv.h>

#include <stdexcept>
#include <string>

namespace zova::test {
namespace {

// Every Japanese text of the program and its English one. No Japanese text
// holds another, so the order of replacing them does not matter.
constexpr Translation Translations[] = {
    {"を解析中...", ": analysing..."},
    {"をスキップします。", ": skipped."},
    {"に出力中...", ": writing..."},
    {"旧フォーマットです。", "Old format (no header)."},
    {"予約領域が０ではありません。未知のフォーマットであるかもしれませんが、処理を続行します。",
     "The reserved header bytes are not 0. The format may be unknown, but reading goes on."},
    {"各ファイルの", "Skipping the first "},
    {"組みのパレットをスキップして処理します。", " group(s) of every file."},
    {"パレット組数 = ", "groups = "},
    {"  色数 = ", "  colours = "},
    {"  １色あたりのビット数 = ", "  bits per colour = "},
    {"致命的なエラーが発生しました。", "A fatal error occurred."},
    {"ファイルのオープンに失敗しました。", "Cannot open the file."},
    {"ファイルの読み込みに失敗しました。", "Cannot read the file."},
    {"KCFファイルが不正です。", "Not a valid KCF palette file."},
    {"パレット組数が ", "More than "},
    {" を越えました。", " palette groups in all."},
    {"オプションスイッチが不正です。", "is not a valid switch."},
    {"未定義のエラーです。", "Undefined error."},
    // The usage text.
    {"NAME:出力ファイル名", "NAME:output file name"},
    {"N:１色当たりのビット数（12|24)", "N:bits per colour (12|24)"},
    {"N:パレット組数（最大", "N:palette groups (at most "},
    {"N:色数（最大", "N:colours (at most "},
    {"N:スキップパレット組数", "N:palette groups to skip"},
    {"）", ")"},
};

std::string inEnglish(std::string_view utf8) {
  std::string text(utf8);
  for (const auto& t : Translations) {
    for (std::size_t at = 0; (at = text.find(t.japanese, at)) != std::string::npos;) {
      text.replace(at, t.japanese.size(), t.english);
      at += t.english.size();
    }
  }
  return text;
}

#ifndef ZOVA_UTF8_MESSAGES
std::string inShiftJis(std::string_view utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open CP932");
  std::string in(utf8);
  std::string out(in.size() * 2 + 1, '\0');
  char* src = in.data();
  std::size_t srcLeft = in.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) throw std::runtime_error("iconv to CP932");
  out.resize(out.size() - dstLeft);
  return out;
}
#endif

}  // namespace

std::string consoleText(std::string_view utf8, Language language) {
  if (language == Language::English) return inEnglish(utf8);
#ifdef ZOVA_UTF8_MESSAGES
  return std::string(utf8);
#else
  return inShiftJis(utf8);
#endif
}

std::string consoleText(std::string_view utf8) { return consoleText(utf8, BuildLanguage); }

std::span<const Translation> translations() { return Translations; }

std::string summaryText(unsigned groups, unsigned colors, unsigned bits) {
  return "パレット組数 = " + std::to_string(groups) + "  色数 = " + std::to_string(colors) +
         "  １色あたりのビット数 = " + std::to_string(bits) + "\n";
}

}  // namespace zova::test
