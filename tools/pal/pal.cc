/*
 * Turns one command line into one conversion. Options and file names are gathered first, the last
 * name becomes the output, and the output's format decides which options are allowed. Conflicting
 * arguments are refused before toKcf, fromKcf or convert is called. A KiSS target may take several
 * inputs; any other takes one, whose own format picks between fromKcf and convert.
 */
#include "pal.h"

#include <string_view>

#include "conversion.h"
#include "exchange/format.h"
#include "exchange/notes.h"
#include "exchange/problem.h"
#include "files.h"
#include "options.h"
#include "state.h"

namespace zova::pal {
namespace {

using exchange::Format;

int runOnce(std::span<const char* const> args, Console& console) {
  static Options o;
  // The static keeps the previous call's values, so without this reset old file names would still
  // be counted.
  o = Options();
  bool options = true;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const char* arg = args[i];
    if (options && same(arg, "--")) {
      // Only the first "--" ends the options; a second one is a file name, as is a lone "-".
      options = false;
    } else if (options && arg[0] == '-' && arg[1] != '\0') {
      if (!readOption(arg, o)) return misuse(console, "not an option.", arg);
    } else if (o.fileCount == MaxFiles) {
      return misuse(console, "too many files.");
    } else {
      o.files[o.fileCount++] = arg;
    }
  }
  if (o.fileCount < 2) {
    printUsage(console);
    return ExitUsage;
  }
  const char* out = o.files[o.fileCount - 1];
  const Format format = o.format != Format::Unknown ? o.format : exchange::formatByName(out);
  if (format == Format::Unknown) {
    return misuse(console,
                  "unknown palette format: name it .kcf, .pal, .gpl, .act, .aco, "
                  ".txt, .hex, .png, .gif or .ase, or give -fFORMAT.",
                  out);
  }
  if (isPattern(out)) return misuse(console, "a pattern cannot name the output.", out);
  if (!exchange::ImageFormatsBuilt &&
      (format == Format::Png || format == Format::Gif || format == Format::Ase)) {
    exchange::Report report;
    report.problem = exchange::Problem::NoImageRoom;
    exchange::printReport(console, out, report);
    return ExitFailed;
  }
  if (o.splits) return misuse(console, "-s16 and -s256: give one.");
  if (o.split != 0 && o.keep) return misuse(console, "-s splits a palette and -k cuts it: give one.");
  // Stops before the last entry, which is the output itself and would always match.
  for (std::size_t i = 0; i + 1 < o.fileCount; ++i) {
    if (sameFile(o.files[i], out)) return misuse(console, "is also an input.", out);
  }
  if (format == Format::Kcf) {
    // With -g1, "a.kcf out.kcf" passes but "a.kcf b.kcf out.kcf" is refused.
    if (o.group >= 0 && o.fileCount != 2)
      return misuse(console, "-g picks a group to convert from a KiSS palette file.");
    return toKcf(o, out, console);
  }
  if (o.bits != 0) return misuse(console, "-b sets the depth of a KiSS palette file written.");
  if (o.split != 0) return misuse(console, "-s splits a palette into groups of a KiSS palette file.");
  if constexpr (exchange::ImageFormatsBuilt) {
    if (o.scale != 1 && format != Format::Png && format != Format::Gif)
      return misuse(console, "-x enlarges a .png or .gif written.");
  }
  if (o.fileCount != 2) return misuse(console, "one file at a time converts to this format.", out);
  const char* in = o.files[0];
  const Format inFormat = inputFormat(in, console);
  if (inFormat == Format::Unknown) return ExitFailed;
  if (inFormat == Format::Kcf) return fromKcf(o, in, out, format, console);
  // Can only be asked here: -g is valid for a KiSS input, and the input's format was not known
  // earlier.
  if (o.group >= 0) return misuse(console, "-g picks a group to convert from a KiSS palette file.");
  return convert(o, in, inFormat, out, format, console);
}

}  // namespace

int run(std::span<const char* const> args, Console& console) {
  // runOnce returns from many places; holding its status lets one flush cover them all.
  const int status = runOnce(args, console);
  console.flush();
  return status;
}

}  // namespace zova::pal
