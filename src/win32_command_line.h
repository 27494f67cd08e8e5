#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zova {

// One argument of a raw command line, quotes removed.
struct Word {
  std::string text;
  bool pattern = false;  // holds "*" or "?" outside double quotes
};

// Splits a raw command line at blanks (space, tab) outside double quotes.
// Double quotes group and are removed; a backslash before a double quote
// stands for the quote itself. Any other backslash is an ordinary character.
std::vector<Word> splitCommandLine(std::string_view line);

// One name that a directory listing reports for a pattern.
struct DirEntry {
  std::string name;       // without any directory
  bool ordinary = false;  // not a directory, hidden or system file
};

// Lists the entries that match a file-name pattern, in the file system's
// own order.
using ListMatches = std::function<std::vector<DirEntry>(const std::string& pattern)>;

// The pattern's directory part: up to and including its last "/", "\" or ":".
std::string_view directoryPart(std::string_view pattern);

// The argument list of a split command line: the first word (the program)
// as it is, every pattern replaced by the ordinary files that match it, in
// listing order and preceded by its directory part; a pattern that matches
// no ordinary file stays as typed.
//
// Expansion never makes or changes a switch. A pattern that zova takes as a
// switch (one beginning with "/", or with "-" and no second "-") stays as
// typed. One beginning with "--" names files that begin with "-": it is
// expanded without its first "-". Every name a pattern gives that begins
// with "-" is passed with one more "-" in front, so that it still names
// that file ("--x*.kcf" and "*.kcf" both give "--xa.kcf" for "-xa.kcf").
std::vector<std::string> expandArguments(const std::vector<Word>& words, const ListMatches& list);

}  // namespace zova
