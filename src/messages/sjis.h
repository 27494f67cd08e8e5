#pragma once

// Compile-time conversion of the program's UTF-8 texts to Shift-JIS (code
// page 932), so that the texts read as Japanese in the source and the binary
// carries the console bytes with no converter at run time.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zova::sjis {

struct Mapping {
  char32_t codePoint;
  std::uint16_t code;  // lead byte in the high eight bits
};

// Every non-ASCII character that a text of the program uses, sorted by code
// point. A text with a character missing here does not compile.
inline constexpr Mapping Table[] = {
    {0x3001, 0x8141},  // 、
    {0x3002, 0x8142},  // 。
    {0x3042, 0x82A0},  // あ
    {0x3048, 0x82A6},  // え
    {0x304B, 0x82A9},  // か
    {0x304C, 0x82AA},  // が
    {0x3057, 0x82B5},  // し
    {0x3059, 0x82B7},  // す
    {0x305B, 0x82B9},  // せ
    {0x305F, 0x82BD},  // た
    {0x3066, 0x82C4},  // て
    {0x3067, 0x82C5},  // で
    {0x306A, 0x82C8},  // な
    {0x306B, 0x82C9},  // に
    {0x306E, 0x82CC},  // の
    {0x306F, 0x82CD},  // は
    {0x307E, 0x82DC},  // ま
    {0x307F, 0x82DD},  // み
    {0x3082, 0x82E0},  // も
    {0x308A, 0x82E8},  // り
    {0x308B, 0x82E9},  // る
    {0x308C, 0x82EA},  // れ
    {0x3092, 0x82F0},  // を
    {0x3093, 0x82F1},  // ん
    {0x30A1, 0x8340},  // ァ
    {0x30A4, 0x8343},  // イ
    {0x30A8, 0x8347},  // エ
    {0x30A9, 0x8348},  // ォ
    {0x30AA, 0x8349},  // オ
    {0x30AD, 0x834C},  // キ
    {0x30B7, 0x8356},  // シ
    {0x30B9, 0x8358},  // ス
    {0x30C1, 0x8360},  // チ
    {0x30C3, 0x8362},  // ッ
    {0x30C8, 0x8367},  // ト
    {0x30D1, 0x8370},  // パ
    {0x30D3, 0x8372},  // ビ
    {0x30D5, 0x8374},  // フ
    {0x30D7, 0x8376},  // プ
    {0x30DE, 0x837D},  // マ
    {0x30E7, 0x8387},  // ョ
    {0x30E9, 0x8389},  // ラ
    {0x30EB, 0x838B},  // ル
    {0x30EC, 0x838C},  // レ
    {0x30F3, 0x8393},  // ン
    {0x30FC, 0x815B},  // ー
    {0x4E0D, 0x9573},  // 不
    {0x4E2D, 0x9286},  // 中
    {0x4E88, 0x975C},  // 予
    {0x51E6, 0x8F88},  // 処
    {0x51FA, 0x8F6F},  // 出
    {0x529B, 0x97CD},  // 力
    {0x5404, 0x8A65},  // 各
    {0x540D, 0x96BC},  // 名
    {0x547D, 0x96BD},  // 命
    {0x57DF, 0x88E6},  // 域
    {0x5927, 0x91E5},  // 大
    {0x5931, 0x8EB8},  // 失
    {0x5B9A, 0x92E8},  // 定
    {0x5F53, 0x9396},  // 当
    {0x6557, 0x9473},  // 敗
    {0x6570, 0x9094},  // 数
    {0x65E7, 0x8B8C},  // 旧
    {0x6700, 0x8DC5},  // 最
    {0x672A, 0x96A2},  // 未
    {0x6790, 0x90CD},  // 析
    {0x6B63, 0x90B3},  // 正
    {0x7406, 0x979D},  // 理
    {0x751F, 0x90B6},  // 生
    {0x767A, 0x94AD},  // 発
    {0x7684, 0x9349},  // 的
    {0x77E5, 0x926D},  // 知
    {0x7D04, 0x96F1},  // 約
    {0x7D44, 0x9167},  // 組
    {0x7D9A, 0x91B1},  // 続
    {0x7FA9, 0x8B60},  // 義
    {0x81F4, 0x9276},  // 致
    {0x8272, 0x9046},  // 色
    {0x884C, 0x8D73},  // 行
    {0x89E3, 0x89F0},  // 解
    {0x8AAD, 0x93C7},  // 読
    {0x8D8A, 0x897A},  // 越
    {0x8FBC, 0x8D9E},  // 込
    {0x9818, 0x97CC},  // 領
    {0xFF08, 0x8169},  // （
    {0xFF09, 0x816A},  // ）
    {0xFF10, 0x824F},  // ０
    {0xFF11, 0x8250},  // １
};

// Not constexpr: reaching one in a constant evaluation stops the build, and
// the message is in the compiler's note. Builds without exceptions need this
// in place of a throw.
void characterMissingFromTheShiftJisTable();
void unsupportedUtf8SequenceInAText();
void nonAsciiCharacterInAnEnglishText();

constexpr std::uint16_t lookup(char32_t codePoint) {
  for (const Mapping& m : Table) {
    if (m.codePoint == codePoint) return m.code;
  }
  characterMissingFromTheShiftJisTable();
  return 0;
}

// A string literal usable as a template argument.
template <std::size_t N>
struct Utf8Literal {
  char8_t chars[N];
  consteval Utf8Literal(const char8_t (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) chars[i] = s[i];
  }
};

// Console bytes of one text; never longer than its UTF-8 form.
template <std::size_t N>
struct Encoded {
  char bytes[N]{};
  std::size_t size = 0;
  constexpr std::string_view view() const { return {bytes, size}; }
};

template <std::size_t N>
consteval Encoded<N> toShiftJis(const Utf8Literal<N>& s) {
  Encoded<N> out;
  for (std::size_t i = 0; i + 1 < N;) {
    const auto lead = static_cast<unsigned char>(s.chars[i]);
    if (lead < 0x80) {
      out.bytes[out.size++] = static_cast<char>(lead);
      ++i;
      continue;
    }
    // The texts hold only characters of the Basic Multilingual Plane.
    if ((lead & 0xF0) == 0xE0) {
      const char32_t cp = (char32_t{lead} & 0x0F) << 12 |
                          (char32_t{static_cast<unsigned char>(s.chars[i + 1])} & 0x3F) << 6 |
                          (char32_t{static_cast<unsigned char>(s.chars[i + 2])} & 0x3F);
      i += 3;
      const std::uint16_t code = lookup(cp);
      out.bytes[out.size++] = static_cast<char>(code >> 8);
      out.bytes[out.size++] = static_cast<char>(code & 0xFF);
      continue;
    }
    unsupportedUtf8SequenceInAText();
  }
  return out;
}

// A text that must stay plain ASCII, for consoles with no Japanese.
template <std::size_t N>
consteval Encoded<N> asAscii(const Utf8Literal<N>& s) {
  Encoded<N> out;
  for (std::size_t i = 0; i + 1 < N; ++i) {
    if (static_cast<unsigned char>(s.chars[i]) >= 0x80) nonAsciiCharacterInAnEnglishText();
    out.bytes[out.size++] = static_cast<char>(s.chars[i]);
  }
  return out;
}

template <std::size_t N>
consteval Encoded<N> asUtf8(const Utf8Literal<N>& s) {
  Encoded<N> out;
  for (std::size_t i = 0; i + 1 < N; ++i) out.bytes[out.size++] = static_cast<char>(s.chars[i]);
  return out;
}

}  // namespace zova::sjis
