#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exchange/text.h"
#include "exchange_support.h"
#include "memory_streams.h"
#include "messages/error.h"

namespace zova {
namespace {

using exchange::Format;
using exchange::Problem;
using test::readAs;

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

struct Accepted {
  const char* label;
  Format format;
  std::string file;
  std::vector<Rgb> colors;
  std::vector<std::string> names = {};  // empty: every colour unnamed
  std::string title = "";
  std::uint16_t columns = 0;
};

// The 772-byte .act file: three colours, then zeros, then the trailer.
std::string act772() {
  std::string s = bytes({255, 0, 0, 0, 128, 255, 1, 2, 3});
  s.resize(768, '\0');
  return s + bytes({0, 3, 0xFF, 0xFF});
}

std::string act768() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += bytes({i, 255 - i, i ^ 0x55});
  return s;
}

std::vector<Rgb> act768Colors() {
  std::vector<Rgb> colors;
  for (int i = 0; i < 256; ++i) {
    colors.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                      static_cast<std::uint8_t>(i ^ 0x55)});
  }
  return colors;
}

// One RGB colour of an .aco block: space 0, three channels, 0.
std::string acoRgb(int r, int g, int b) {
  return bytes({0, 0, r >> 8, r & 255, g >> 8, g & 255, b >> 8, b & 255, 0, 0});
}

// A version 2 name: its length in units, the terminator counted, and the
// units big-endian.
std::string acoName(std::initializer_list<int> units) {
  const std::size_t n = units.size() + 1;
  std::string s = bytes({0, 0, static_cast<int>(n >> 8), static_cast<int>(n & 255)});
  for (const int u : units) s += bytes({u >> 8, u & 255});
  return s + bytes({0, 0});
}

// A file of `count` colour lines after `header`.
std::string lines(const std::string& header, int count, const std::string& line) {
  std::string s = header;
  for (int i = 0; i < count; ++i) s += line;
  return s;
}

// The bytes a name keeps.
constexpr std::size_t L = exchange::NameSize - 1;
const std::string name40(L + 9, 'x');

const std::string jascHead = "JASC-PAL\r\n0100\r\n";

