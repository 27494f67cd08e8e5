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

// args[0] = `program`, then the arguments of `tail`, each NUL-terminated in
// space.text. Returns the count, program included.
std::size_t formDosArguments(std::string_view tail, const char* program, PatternLister& lister,
                             const ArgumentSpace& space);

}  // namespace zova
