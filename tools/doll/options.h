#pragma once

// zova-doll's command line:
//   zova-doll [--set N] [--group G] [--replace NAME.KCF=FILE.kcf]...
//             [--events FILE] [--after MS] DOLL.cnf OUT.png
// where DOLL.cnf may also be ARCHIVE.lzh or ARCHIVE.lzh#NAME.cnf.

#include <cstdint>
#include <string>
#include <vector>

namespace zova::dolltool {

struct Options {
  bool valid = false;
  int set = -1;                                                   // -1: every set
  int group = -1;                                                 // -1: each set's own
  std::vector<std::pair<std::string, std::string>> replacements;  // palette file, its stand-in
  std::string cnf;                                                // the doll's argument as given
  std::string archive;  // or empty: the LZH archive that holds the doll
  std::string member;   // the configuration named inside it; empty: its first
  std::string output;
  std::string events;          // or empty: the file of events played first
  std::int64_t after = -1;     // -1: as the doll stands after its events
  std::string fault;           // where not valid for a value: why, for the user
};

// The longest doll time asked for: a day.
inline constexpr std::int64_t MaxAfter = 86400000;

// Reads the arguments after the program's name. Not valid for an unknown
// switch, a set outside 0-9, a group outside 0-255, an --after outside
// 0-MaxAfter (these three with a `fault` that says so), a replacement without "=" or with an empty
// side, more than 32 replacements, other than two names, or an output name
// that does not end in ".png" (any case) after at least one character of
// its own (".png" and "dir/.png" are refused). A doll argument that ends in
// ".lzh" or ".lha" (any case) names an archive; one with a "#" after such a
// name names the archive before the last "#" and the configuration after it.
Options readOptions(const std::vector<std::string>& args);

inline constexpr char Usage[] =
    "usage : zova-doll [--set N] [--group G] [--replace NAME.KCF=FILE.kcf]... "
    "[--events FILE] [--after MS] DOLL.cnf|ARCHIVE.lzh[#NAME.cnf] OUT.png";

}  // namespace zova::dolltool
