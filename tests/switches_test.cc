#include "switches.h"

#include <gtest/gtest.h>

#include <string>

#include "messages/error.h"

namespace zova {
namespace {

TEST(IsSwitch, FirstCharacterDecides) {
  const struct {
    const char* arg;
    bool isSwitch;
    const char* rest;  // where the cursor is left
  } cases[] = {
      {"/o", true, "o"},    {"-x", true, "x"}, {"--x", false, "-x"}, {"x", false, "x"},
      {"/", true, ""},      {"-", true, ""},   {"", false, ""},      {"a/b", false, "a/b"},
      {"---", false, "--"}, {"/-", true, "-"},
  };
  for (const auto& c : cases) {
    const char* cursor = c.arg;
    EXPECT_EQ(isSwitch(cursor), c.isSwitch) << c.arg;
    EXPECT_STREQ(cursor, c.rest) << c.arg;
  }
}

TEST(ReadNumber, ParsesLikeTheSwitchesNeed) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"", 0},
      {"x", 0},
      {"12", 12},
      {"12x5", 12},
      {" \t\n\v\f\r7", 7},
      {"+10", 10},
      {"-1", -1},
      {"- 1", 0},          // blanks only before the sign
      {"+-1", 0},          // one sign at most
      {"4294967306", 10},  // 2^32 + 10 wraps to 10
      {"2147483648", INT32_MIN},
      {"-2147483648", INT32_MIN},
      {"4294967295", -1},
      {"-4294967297", -1},                   // -(2^32 + 1)
      {"99999999999999999999", 1661992959},  // 10^20 - 1 mod 2^32
  };
  for (const auto& c : cases) EXPECT_EQ(readNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(ApplySwitch, AcceptsAndRejects) {
  const struct {
    const char* letter;  // the argument after its "/" or "-"
    bool accepted;
  } cases[] = {
      {"b0", true},   {"b12", true},  {"B24", true},  {"b8", false},  {"b-12", false},
      {"c0", true},   {"c256", true}, {"C", true},    {"cx", true},   {"c257", false},
      {"c-1", false}, {"p10", true},  {"P0", true},   {"p11", false}, {"p4294967306", true},
      {"s0", true},   {"s10", true},  {"S11", false}, {"s-1", false}, {"s65537", false},
      {"o", true},    {"Oout", true}, {"x", false},   {"", false},    {"-", false},
      {"p-1", false},
  };
  for (const auto& c : cases) {
    Options options;
    bool accepted = true;
    try {
      applySwitch(options, c.letter);
    } catch (const XERR& e) {
      EXPECT_EQ(e.type, ErrorBadSwitch) << c.letter;
      EXPECT_EQ(e.num, 0) << c.letter;
      accepted = false;
    }
    EXPECT_EQ(accepted, c.accepted) << c.letter;
  }
}

TEST(ApplySwitch, SetsValuesAndKeepsThemOnRejection) {
  Options options;
  const std::string out = "oOut.kcf";
  applySwitch(options, out.c_str());
  EXPECT_EQ(options.outputName, out.c_str() + 1);  // points into the argument
  applySwitch(options, "b24");
  applySwitch(options, "p3");
  applySwitch(options, "c20");
  applySwitch(options, "s2");
  for (const char* bad : {"b8", "p11", "c257", "s11"})
    EXPECT_THROW(applySwitch(options, bad), XERR);
  EXPECT_EQ(options.overrides.bits, 24);
  EXPECT_EQ(options.overrides.groups, 3);
  EXPECT_EQ(options.overrides.colors, 20);
  EXPECT_EQ(options.skip, 2);
  applySwitch(options, "S0");  // a later switch wins
  EXPECT_EQ(options.skip, 0);
}

}  // namespace
}  // namespace zova
