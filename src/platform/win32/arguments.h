#pragma once

#include <string>
#include <vector>

namespace zova {

// The program's arguments formed from its raw command line, with file-name
// patterns expanded through FindFirstFileA/FindNextFileA.
std::vector<std::string> win32Arguments();

}  // namespace zova
