#include "dos_command_line.h"

namespace zova {
namespace {

using Traits = std::char_traits<char>;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Places the names `lister` finds for the pattern at `pattern` (its typed
// text, NUL-terminated, at the top of the text room) from space.text[used]
// on, keeping `keepText` bytes and `keepArgs` entries for the typed arguments
// that follow it. The pattern stays in place, untouched, for the whole search.
void expand(const char* pattern, std::size_t size, PatternLister& lister,
            const ArgumentSpace& space, std::size_t& used, std::size_t& count, std::size_t keepText,
            std::size_t keepArgs) {
  // "--" names a file that begins with "-": the search is for that name.
  const char* search = pattern[0] == '-' ? pattern + 1 : pattern;
  const std::string_view searched(search, size - static_cast<std::size_t>(search - pattern));
  const std::size_t last = searched.find_last_of("/\\:");
  const std::size_t dir = last == std::string_view::npos ? 0 : last + 1;
  // Room for the names, beside the pattern as typed.
  const std::size_t textRoom = space.textSize - used - keepText - (size + 1);
  const std::size_t argsRoom = space.maxArgs - count - keepArgs - 1;
  std::size_t names = 0;
  std::size_t taken = 0;
  bool whole = true;
  for (const char* name = lister.first(search); name != nullptr; name = lister.next()) {
    const std::size_t length = Traits::length(name);
    // A name that begins with "-" would read as a switch: one more "-"
    // makes it name the file again.
    const std::size_t dash = (dir > 0 ? search[0] : name[0]) == '-' ? 1 : 0;
    const std::size_t extra = dash + dir + 1;
    if (taken == argsRoom || textRoom - names < extra || textRoom - names - extra < length) {
      whole = false;
      break;
    }
    char* to = space.text + used + names;
    if (dash != 0) to[0] = '-';
    Traits::copy(to + dash, search, dir);
    Traits::copy(to + dash + dir, name, length);
    to[dash + dir + length] = '\0';
    space.args[count + taken++] = to;
    names += extra + length;
  }
  used += names;
  count += taken;
  if (!whole || taken == 0) {
    char* to = space.text + used;
    Traits::move(to, pattern, size + 1);
    space.args[count++] = to;
    used += size + 1;
  }
}

}  // namespace

std::string_view dosCommandTail(const unsigned char (&area)[128]) {
  const std::string_view text(reinterpret_cast<const char*>(area + 1),
                              area[0] < 127 ? area[0] : 127);
  const std::size_t cr = text.find('\r');
  return cr == std::string_view::npos ? text : std::string_view(text.data(), cr);
}

bool nextDosArgument(std::string_view tail, std::size_t& at, char* out, DosArgument& argument) {
  std::size_t i = at;
  while (i < tail.size() && (isBlank(tail[i]) || tail[i] == '\0')) ++i;
  if (i >= tail.size()) {
    at = tail.size();
    return false;
  }
  const bool quoted = tail[i] == '"';
  if (quoted) ++i;
  std::size_t size = 0;
  bool wild = false;
  bool escaped = false;
  // Zova's own switch test: "/", or "-" without a second "-".
  char first = '\0';
  bool asSwitch = false;
  while (i < tail.size()) {
    char c = tail[i];
    if (c == '\0' || (!quoted && isBlank(c))) break;
    if (c == '"') {
      ++i;
      break;
    }
    if (c == '\\' && i + 1 < tail.size() && tail[i + 1] == '"') {
      c = '"';
      escaped = true;
      ++i;
    } else if (c == '*' || c == '?') {
      wild = true;
    }
    ++i;
    if (size == 0) {
      first = c;
      asSwitch = c == '/' || c == '-';
    } else if (size == 1 && first == '-' && c == '-') {
      asSwitch = false;
    }
    if (out != nullptr) out[size] = c;
    ++size;
  }
  at = i;
  argument = {size, !quoted && wild && !escaped && !asSwitch};
  return true;
}

std::size_t formDosArguments(std::string_view tail, const char* program, PatternLister& lister,
                             const ArgumentSpace& space) {
  // What the typed arguments take: while they are placed, what the ones not
  // yet placed take. Patterns expand only beyond it.
  std::size_t keepText = 0;
  std::size_t keepArgs = 0;
  DosArgument argument;
  for (std::size_t at = 0; nextDosArgument(tail, at, nullptr, argument);) {
    keepText += argument.size + 1;
    ++keepArgs;
  }
  if (space.maxArgs == 0 || keepArgs > space.maxArgs - 1 || keepText > space.textSize) return 0;

  space.args[0] = program;
  std::size_t count = 1;
  std::size_t used = 0;
  for (std::size_t at = 0;;) {
    char* here = space.text + used;
    if (!nextDosArgument(tail, at, here, argument)) return count;
    here[argument.size] = '\0';
    keepText -= argument.size + 1;
    --keepArgs;
    if (argument.pattern) {
      char* pattern = space.text + space.textSize - (argument.size + 1);
      Traits::move(pattern, here, argument.size + 1);
      expand(pattern, argument.size, lister, space, used, count, keepText, keepArgs);
    } else {
      space.args[count++] = here;
      used += argument.size + 1;
    }
  }
}

}  // namespace zova
