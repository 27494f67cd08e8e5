/*
 * Writes palettes out, describes files on the console and builds the names of numbered outputs.
 * The colours come from the shared palette, which must be filled before writePaletteOutput or
 * printFile uses it. expandName leaves its result in the shared outName, so each successful call
 * replaces the name before it.
 */
#include "output.h"

#include <cstring>
#include <string_view>

#include "exchange/formats.h"

namespace zova::pal {

using exchange::Format;

namespace {

void printColors(Console& console, std::uint32_t n) {
  console << n << (n == 1 ? " colour" : " colours");
}

void printKcf(Console& console, const KcfHeader& h) {
  console << "KiSS palette, " << std::uint32_t{h.groupCount}
          << (h.groupCount == 1 ? " group of " : " groups of ");
  printColors(console, h.colorCount);
  console << ", " << std::uint32_t{h.bitsPerColor} << " bits";
}

}  // namespace

void printFile(Console& console, const char* verb, const char* name, Format format,
               const KcfHeader& header) {
  console << verb << " " << name << ": ";
  if (format == Format::Kcf) {
    printKcf(console, header);
  } else {
    // What a file read holds, what a file written was given.
    console << exchange::describe(format) << ", ";
    // The verb's first letter picks the count, so a verb for reading must start with 'r' and one
    // for writing must not.
    printColors(console, verb[0] == 'r' ? palette.total : palette.count);
  }
  console.endLine();
}

bool writePaletteOutput(const char* name, Format format, Console& console, unsigned scale) {
  return writeOutput(name, format, console, {}, [&](OutStream& out) {
    exchange::write(format, out, palette, scale);
    return true;
  });
}

bool changed(Console& console, const char* name) {
  console << name << ": changed while it was read.";
  console.endLine();
  return false;
}

// Puts the group number in place of the first '#' after the last separator; a '#' in a folder's
// name stays. \"a#.pal\" with group 12 joins \"a\", \"12\" and \".pal\" and ends at 6 - 1 + 2 = 7.
// A pattern without '#' is copied as it is.
bool expandName(const char* pattern, int group) {
  const std::string_view p(pattern);
  std::size_t slash = p.find_last_of("/\\:");
  slash = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t hash = p.find('#', slash);
  char digits[3] = {};
  if (group >= 10) {
    digits[0] = static_cast<char>('0' + group / 10);
    digits[1] = static_cast<char>('0' + group % 10);
  } else {
    digits[0] = static_cast<char>('0' + group);
  }
  const std::size_t extra = hash == std::string_view::npos ? 0 : std::strlen(digits);
  // Tested before anything is copied, so a name that is too long leaves outName as it was.
  if (p.size() + extra >= MaxNameBytes) return false;
  if (hash == std::string_view::npos) {
    std::memcpy(outName, p.data(), p.size());
    outName[p.size()] = '\0';
    return true;
  }
  std::memcpy(outName, p.data(), hash);
  std::memcpy(outName + hash, digits, extra);
  std::memcpy(outName + hash + extra, p.data() + hash + 1, p.size() - hash - 1);
  outName[p.size() - 1 + extra] = '\0';
  return true;
}

}  // namespace zova::pal
