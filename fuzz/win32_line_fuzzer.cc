// Checks the Win32 raw command line's splitting and pattern expansion.
// Input: the line up to the first NUL; after it a listing, entries separated
// by "\n", each a flags byte and a name. Flags: bit 0 ordinary; the entry
// matches a pattern of n bytes when bit 1 + n % 4 is set; bit 5 writes it
// bare in the round trip, bit 6 with a tab after it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support.h"
#include "win32_command_line.h"

namespace {

using fuzz::check;

struct Entry {
  std::uint8_t flags;
  std::string name;
};

bool matches(const Entry& entry, const std::string& pattern) {
  return (entry.flags >> (1 + pattern.size() % 4) & 1) != 0;
}

bool wild(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// What zova reads as a switch: "/", or "-" without a second "-".
bool switchLike(std::string_view s) {
  const std::string_view head = s.substr(0, 2);
  return head.starts_with('/') || head == "-" ||
         (head.size() == 2 && head[0] == '-' && head[1] != '-');
}

// Up to and including the last "/", "\" or ":".
std::string dirOf(const std::string& s) {
  for (std::size_t i = s.size(); i > 0; --i)
    if (s[i - 1] == '/' || s[i - 1] == '\\' || s[i - 1] == ':') return s.substr(0, i);
  return "";
}

// A line of `words` that splits back into them: bare where allowed and asked
// for, else in double quotes with a quote inside as backslash-quote. A quoted
// word cannot end in a backslash (it would escape the closing quote): such
// words are left out.
std::string writeLine(std::vector<Entry>& words) {
  std::string line;
  std::vector<Entry> kept;
  for (const Entry& word : words) {
    const std::string& w = word.name;
    const bool bare =
        (word.flags & 0x20) != 0 && !w.empty() && w.find_first_of(" \t\"") == std::string::npos;
    if (!bare && !w.empty() && w.back() == '\\') continue;
    if (bare) {
      line += w;
    } else {
      line += '"';
      for (char c : w) line += c == '"' ? std::string("\\\"") : std::string(1, c);
      line += '"';
    }
    line += (word.flags & 0x40) != 0 ? '\t' : ' ';
    kept.push_back({std::uint8_t(bare ? 0x20 : 0), w});
  }
  words = kept;
  return line;
}

// The words split from `line` are `words`: bare ones marked as patterns when
// they hold "*" or "?", quoted ones never.
void checkSplitsInto(const std::string& line, const std::vector<Entry>& words) {
  const std::vector<zova::Word> got = zova::splitCommandLine(line);
  check(got.size() == words.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    check(got[i].text == words[i].name);
    check(got[i].pattern == ((words[i].flags & 0x20) != 0 && wild(got[i].text)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string line = input.substr(0, nul);
  std::vector<Entry> listing;
  if (nul != std::string::npos) {
    for (std::size_t from = nul + 1; from < input.size();) {
      std::size_t end = input.find('\n', from);
      if (end == std::string::npos) end = input.size();
      if (end > from)
        listing.push_back({std::uint8_t(input[from]), input.substr(from + 1, end - from - 1)});
      from = end + 1;
    }
  }

  const std::vector<zova::Word> words = zova::splitCommandLine(line);
  const bool quotes = line.find('"') != std::string::npos;
  for (const zova::Word& word : words) {
    check(!word.pattern || wild(word.text));
    if (!quotes) check(word.pattern == wild(word.text));
    if (!quotes) check(word.text.find_first_of(" \t") == std::string::npos && !word.text.empty());
    const std::string_view dir = zova::directoryPart(word.text);
    check(std::string_view(word.text).substr(0, dir.size()) == dir);
    check(dir.empty() || dir.back() == '/' || dir.back() == '\\' || dir.back() == ':');
    check(word.text.find_first_of("/\\:", dir.size()) == std::string::npos);
  }

  // The words, written back in double quotes, split back into themselves.
  std::vector<Entry> again;
  for (const zova::Word& word : words) again.push_back({0, word.text});
  checkSplitsInto(writeLine(again), again);

  // Words of the listing, written back bare or quoted: the same words.
  std::vector<Entry> written = listing;
  checkSplitsInto(writeLine(written), written);

  // Expansion: every pattern but the program's own name and switches as the
  // ordinary matches in listing order with its directory part, or as typed.
  // "--" patterns are searched for without their first "-"; a name that
  // begins with "-" gets one more.
  std::vector<std::string> asked;
  const zova::ListMatches list = [&](const std::string& pattern) {
    asked.push_back(pattern);
    std::vector<zova::DirEntry> found;
    for (const Entry& entry : listing)
      if (matches(entry, pattern)) found.push_back({entry.name, (entry.flags & 1) != 0});
    return found;
  };
  const std::vector<std::string> args = zova::expandArguments(words, list);
  std::vector<std::string> expected, patterns;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const zova::Word& word = words[i];
    const std::size_t before = expected.size();
    if (i > 0 && word.pattern && !switchLike(word.text)) {
      const std::string searched = word.text.substr(word.text.rfind("--", 0) == 0 ? 1 : 0);
      patterns.push_back(searched);
      for (const Entry& entry : listing)
        if ((entry.flags & 1) != 0 && matches(entry, searched)) {
          const std::string name = dirOf(searched) + entry.name;
          expected.push_back(name.rfind('-', 0) == 0 ? "-" + name : name);
        }
    }
    if (expected.size() == before) expected.push_back(word.text);
  }
  check(args == expected);
  check(asked == patterns);
  return 0;
}
