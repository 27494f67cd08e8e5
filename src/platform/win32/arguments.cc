#include "arguments.h"

#include <windows.h>

#include "win32_command_line.h"

// The C runtime's own wildcard expansion stays off: patterns follow zova's
// rules, applied to the raw command line.
extern "C" int _dowildcard;
int _dowildcard = 0;

namespace zova {
namespace {

std::vector<DirEntry> findMatches(const std::string& pattern) {
  std::vector<DirEntry> entries;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  constexpr DWORD NotOrdinary =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  do {
    entries.push_back({found.cFileName, (found.dwFileAttributes & NotOrdinary) == 0});
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return entries;
}

}  // namespace

std::vector<std::string> win32Arguments() {
  return expandArguments(splitCommandLine(GetCommandLineA()), findMatches);
}

std::vector<std::string> win32TypedArguments() {
  std::vector<std::string> typed;
  for (Word& w : splitCommandLine(GetCommandLineA())) typed.push_back(std::move(w.text));
  return typed;
}

std::vector<std::string> win32Arguments(std::size_t keep) {
  std::vector<Word> words = splitCommandLine(GetCommandLineA());
  if (keep != 0 && keep < words.size()) words[keep].pattern = false;
  return expandArguments(words, findMatches);
}

}  // namespace zova
