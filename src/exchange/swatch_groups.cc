#include "exchange/swatch_groups.h"

namespace zova::exchange {
namespace {

// The colours outside any group, gathered.
Rgb loose[MaxPaletteColors];

}  // namespace

std::uint32_t kissGroups(const Palette& palette, std::uint32_t split, bool keep,
                         KissGroupSink* sink, Console* console, const char* name) {
  const SwatchRuns& runs = palette.swatches;
  const auto endOf = [&](std::uint32_t r) {
    const std::uint32_t end = r + 1 < runs.count ? runs.runs[r + 1].first : palette.count;
    return end < palette.count ? end : palette.count;
  };
  const auto firstOf = [&](std::uint32_t r) {
    return runs.runs[r].first < palette.count ? runs.runs[r].first : palette.count;
  };
  std::uint32_t looseCount = 0, firstLoose = runs.count;
  for (std::uint32_t r = 0; r < runs.count; ++r) {
    if (runs.runs[r].group || firstOf(r) == endOf(r)) continue;
    if (firstLoose == runs.count) firstLoose = r;
    for (std::uint32_t i = firstOf(r); i < endOf(r); ++i) loose[looseCount++] = palette.colors[i];
  }
  std::uint32_t made = 0, kept = 0;
  for (std::uint32_t r = 0; r < runs.count; ++r) {
    const bool group = runs.runs[r].group;
    if (!group && r != firstLoose) continue;
    const Rgb* colors = group ? palette.colors + firstOf(r) : loose;
    const std::uint32_t n = group ? endOf(r) - firstOf(r) : looseCount;
    if (n == 0) continue;
    if (group) ++kept;
    const std::uint32_t piece = split != 0 ? split : MaxColors;
    std::uint32_t count = n;
    if (n > piece && split == 0) {
      if (console != nullptr) {
        *console << name << ": ";
        if (keep) *console << "the first 256 of ";
        if (group) {
          *console << "group \"" << runs.runs[r].name << "\" of ";
        } else {
          *console << "the ";
        }
        *console << n << " colours" << (group ? "" : " outside any group");
        *console << (keep ? " kept." : ", more than 256: give -s16 or -s256 to split it, or -k to keep its first 256.");
        console->endLine();
      }
      if (!keep) return 0;
      count = MaxColors;
    }
    if (console != nullptr && n > piece && split != 0) {
      *console << name << ": " << (group ? "group \"" : "the ") << (group ? runs.runs[r].name : "")
               << (group ? "\"" : "colours outside any group") << " split into "
               << (n + split - 1) / split << " groups";
      if (n % split == 0) {
        *console << " of " << split << " colours.";
      } else {
        *console << ": " << n / split << " of " << split << " colours and 1 of " << n % split << ".";
      }
      console->endLine();
    }
    for (std::uint32_t from = 0; from < count; from += piece, ++made) {
      if (sink != nullptr) sink->add(colors + from, count - from < piece ? count - from : piece);
    }
  }
  if (console != nullptr) {
    *console << name << ": its " << kept << (kept == 1 ? " group" : " groups");
    if (looseCount != 0) *console << " and the colours outside them";
    *console << " made " << made << (made == 1 ? " KiSS group." : " KiSS groups.");
    console->endLine();
  }
  return made;
}

}  // namespace zova::exchange
