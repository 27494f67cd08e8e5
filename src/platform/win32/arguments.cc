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

}  // namespace zova
