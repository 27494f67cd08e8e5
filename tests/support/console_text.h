#pragma once

#include <string>
#include <string_view>

namespace zova::test {

// The console bytes that this build prints for a UTF-8 text: its Shift-JIS
// form made by the C library's iconv, or the text itself in a UTF-8 build.
std::string consoleText(std::string_view utf8);

// The summary line of a palette, in UTF-8, line end included.
std::string summaryText(unsigned groups, unsigned colors, unsigned bits);

}  // namespace zova::test
