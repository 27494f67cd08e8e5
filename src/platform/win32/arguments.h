#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zova {

// The program's arguments formed from its raw command line, with file-name
// patterns expanded through FindFirstFileA/FindNextFileA.
std::vector<std::string> win32Arguments();

// The typed arguments of the raw command line, the program's name first.
std::vector<std::string> win32TypedArguments();

// As win32Arguments, but typed argument `keep` (1 for the first after the
// program's name; 0 for none) stays as typed, pattern or not.
std::vector<std::string> win32Arguments(std::size_t keep);

}  // namespace zova
