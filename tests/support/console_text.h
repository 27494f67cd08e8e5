#pragma once

#include <span>
#include <string>
#include <string_view>

#include "messages/texts.h"

namespace zova::test {

// The console bytes that a build prints for a UTF-8 text written with the
// Japanese texts. Japanese: its Shift-JIS form made by the C library's
// iconv, or the text itself in a UTF-8 build. English: the text with every
// Japanese text of the program replaced by its English one, here written
// out apart from the program's own table.
std::string consoleText(std::string_view utf8, Language language);
// In the language of this build's core.
std::string consoleText(std::string_view utf8);

// Every Japanese text of the program, usage lines in part, with its English
// one: what consoleText replaces.
struct Translation {
  std::string_view japanese, english;
};
std::span<const Translation> translations();

// The summary line of a palette, in UTF-8, line end included.
std::string summaryText(unsigned groups, unsigned colors, unsigned bits);

}  // namespace zova::test
