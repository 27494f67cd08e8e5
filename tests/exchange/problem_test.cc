#include "exchange/problem.h"

#include <gtest/gtest.h>

#include <string>

#include "exchange/text.h"
#include "console_text.h"
#include "memory_streams.h"
#include "messages/error.h"

namespace zova {
namespace {

using exchange::Problem;

TEST(ExchangeProblem, ReportsNameTheFileAndTheLine) {
  struct Case {
    exchange::Report report;
    std::string printed;
  } cases[] = {
      {{Problem::CountDisagrees, 3, 16, 15},
       "a.pal: line 3: the file gives 16 colours but holds 15.\n"},
      {{Problem::OutOfRange, 4, 256}, "a.pal: line 4: 256 is above 255.\n"},
      {{Problem::OutOfRange, 4, 0}, "a.pal: line 4: a number above 255.\n"},
      {{Problem::TooManyColors, 258}, "a.pal: line 258: more than 256 colours.\n"},
      {{Problem::TooManyColors, 0, 300}, "a.pal: 300 colours, more than 256 colours.\n"},
      {{Problem::ActSize, 0, 767}, "a.pal: 767 bytes; an .act file has 768 or 772.\n"},
      {{Problem::AcoColorSpace, 0, 7, 5},
       "a.pal: colour 5 is in the Lab colour space, which is not read (RGB, HSB, CMYK and grey "
       "are).\n"},
      {{Problem::AcoColorSpace, 0, 42, 5},
       "a.pal: colour 5 is in colour space 42, which is not read (RGB, HSB, CMYK and grey are).\n"},
      {{Problem::BadVersion, 2}, "a.pal: line 2: a version of the format that is not known.\n"},
      {{Problem::BadVersion, 0, 769}, "a.pal: a version of the format that is not known (769).\n"},
      {{Problem::LineTooLong, 9},
       "a.pal: line 9: longer than " + std::to_string(exchange::MaxLineBytes) + " bytes.\n"},
      {{Problem::CountDisagrees, 3, 1, 2}, "a.pal: line 3: the file gives 1 colour but holds 2.\n"},
      {{Problem::NotText, 4}, "a.pal: line 4: a control character, not text.\n"},
      {{Problem::BadSignature, 1}, "a.pal: line 1: does not begin with the format's signature.\n"},
      {{Problem::BadCount, 3}, "a.pal: line 3: not a colour count.\n"},
      {{Problem::ActCount, 0, 257}, "a.pal: the trailer gives 257 colours.\n"},
      {{Problem::ActTransparent, 0, 999},
       "a.pal: the trailer gives colour 999 as transparent, past the 256 of the table.\n"},
      {{Problem::RiffForm}, "a.pal: a RIFF file, but not a palette.\n"},
      {{Problem::RiffNoData}, "a.pal: a RIFF palette without its data chunk.\n"},
      {{Problem::RiffSize}, "a.pal: a chunk longer than the file.\n"},
  };
  for (const Case& c : cases) {
    test::ConsoleText console;
    exchange::printReport(console.console(), "a.pal", c.report);
    EXPECT_EQ(console.str(), c.printed) << c.printed;
  }
}

TEST(ExchangeProblem, FailFillsTheReportAndRaisesABadFile) {
  exchange::Report report;
  XERR error;
  EXPECT_FALSE(recover([&] { exchange::fail(report, Problem::BadColor, 7, 1, 2); }, error));
  EXPECT_EQ(error.type, ErrorBadFile);
  EXPECT_EQ(error.num, 7);
  EXPECT_EQ(report.problem, Problem::BadColor);
  EXPECT_EQ(report.line, 7u);
  EXPECT_EQ(report.a, 1u);
  EXPECT_EQ(report.b, 2u);
}

}  // namespace
}  // namespace zova