const Accepted accepted[] = {
    {"jasc CR LF",
     Format::Jasc,
     "JASC-PAL\r\n0100\r\n2\r\n255 0 0\r\n0 128 255\r\n",
     {{255, 0, 0}, {0, 128, 255}}},
    {"jasc LF, last line without its end", Format::Jasc, "JASC-PAL\n0100\n1\n1 2 3", {{1, 2, 3}}},
    {"jasc alpha read, not kept",
     Format::Jasc,
     "JASC-PAL\r\n0100\r\n2\r\n10 20 30 255\r\n40 50 60 0\r\n",
     {{10, 20, 30}, {40, 50, 60}}},
    {"jasc tabs, blanks and blank lines at the end",
     Format::Jasc,
     "JASC-PAL \n0100\n 1 \n\t7  8\t9 \n\n \n",
     {{7, 8, 9}}},
    {"jasc after a byte order mark, lone CR",
     Format::Jasc,
     "\xEF\xBB\xBFJASC-PAL\r0100\r1\r0 0 0\r",
     {{0, 0, 0}}},
    {"gimp fields, comments, names",
     Format::Gimp,
     "GIMP Palette\nName: Skin tones\nColumns: 4\n#\n# a comment\n255   0   0\tRed\n"
     "  0 255   0\tLight green  \n\n  0   0 255\n",
     {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
     {"Red", "Light green", ""},
     "Skin tones",
     4},
    {"gimp CR LF, a name with blanks",
     Format::Gimp,
     "GIMP Palette\r\n1 2 3 a  b\r\n",
     {{1, 2, 3}},
     {"a  b"}},
    {"gimp long name cut to NameSize",
     Format::Gimp,
     "GIMP Palette\n1 2 3 " + name40 + "\n",
     {{1, 2, 3}},
     {std::string(L, 'x')}},
    {"gimp name cut before a character that does not fit",
     Format::Gimp,
     "GIMP Palette\n1 2 3 " + std::string(L - 1, 'y') + "\xC3\xA9\n",
     {{1, 2, 3}},
     {std::string(L - 1, 'y')}},
    {"gimp 256 colours", Format::Gimp, lines("GIMP Palette\n", 256, "9 9 9\n"),
     std::vector<Rgb>(256, Rgb{9, 9, 9})},
    {"paintnet comments, alpha not kept, RRGGBB",
     Format::PaintNet,
     "; paint.net Palette File\r\n; a comment\r\nFFFF0000\r\n80112233\r\n\r\n00abcdef\r\n123456",
     {{255, 0, 0}, {0x11, 0x22, 0x33}, {0xAB, 0xCD, 0xEF}, {0x12, 0x34, 0x56}}},
    {"hex with and without #, blanks",
     Format::Hex,
     "ff0000\n#00FF00\r\n  0000ff  \n\n",
     {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}},
    {"riff two colours, flags not kept",
     Format::Riff,
     "RIFF" + bytes({24, 0, 0, 0}) + "PAL data" + bytes({12, 0, 0, 0, 0, 3, 2, 0}) +
         bytes({255, 0, 0, 0, 1, 2, 3, 5}),
     {{255, 0, 0}, {1, 2, 3}}},
    {"riff another chunk, odd-sized, before the data",
     Format::Riff,
     "RIFF" + bytes({32, 0, 0, 0}) + "PAL xtra" + bytes({3, 0, 0, 0}) + "abc" + bytes({0}) +
         "data" + bytes({8, 0, 0, 0, 0, 3, 1, 0, 10, 11, 12, 0}),
     {{10, 11, 12}}},
    {"act 768 bytes: 256 colours", Format::Act, act768(), act768Colors()},
    {"act 772 bytes: the trailer's count",
     Format::Act,
     act772(),
     {{255, 0, 0}, {0, 128, 255}, {1, 2, 3}}},
    {"aco version 1, channels to the nearest 8 bits",
     Format::Aco,
     bytes({0, 1, 0, 2}) + acoRgb(0xFFFF, 0, 0) + acoRgb(0x8080, 0x1234, 0xFFFE),
     {{255, 0, 0}, {128, 18, 255}}},
    {"aco version 1 and 2: the names",
     Format::Aco,
     bytes({0, 1, 0, 1}) + acoRgb(0xFFFF, 0, 0) + bytes({0, 2, 0, 1}) + acoRgb(0xFFFF, 0, 0) +
         bytes({0, 0, 0, 4, 0, 'R', 0, 'e', 0, 'd', 0, 0}),
     {{255, 0, 0}},
     {"Red"}},
    {"aco version 2 alone, UTF-16 with a surrogate pair",
     Format::Aco,
     bytes({0, 2, 0, 1}) + acoRgb(0, 0x0101, 0x0202) +
         bytes({0, 0, 0, 4, 0x00, 0xE9, 0xD8, 0x3D, 0xDE, 0x00, 0, 0}),
     {{0, 1, 2}},
     {"\xC3\xA9\xF0\x9F\x98\x80"}},
    {"aco names at the bounds of UTF-8 and of the surrogates",
     Format::Aco,
     bytes({0, 2, 0, 4}) + acoRgb(0, 0, 0) +
         acoName({'a', 0x7F, 'b', 0x7FF, 0x800, 0xFFFF}) + acoRgb(0, 0, 0) +
         acoName({0xD800, 0xDC00, 0xDBFF, 0xDFFF, 0xD7FF, 0xE000}) + acoRgb(0, 0, 0) +
         acoName({0xDBFF, 'A', 0xDC00, 0xDFFF, 0xD800}) + acoRgb(0, 0, 0) + acoName({'x', 0, 'y'}),
     {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {"a b\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF",
      "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\xED\x9F\xBF\xEE\x80\x80",
      "\xEF\xBF\xBD"
      "A\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
      "x y"}},
    {"riff a RIFF size of 65,560, more than the file: the data chunk is read first",
     Format::Riff,
     "RIFF" + bytes({0x18, 0, 1, 0}) + "PAL data" + bytes({8, 0, 0, 0, 0, 3, 1, 0, 4, 5, 6, 0}),
     {{4, 5, 6}}},
    {"jasc a count of nine digits, and the digit 9",
     Format::Jasc,
     lines(jascHead + "000000009\r\n", 9, "1 2 3\r\n"),
     std::vector<Rgb>(9, Rgb{1, 2, 3})},
    {"paintnet capital hex letters in every channel",
     Format::PaintNet,
     "DEADBEEF\r\nABCDEF\r\n",
     {{0xAD, 0xBE, 0xEF}, {0xAB, 0xCD, 0xEF}}},
    {"gimp a name not UTF-8, and cut names told apart",
     Format::Gimp,
     "GIMP Palette\n1 2 3 caf\xE9 \xC0\xAF\n4 5 6 " + std::string(L, 'n') + "1\n7 8 9 " +
         std::string(L, 'n') + "2\n",
     {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
     {"caf\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD", std::string(L, 'n'), std::string(L - 2, 'n') + "~2"}},
    {"aco a lone surrogate, a name without its terminator",
     Format::Aco,
     bytes({0, 2, 0, 1}) + acoRgb(0, 0, 0) + bytes({0, 0, 0, 2, 0xDC, 0x00, 0, 'A'}),
     {{0, 0, 0}},
     {"\xEF\xBF\xBD"
      "A"}},
};

TEST(ExchangeReaders, ReadEveryAcceptedFixture) {
  for (const Accepted& c : accepted) {
    const test::ReadResult r = readAs(c.format, c.file);
    ASSERT_TRUE(r.ok) << c.label << ": problem " << static_cast<int>(r.report.problem) << " line "
                      << r.report.line;
    EXPECT_EQ(test::colorsOf(*r.palette), c.colors) << c.label;
    std::vector<std::string> names = c.names;
    names.resize(c.colors.size());
    EXPECT_EQ(test::namesOf(*r.palette), names) << c.label;
    EXPECT_EQ(std::string(r.palette->title), c.title) << c.label;
    EXPECT_EQ(r.palette->columns, c.columns) << c.label;
  }
}

struct Refused {
  const char* label;
  Format format;
  std::string file;
  Problem problem;
  std::uint32_t line = 0;
  std::uint32_t a = 0;
  std::uint32_t b = 0;
};

const std::string jasc = "JASC-PAL\r\n0100\r\n";
const std::string riffHead = "RIFF" + bytes({24, 0, 0, 0}) + "PAL data" + bytes({12, 0, 0, 0});

const Refused refused[] = {
    {"jasc empty file", Format::Jasc, "", Problem::EndsEarly},
    {"jasc signature", Format::Jasc, "JASC-PAX\r\n0100\r\n1\r\n1 2 3\r\n", Problem::BadSignature,
     1},
    {"jasc version", Format::Jasc, "JASC-PAL\r\n0200\r\n1\r\n1 2 3\r\n", Problem::BadVersion, 2},
    {"jasc ends after its version", Format::Jasc, jasc, Problem::EndsEarly, 2},
    {"jasc count not a number", Format::Jasc, jasc + "1x\r\n1 2 3\r\n", Problem::BadCount, 3},
    {"jasc count 0", Format::Jasc, jasc + "0\r\n", Problem::NoColors, 3},
    {"jasc count 257", Format::Jasc, jasc + "257\r\n", Problem::TooManyColors, 3, 257},
    {"jasc fewer colours than its count", Format::Jasc, jasc + "3\r\n1 2 3\r\n4 5 6\r\n",
     Problem::CountDisagrees, 3, 3, 2},
    {"jasc more colours than its count", Format::Jasc, jasc + "1\r\n1 2 3\r\n4 5 6\r\n",
     Problem::CountDisagrees, 3, 1, 2},
    {"jasc 256", Format::Jasc, jasc + "1\r\n256 0 0\r\n", Problem::OutOfRange, 4, 256},
    {"jasc a long number", Format::Jasc, jasc + "1\r\n0 0 99999999999\r\n", Problem::OutOfRange, 4,
     0},
    {"jasc two numbers", Format::Jasc, jasc + "1\r\n1 2\r\n", Problem::BadColor, 4},
    {"jasc five numbers", Format::Jasc, jasc + "1\r\n1 2 3 4 5\r\n", Problem::BadColor, 4},
    {"jasc a word", Format::Jasc, jasc + "1\r\n1 2 x\r\n", Problem::BadColor, 4},
    {"jasc a sign", Format::Jasc, jasc + "1\r\n-1 2 3\r\n", Problem::BadColor, 4},
    {"jasc a blank line between colours", Format::Jasc, jasc + "2\r\n1 2 3\r\n\r\n4 5 6\r\n",
     Problem::BadColor, 5},
    {"jasc a control character", Format::Jasc, jasc + "1\r\n1 2 3\x01\r\n", Problem::NotText, 4},
    {"jasc a count of ten digits", Format::Jasc, jasc + "0000000001\r\n1 2 3\r\n",
     Problem::BadCount, 3},
    {"jasc a : in the count", Format::Jasc, jasc + "1:\r\n1 2 3\r\n", Problem::BadCount, 3},
    {"jasc a / in the count", Format::Jasc, jasc + "/1\r\n1 2 3\r\n", Problem::BadCount, 3},
    {"jasc JASC-PA is not JASC-PAL", Format::Jasc, "JASC-PA\r\n0100\r\n1\r\n1 2 3\r\n",
     Problem::BadSignature, 1},
    {"jasc a NUL byte is not text", Format::Jasc, jasc + "1\r\n1 2" + std::string(1, '\0') + " 3\r\n", Problem::NotText,
     4},
    {"jasc a line too long", Format::Jasc,
     jasc + "1\r\n1 2 3" + std::string(exchange::MaxLineBytes - 4, ' ') + "\r\n",
     Problem::LineTooLong, 4},
    {"gimp empty file", Format::Gimp, "", Problem::EndsEarly},
    {"gimp signature", Format::Gimp, "GIMP Pallete\n1 2 3\n", Problem::BadSignature, 1},
    {"gimp no colours", Format::Gimp, "GIMP Palette\nName: x\n#\n", Problem::NoColors},
    {"gimp two numbers", Format::Gimp, "GIMP Palette\n1 2\n", Problem::BadColor, 2},
    {"gimp Name without its colon", Format::Gimp, "GIMP Palette\nName x\n1 2 3\n",
     Problem::BadColor, 2},
    {"gimp 300", Format::Gimp, "GIMP Palette\n300 0 0\n", Problem::OutOfRange, 2, 300},
    {"gimp a field after the colours", Format::Gimp, "GIMP Palette\n1 2 3\nName: late\n",
     Problem::BadColor, 3},
    {"gimp 257 colours", Format::Gimp, lines("GIMP Palette\n", 257, "1 2 3\n"),
     Problem::TooManyColors, 258},
    {"paintnet seven digits", Format::PaintNet, "FFFF0000\nFF12345\n", Problem::BadColor, 2},
    {"paintnet not hex", Format::PaintNet, "FFGG0000\n", Problem::BadColor, 1},
    {"paintnet only comments", Format::PaintNet, "; nothing\r\n", Problem::NoColors},
    {"hex eight digits", Format::Hex, "ff000000\n", Problem::BadColor, 1},
    {"hex two #", Format::Hex, "##ff0000\n", Problem::BadColor, 1},
    {"hex empty file", Format::Hex, "", Problem::NoColors},
    {"hex 257 colours", Format::Hex, lines("", 257, "010203\n"), Problem::TooManyColors, 257},
    {"riff empty file", Format::Riff, "", Problem::EndsEarly},
    {"riff not a palette", Format::Riff, "RIFF" + bytes({4, 0, 0, 0}) + "WAVE", Problem::RiffForm},
    {"riff no data chunk", Format::Riff, "RIFF" + bytes({4, 0, 0, 0}) + "PAL ",
     Problem::RiffNoData},
    {"riff version 0x0301", Format::Riff, riffHead + bytes({1, 3, 2, 0}) + std::string(8, '\0'),
     Problem::BadVersion, 0, 0x0301},
    {"riff count 0", Format::Riff, riffHead + bytes({0, 3, 0, 0}) + std::string(8, '\0'),
     Problem::NoColors},
    {"riff count 257", Format::Riff, riffHead + bytes({0, 3, 1, 1}) + std::string(8, '\0'),
     Problem::TooManyColors, 0, 257},
    {"riff count disagrees with the chunk", Format::Riff,
     riffHead + bytes({0, 3, 3, 0}) + std::string(8, '\0'), Problem::CountDisagrees, 0, 3, 2},
    {"riff a data chunk of 65,548 bytes", Format::Riff,
     "RIFF" + bytes({0x18, 0, 1, 0}) + "PAL data" + bytes({0x0C, 0, 1, 0, 0, 3, 2, 0}) +
         std::string(8, '\0'),
     Problem::CountDisagrees, 0, 2, 16386},
    {"riff a data chunk shorter than 4 bytes", Format::Riff,
     "RIFF" + bytes({16, 0, 0, 0}) + "PAL data" + bytes({3, 0, 0, 0, 0, 3, 1, 0}),
     Problem::EndsEarly},
    {"riff a data chunk of a size 3 mod 4", Format::Riff,
     "RIFF" + bytes({24, 0, 0, 0}) + "PAL data" + bytes({11, 0, 0, 0, 0, 3, 2, 0}) +
         std::string(8, '\0'),
     Problem::CountDisagrees, 0, 2, 1},
    {"riff chunk longer than the file", Format::Riff,
     "RIFF" + bytes({24, 0, 0, 0}) + "PAL data" + bytes({0, 1, 0, 0}), Problem::RiffSize},
    {"act empty file", Format::Act, "", Problem::ActSize, 0, 0},
    {"act 767 bytes", Format::Act, std::string(767, '\0'), Problem::ActSize, 0, 767},
    {"act 773 bytes", Format::Act, std::string(773, '\0'), Problem::ActSize, 0, 773},
    {"act 5000 bytes", Format::Act, std::string(5000, '\0'), Problem::ActSize, 0, 5000},
    {"act trailer count 0", Format::Act, std::string(768, '\0') + bytes({0, 0, 0xFF, 0xFF}),
     Problem::ActCount, 0, 0},
    {"act trailer count 257", Format::Act, std::string(768, '\0') + bytes({1, 1, 0, 0}),
     Problem::ActCount, 0, 257},
    {"act transparent index 999", Format::Act, std::string(768, '\0') + bytes({1, 0, 3, 0xE7}),
     Problem::ActTransparent, 0, 999},
    {"act transparent index 256", Format::Act, std::string(768, '\0') + bytes({1, 0, 1, 0}),
     Problem::ActTransparent, 0, 256},
    {"aco empty file", Format::Aco, "", Problem::EndsEarly},
    {"aco version 3", Format::Aco, bytes({0, 3, 0, 1}) + acoRgb(0, 0, 0), Problem::BadVersion, 0,
     3},
    {"aco count 0", Format::Aco, bytes({0, 1, 0, 0}), Problem::NoColors},
    {"aco count 257", Format::Aco, bytes({0, 1, 1, 1}), Problem::TooManyColors, 0, 257},
    {"aco Lab colour", Format::Aco,
     bytes({0, 1, 0, 2}) + acoRgb(0, 0, 0) + bytes({0, 7}) + acoRgb(0, 0, 0).substr(2),
     Problem::AcoColorSpace, 0, 7, 1},
    {"aco colour space 42", Format::Aco, bytes({0, 1, 0, 1, 0, 42}) + acoRgb(0, 0, 0).substr(2),
     Problem::AcoColorSpace, 0, 42, 0},
    {"aco version 2 of another count", Format::Aco,
     bytes({0, 1, 0, 1}) + acoRgb(0, 0, 0) + bytes({0, 2, 0, 2}) + acoRgb(0, 0, 0) +
         bytes({0, 0, 0, 1, 0, 0}) + acoRgb(0, 0, 0) + bytes({0, 0, 0, 1, 0, 0}),
     Problem::CountDisagrees, 0, 1, 2},
    {"aco a block of version 3 after version 1", Format::Aco,
     bytes({0, 1, 0, 1}) + acoRgb(0, 0, 0) + bytes({0, 3, 0, 1}), Problem::AcoTrailing},
    {"aco one byte after a version 1 block", Format::Aco,
     bytes({0, 1, 0, 1}) + acoRgb(0, 0, 0) + bytes({0}), Problem::EndsEarly},
    {"aco a version 2 block that ends after its version", Format::Aco,
     bytes({0, 1, 0, 1}) + acoRgb(0, 0, 0) + bytes({0, 2}), Problem::EndsEarly},
    {"aco a byte after version 2", Format::Aco,
     bytes({0, 2, 0, 1}) + acoRgb(0, 0, 0) + bytes({0, 0, 0, 1, 0, 0, 7}), Problem::AcoTrailing},
    {"aco a name longer than the file", Format::Aco,
     bytes({0, 2, 0, 1}) + acoRgb(0, 0, 0) + bytes({0x7F, 0xFF, 0xFF, 0xFF, 0, 'A'}),
     Problem::EndsEarly},
};

TEST(ExchangeReaders, RefuseEveryMalformedFixtureWithItsReport) {
  for (const Refused& c : refused) {
    const test::ReadResult r = readAs(c.format, c.file);
    EXPECT_FALSE(r.ok) << c.label;
    EXPECT_EQ(r.report.problem, c.problem) << c.label;
    EXPECT_EQ(r.report.line, c.line) << c.label;
    EXPECT_EQ(r.report.a, c.a) << c.label;
    EXPECT_EQ(r.report.b, c.b) << c.label;
  }
}

// Every shorter piece of a valid binary file is refused, but for the pieces
// that are whole files themselves: a 772-byte .act without its trailer, an
// .aco of versions 1 and 2 without its version 2 block.
TEST(ExchangeReaders, RefuseEveryTruncatedBinaryFile) {
  for (const Accepted& c : accepted) {
    if (c.format != Format::Riff && c.format != Format::Aco && c.format != Format::Act) continue;
    for (std::size_t n = 0; n < c.file.size(); ++n) {
      if ((c.format == Format::Act && n == 768) ||
          (c.format == Format::Aco && c.file[1] == 1 && n == 4 + 10 * std::size_t(c.file[3]))) {
        EXPECT_TRUE(readAs(c.format, c.file.substr(0, n)).ok) << c.label << ", first " << n;
        continue;
      }
      const test::ReadResult r = readAs(c.format, c.file.substr(0, n));
      EXPECT_FALSE(r.ok) << c.label << ", first " << n << " bytes";
      EXPECT_NE(r.report.problem, Problem::None) << c.label << ", first " << n << " bytes";
    }
  }
}

// A wide window (zova-pal's -k and -s) keeps exactly its colours, their
// names and the file's title: colours 256 to 299 of 300 named ones, and
// all of a named .aco of 300 that a palette holds.
TEST(ExchangeReaders, WideWindowsKeepTheirColoursNamesAndTitle) {
  const int held = static_cast<int>(std::min<std::uint32_t>(300, exchange::MaxPaletteColors));
  const auto rgb = [](int i) {
    return Rgb{static_cast<std::uint8_t>(i / 256), static_cast<std::uint8_t>(i % 256), 7};
  };
  std::string gimp = "GIMP Palette\nName: Wide\n";
  std::string jasc = jascHead + "300\r\n";
  std::string aco = bytes({0, 2, 300 >> 8, 300 & 255});
  for (int i = 0; i < 300; ++i) {
    gimp += std::to_string(i / 256) + " " + std::to_string(i % 256) + " 7 c" + std::to_string(i) + "\n";
    jasc += std::to_string(i / 256) + " " + std::to_string(i % 256) + " 7\r\n";
    aco += acoRgb(i / 256 * 257, i % 256 * 257, 7 * 257) +
           acoName({'c', '0' + i / 100, '0' + i / 10 % 10, '0' + i % 10});
  }
  struct Case {
    Format format;
    const std::string* file;
    std::uint32_t first;
    int from, to;      // the colours kept
    bool named;        // each named: "c" and its number (.aco: three digits)
    const char* title;
  } cases[] = {
      {Format::Gimp, &gimp, 256, 256, 300, true, "Wide"},
      {Format::Gimp, &gimp, 0, 0, held, true, "Wide"},
      {Format::Jasc, &jasc, 256, 256, 300, false, ""},
      {Format::Aco, &aco, 0, 0, held, true, ""},
  };
  for (const Case& c : cases) {
    auto p = std::make_unique<exchange::Palette>();
    exchange::Report report;
    test::StringIn in(*c.file);
    XERR error;
    ASSERT_TRUE(recover([&] { exchange::read(c.format, in.stream(), *p, report, {c.first, true}); },
                        error))
        << exchange::keyword(c.format);
    EXPECT_EQ(p->total, 300u);
    ASSERT_EQ(p->count, c.to - c.from) << exchange::keyword(c.format);
    EXPECT_EQ(std::string(p->title), c.title);
    EXPECT_EQ(p->cut, 0);
    for (int i = c.from; i < c.to; ++i) {
      const Rgb& got = p->colors[i - c.from];
      EXPECT_TRUE(got.r == rgb(i).r && got.g == rgb(i).g && got.b == rgb(i).b) << i;
      std::string name;
      if (c.named) {
        name = std::to_string(i);
        if (c.format == Format::Aco) name.insert(0, 3 - name.size(), '0');
        name.insert(0, 1, 'c');
      }
      EXPECT_EQ(std::string(p->names[i - c.from]), name) << exchange::keyword(c.format) << " " << i;
    }
  }
}

// Files editors read, read as they read them, and what was changed said
// through the palette's notices.
TEST(ExchangeReaders, ReadWhatEditorsRead) {
  const auto acoOf = [](int space, int w, int x, int y, int z) {
    return bytes({0, 1, 0, 1, 0, space, w >> 8, w & 255, x >> 8, x & 255, y >> 8, y & 255, z >> 8,
                  z & 255});
  };
  struct Case {
    const char* label;
    Format format;
    std::string file;
    Rgb color;  // colour 0
    unsigned notices;
    std::string name = "";  // colour 0's
    std::uint16_t columns = 0;
    bool columnsGiven = false;
  } cases[] = {
      {"gimp control characters in a name", Format::Gimp, "GIMP Palette\n1 2 3 a\x01" "b\x1F" "c\x7F\n",
       {1, 2, 3}, exchange::Notice::Blanked, "a b c"},
      {"gimp Columns: 300", Format::Gimp, "GIMP Palette\nColumns: 300\n1 2 3\n", {1, 2, 3},
       exchange::Notice::Columns, "", 16, true},
      {"gimp Columns: x", Format::Gimp, "GIMP Palette\nColumns: x\n1 2 3\n", {1, 2, 3},
       exchange::Notice::Columns, "", 16, true},
      {"gimp Columns: 0 kept", Format::Gimp, "GIMP Palette\nColumns: 0\n1 2 3\n", {1, 2, 3}, 0, "", 0,
       true},
      {"aco grey 0 is white", Format::Aco, acoOf(8, 0, 0, 0, 0), {255, 255, 255}, 0},
      {"aco grey 10000 is black", Format::Aco, acoOf(8, 10000, 0, 0, 0), {0, 0, 0}, 0},
      {"aco grey 5000, halves up", Format::Aco, acoOf(8, 5000, 0, 0, 0), {128, 128, 128}, 0},
      {"aco HSB red", Format::Aco, acoOf(1, 0, 65535, 65535, 0), {255, 0, 0}, 0},
      {"aco HSB a third of the circle", Format::Aco, acoOf(1, 21845, 65535, 65535, 0), {0, 255, 0}, 0},
      {"aco HSB no saturation", Format::Aco, acoOf(1, 40000, 0, 32768, 0), {128, 128, 128}, 0},
      {"aco HSB past five sixths", Format::Aco, acoOf(1, 60000, 65535, 65535, 0), {255, 0, 129}, 0},
      {"aco CMYK no ink", Format::Aco, acoOf(2, 65535, 65535, 65535, 65535), {255, 255, 255},
       exchange::Notice::Cmyk},
      {"aco CMYK full cyan", Format::Aco, acoOf(2, 0, 65535, 65535, 65535), {0, 255, 255},
       exchange::Notice::Cmyk},
      {"aco CMYK half black", Format::Aco, acoOf(2, 65535, 65535, 65535, 32768), {128, 128, 128},
       exchange::Notice::Cmyk},
  };
  for (const Case& c : cases) {
    const test::ReadResult r = readAs(c.format, c.file);
    ASSERT_TRUE(r.ok) << c.label;
    const Rgb& got = r.palette->colors[0];
    EXPECT_TRUE(got.r == c.color.r && got.g == c.color.g && got.b == c.color.b)
        << c.label << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b);
    EXPECT_EQ(r.palette->notices, c.notices) << c.label;
    EXPECT_EQ(std::string(r.palette->names[0]), c.name) << c.label;
    EXPECT_EQ(r.palette->columns, c.columns) << c.label;
    EXPECT_EQ(r.palette->columnsGiven, c.columnsGiven) << c.label;
  }
  // Each CMYK colour counted once, though version 2 repeats version 1's.
  const std::string two = bytes({0, 1, 0, 2}) + acoOf(2, 0, 0, 0, 0).substr(4) +
                          acoOf(2, 0, 0, 0, 0).substr(4) + bytes({0, 2, 0, 2}) +
                          acoOf(2, 0, 0, 0, 0).substr(4) + bytes({0, 0, 0, 1, 0, 0}) +
                          acoOf(0, 0, 0, 0, 0).substr(4) + bytes({0, 0, 0, 1, 0, 0});
  const test::ReadResult r = readAs(Format::Aco, two);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.palette->converted, 2u);
}

// An .act's transparent index comes back in the .act written from it.
TEST(ExchangeReaders, AnActKeepsItsTransparentIndex) {
  for (const int index : {5, 0, 0xFFFF}) {
    std::string act(768, '\7');
    act += bytes({1, 0, index >> 8, index & 255});
    const test::ReadResult r = readAs(Format::Act, act);
    ASSERT_TRUE(r.ok) << index;
    EXPECT_TRUE(r.palette->hasTransparent);
    EXPECT_EQ(r.palette->transparent, index);
    EXPECT_EQ(test::writeAs(Format::Act, *r.palette), act) << index;
  }
}

}  // namespace
}  // namespace zova
