#pragma once

// The DOS build's arguments, formed from the command tail of its program
// segment prefix: split by the DOS rule, patterns expanded by a directory
// search. Freestanding: no allocation, room given by the caller.

#include <cstddef>
#include <string_view>

namespace zova {

// A directory search for a pattern, in the system's order. It reports
// ordinary files only (normal, read-only, archive).
class PatternLister {
 public:
  // Starts a search for `pattern` (NUL-terminated). The first match's name,
  // without its directory, or nullptr when nothing matches. The name stays
  // valid until the next call.
  virtual const char* first(const char* pattern) = 0;
  // The next match's name, or nullptr after the last.
  virtual const char* next() = 0;

 protected:
  ~PatternLister() = default;
};

// The command tail in the 128 bytes at PSP offset 80h: a length byte, then
// the text. The text runs for the length byte's count, never past the 127
// bytes of the area, and stops at its first CR.
std::string_view dosCommandTail(const unsigned char (&area)[128]);

// Room for the arguments: the texts go to `text`, the pointers to `args`.
struct ArgumentSpace {
  char* text;
  std::size_t textSize;
  const char** args;
  std::size_t maxArgs;
};

// The DOS rule. Blanks (space, tab) separate arguments, and so does a NUL,
// which no argument can hold, wherever it stands. An argument that begins with
// a double quote runs to the next double quote or the end of the tail; any
// other argument runs to the next blank or double quote. These quotes are
// dropped and the next argument begins right after them: "a b"c and a"b are
// two arguments each, "" is one empty argument. A backslash before a double
// quote stands for the quote itself in either kind of argument and opens,
// closes or ends nothing; any other backslash is an ordinary character. So a
// quoted argument cannot end in a backslash.
//
// An unquoted argument that holds "*" or "?" and no backslash-quote is a
// pattern: it is replaced by the names the lister returns, in its order, each
// preceded by the pattern's directory part (up to and including its last "/",
// "\" or ":"). A pattern that matches nothing is passed on as typed.
// Expansion never makes or changes a switch: a pattern that zova takes as a
// switch (one beginning with "/", or with "-" and no second "-") is not
// searched for and stays as typed; one beginning with "--" is searched for
// without its first "-"; and every name that begins with "-" is given with
// one more "-" in front, so that it still names that file.
//
// Room. The typed arguments of a tail of n bytes take at most n + 1 bytes of
// text (NULs included) and (n + 1) / 2 entries, so MaxTailText bytes and
// MaxTailArgs + 1 entries hold any tail from dosCommandTail. If the space
// cannot hold `program` and every typed argument, the result is 0 and the
// space holds nothing usable. Otherwise no typed argument is lost: patterns
// expand only into the room the typed arguments after them leave, and a
// pattern's next name is taken only if room for the pattern itself remains
// beside it; when it is not, the pattern follows the names taken so far as
// typed (where it fails to open and is reported) and its search ends.
inline constexpr std::size_t MaxTailText = 128;
inline constexpr std::size_t MaxTailArgs = 64;

// args[0] = `program`, then the arguments of `tail`, each NUL-terminated in
// space.text. Returns the count, program included.
// `tail` is read on while the lister searches, so it must not lie where the
// lister writes (DOS's default disk transfer area is the command tail's own
// area at PSP 80h).
std::size_t formDosArguments(std::string_view tail, const char* program, PatternLister& lister,
                             const ArgumentSpace& space);

// One argument of a tail as typed, read by nextDosArgument.
struct DosArgument {
  std::size_t size;  // bytes of its text, quotes dropped, no NUL
  bool pattern;      // formDosArguments expands it
};

// Reads the argument at tail[at], after any blanks there, and moves `at` past
// it; false, with `at` at the end, when only blanks remain. The text goes to
// `out` unless that is nullptr; it is never longer than tail.size() - at.
bool nextDosArgument(std::string_view tail, std::size_t& at, char* out, DosArgument& argument);

}  // namespace zova
