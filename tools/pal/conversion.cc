#include "conversion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "exchange/formats.h"
#include "exchange/notes.h"
#include "exchange/swatch_groups.h"
#include "files.h"
#include "kcf_scan.h"
#include "output.h"
#include "pal.h"
#include "palette/record.h"
#include "palette/writer.h"
#include "replace_guard.h"
#include "state.h"
#include "target.h"

namespace zova::pal {
namespace {

using exchange::Format;

// Says how many of the palette's texts were cut to fit, if any.
void printCuts(Console& console, const char* name, const exchange::Palette& p) {
  if (p.cut == 0) return;
  const std::uint32_t names = exchange::cutNameCount(p);
  console << name << ": ";
  if (names != p.cut) console << (names != 0 ? "the title and " : "the title");
  if (names != 0) console << names << (names == 1 ? " colour name" : " colour names");
  console << " cut to " << std::uint32_t{exchange::NameSize - 1} << " bytes.";
  console.endLine();
}

// An editor's palette read wide says what becomes of more than 256 colours
// (or, with -s, of any count): true when it can go on, else false, reported.
// `toKcf` when it goes to a KiSS palette file, where -s splits it.
bool fits(Console& console, const char* name, const Options& o, Format to) {
  const std::uint32_t most = std::min(exchange::MaxPaletteColors, exchange::maxColors(to));
  if (!exchange::sayFit(console, name, palette.total, o.split, o.keep, to == Format::Kcf, most)) {
    printUsage(console);
    return false;
  }
  if (o.keep && palette.count > std::uint32_t{MaxColors}) palette.count = MaxColors;
  return true;
}

// Whether the palette just read has .ase groups that `to` keeps: then the
// note that they were read as one palette is not said.
bool keepsGroups(Format to) {
  if constexpr (exchange::ImageFormatsBuilt) {
    if (exchange::swatchRunCount(palette.swatches) != 0 && (to == Format::Kcf || to == Format::Ase)) {
      palette.notes = static_cast<std::uint8_t>(palette.notes & ~exchange::NoteGroups);
      return true;
    }
  }
  return false;
}

// True when an input has colour names or a title.
bool isNamed(const exchange::Palette& p) {
  if (p.title[0] != '\0') return true;
  for (std::uint32_t c = 0; c < p.count; ++c) {
    if (p.names[c][0] != '\0') return true;
  }
  return false;
}

// The groups an editor's palette of `total` colours gives.
std::uint32_t groupsOf(const Options& o, std::uint32_t total) {
  return o.split == 0 ? 1 : (total + o.split - 1) / o.split;
}

// The colours of group `group` of an editor's palette, read wide.
exchange::Window windowOf(const Options& o, unsigned group) {
  return {std::uint32_t{group} * o.split, true};
}

// The colours of the palette just read through windowOf that its group
// holds: with -k or no split, the first 256.
unsigned groupColors(const Options& o, const exchange::Palette& p) {
  return std::min<std::uint32_t>(o.split == 0 ? MaxColors : o.split, p.count);
}

// Every input is read once for the counts and checked (and its groups held,
// where they can be); where they are not held, the inputs are read again, a
// group at a time, while the output is written. The groups go out in input
// order, each padded with black to the largest group's colours.
}  // namespace

int toKcf(const Options& o, const char* out, Console& console) {
  if (refusesOutput(console, out, Format::Kcf)) return ExitUsage;
  const Holding old = holdingOf(out, Format::Kcf, palette);
  static Format formats[MaxFiles];
  // What a second read must find again: a KiSS palette file's shapeOf, an
  // editor's palette's colours.
  static std::uint32_t shapes[MaxFiles];
  KcfHeader merged;
  std::uint8_t bits = 0;  // the deepest input's
  bool named = false;     // an input has colour names or a title
  std::memcpy(merged.magic.data(), Magic, sizeof Magic);
  merged.mark = PaletteMark;
  const std::size_t inputs = o.fileCount - 1;
  for (std::size_t i = 0; i < inputs; ++i) {
    const char* name = o.files[i];
    const Format format = inputFormat(name, console);
    formats[i] = format;
    if (format == Format::Unknown) return ExitFailed;
    if (o.group >= 0 && format != Format::Kcf) {
      return misuse(console, "-g picks a group to convert from a KiSS palette file.");
    }
    if (format == Format::Kcf) {
      KcfHeader h;
      std::uint32_t unread = 0;
      if (!scanKcf(name, merged.groupCount, h, &console, true, &unread)) return ExitFailed;
      shapes[i] = shapeOf(h);
      bits = std::max(bits, h.bitsPerColor);
      console << "read " << name << ": KiSS palette, " << std::uint32_t{h.groupCount}
              << (h.groupCount == 1 ? " group" : " groups");
      console.endLine();
      printUnread(console, name, unread);
      if (h.groupCount == 0 || h.colorCount == 0) {
        console << name << ": no colours to convert.";
        console.endLine();
        return ExitFailed;
      }
      if (o.group >= h.groupCount) {
        console << name << ": no group " << std::int32_t{o.group} << ".";
        console.endLine();
        return ExitFailed;
      }
      if (o.group > 0 && target::HoldsGroups) held[0] = held[o.group];
      const std::uint16_t groups = o.group >= 0 ? 1 : h.groupCount;
      merged.groupCount = static_cast<std::uint16_t>(merged.groupCount + groups);
      merged.colorCount = std::max(merged.colorCount, h.colorCount);
      // The reserved fields are merged as zova merges them.
      merged.reserved1 |= h.reserved1;
      merged.reserved2 |= h.reserved2;
      merged.reserved3 |= h.reserved3;
      for (std::size_t r = 0; r < merged.reserved4.size(); ++r)
        merged.reserved4[r] |= h.reserved4[r];
      continue;
    }
    if (!readExchange(name, format, palette, &console, fileBuffer, sizeof fileBuffer)) return ExitFailed;
    printFile(console, "read", name, format);
    const bool swatchGroups = keepsGroups(Format::Kcf);
    if constexpr (exchange::ImageFormatsBuilt) exchange::printNotes(console, name, palette);
    bits = 24;
    if constexpr (exchange::ImageFormatsBuilt) {
      if (swatchGroups) {
        // Each .ase group its own KiSS group, held as they are made.
        const std::uint32_t groups = exchange::kissGroups(palette, o.split, o.keep, nullptr, &console, name);
        if (groups == 0) {
          printUsage(console);
          return ExitUsage;
        }
        if (merged.groupCount + groups > std::uint32_t{MaxGroups}) {
          console << name << ": more than 32 groups in all.";
          console.endLine();
          return ExitFailed;
        }
        exchange::printNotices(console, name, palette, Format::Kcf);
        named = named || isNamed(palette);
        struct Hold final : exchange::KissGroupSink {
          void add(const Rgb* colors, std::uint32_t count) override {
            held[at].fill(Rgb{});
            std::copy(colors, colors + count, held[at++].begin());
            most = std::max(most, count);
          }
          unsigned at = 0;
          std::uint32_t most = 0;
        } hold;
        hold.at = merged.groupCount;
        exchange::kissGroups(palette, o.split, o.keep, &hold, nullptr, name);
        shapes[i] = palette.total;
        merged.groupCount = static_cast<std::uint16_t>(merged.groupCount + groups);
        merged.colorCount = std::max<std::uint16_t>(merged.colorCount, static_cast<std::uint16_t>(hold.most));
        continue;
      }
    }
    const std::uint32_t total = palette.total;
    const std::uint32_t groups = groupsOf(o, total);
    // Past 32 groups the refusal alone, no split said first.
    if (o.split != 0 && merged.groupCount + groups > std::uint32_t{MaxGroups}) {
      console << name << ": more than 32 groups in all.";
      console.endLine();
      return ExitFailed;
    }
    if (!fits(console, name, o, Format::Kcf)) return ExitUsage;
    exchange::printNotices(console, name, palette, Format::Kcf);
    named = named || isNamed(palette);
    if (merged.groupCount + groups > std::uint32_t{MaxGroups}) {
      console << name << ": more than 32 groups in all.";
      console.endLine();
      return ExitFailed;
    }
    // Every colour is held where groups are: each group is its piece.
    for (std::uint32_t g = 0; target::HoldsGroups && g < groups; ++g) {
      const std::uint32_t from = g * o.split;
      const std::uint32_t n = std::min<std::uint32_t>(o.split == 0 ? MaxColors : o.split,
                                                      palette.count - from);
      held[merged.groupCount + g].fill(Rgb{});
      std::copy(palette.colors + from, palette.colors + from + n,
                held[merged.groupCount + g].begin());
    }
    shapes[i] = total;
    merged.groupCount = static_cast<std::uint16_t>(merged.groupCount + groups);
    merged.colorCount = std::max<std::uint16_t>(
        merged.colorCount, static_cast<std::uint16_t>(std::min<std::uint32_t>(
                               total, o.split != 0 ? o.split : MaxColors)));
  }
  // The deepest input's depth, as zova merges: an editor's palette is 24 bits.
  merged.bitsPerColor = o.bits != 0 ? o.bits : bits;
  if (!o.replace && loses(console, out, old, palette, merged)) return ExitUsage;
  if (named) {
    console << out << ": colour names and titles are not kept in a KiSS palette file.";
    console.endLine();
  }
  bits = merged.bitsPerColor;
  const bool written = writeOutput(out, Format::Kcf, console, merged, [&](OutStream& kcf) {
    writeHeader(kcf, merged);
    // Writes `count` colours of palette.colors, then black to a full group.
    const auto writeGroup = [&](unsigned count) {
      for (unsigned c = 0; c < merged.colorCount; ++c)
        writeRecord(kcf, c < count ? palette.colors[c] : Rgb{}, bits);
    };
    if (target::HoldsGroups) {
      for (unsigned g = 0; g < merged.groupCount; ++g) {
        for (unsigned c = 0; c < merged.colorCount; ++c) writeRecord(kcf, held[g][c], bits);
      }
      return true;
    }
    for (std::size_t i = 0; i < inputs && kcf.good(); ++i) {
      const char* name = o.files[i];
      bool same = true;
      if (formats[i] == Format::Kcf) {
        KcfHeader h;
        const bool read = onKcf(name, 0, h, &console, inputBuffer, [&](InStream& in) {
          same = shapeOf(h) == shapes[i];
          for (unsigned g = 0; same && g < h.groupCount && kcf.good(); ++g) {
            readKcfGroup(in, h, palette.colors);
            if (o.group < 0 || g == static_cast<unsigned>(o.group)) writeGroup(h.colorCount);
          }
        });
        if (!read) return false;
      } else {
        const unsigned groups = groupsOf(o, shapes[i]);
        for (unsigned g = 0; same && g < groups && kcf.good(); ++g) {
          if (!readExchange(name, formats[i], palette, &console, inputBuffer, sizeof inputBuffer, windowOf(o, g))) {
            return false;
          }
          same = palette.total == shapes[i];
          if (same) writeGroup(groupColors(o, palette));
        }
      }
      if (!same) return changed(console, name);
    }
    return true;
  });
  return written ? ExitOk : ExitFailed;
}

int fromKcf(const Options& o, const char* in, const char* out, Format format, Console& console) {
  KcfHeader h;
  std::uint32_t unread = 0;
  if (!scanKcf(in, 0, h, &console, true, &unread)) return ExitFailed;
  printFile(console, "read", in, Format::Kcf, h);
  printUnread(console, in, unread);
  if (h.groupCount == 0 || h.colorCount == 0) {
    console << in << ": no colours to convert.";
    console.endLine();
    return ExitFailed;
  }
  const bool each = o.group < 0 && std::string_view(out).find('#') != std::string_view::npos;
  if (o.group < 0 && !each && h.groupCount > 1) {
    return misuse(console, "more than one group: give -gN for one, or a # in OUT for each.", in);
  }
  if (o.group >= h.groupCount) {
    console << in << ": no group " << std::int32_t{o.group} << ".";
    console.endLine();
    return ExitFailed;
  }
  const int first = o.group >= 0 ? o.group : 0;
  const int last = each ? h.groupCount - 1 : first;
  // Every output is looked at before the first is written.
  for (int g = first; g <= last; ++g) {
    if (!expandName(out, g)) return misuse(console, "name too long.", out);
    if (isPattern(outName)) return misuse(console, "a pattern cannot name the output.", outName);
    if (sameFile(outName, in)) return misuse(console, "is also the input.", outName);
    if (refusesOutput(console, outName, format)) return ExitUsage;
    if (!o.replace) {
      const Holding old = holdingOf(outName, format, palette);
      // The new file: the group's colours, no names, titled by its name.
      exchange::clear(palette);
      palette.count = h.colorCount;
      exchange::setTitleFromName(palette, outName);
      if (loses(console, outName, old, palette)) return ExitUsage;
    }
  }
  for (int g = first; g <= last; ++g) {
    expandName(out, g);
    exchange::clear(palette);
    if (target::HoldsGroups) {
      std::copy(held[g].begin(), held[g].begin() + h.colorCount, palette.colors);
    } else {
      KcfHeader again;
      const bool read = onKcf(in, 0, again, &console, fileBuffer, [&](InStream& kcf) {
        if (again != h) return;
        const std::size_t before = std::size_t{h.colorCount} * recordSize(h.bitsPerColor) * g;
        if (kcf.skip(before) != before) raise(ErrorRead);
        readKcfGroup(kcf, h, palette.colors);
      });
      if (!read) return ExitFailed;
      if (again != h) {
        changed(console, in);
        return ExitFailed;
      }
    }
    palette.count = h.colorCount;
    palette.columns = 16;
    exchange::setTitleFromName(palette, outName);
    if (!writePaletteOutput(outName, format, console, o.scale)) return ExitFailed;
  }
  return ExitOk;
}

int convert(const Options& o, const char* in, Format inFormat, const char* out, Format format,
            Console& console) {
  if (refusesOutput(console, out, format)) return ExitUsage;
  const Holding old = holdingOf(out, format, palette);
  if (!readExchange(in, inFormat, palette, &console, fileBuffer, sizeof fileBuffer)) return ExitFailed;
  printFile(console, "read", in, inFormat);
  keepsGroups(format);
  if constexpr (exchange::ImageFormatsBuilt) exchange::printNotes(console, in, palette);
  if (!fits(console, in, o, format)) return ExitUsage;
  printCuts(console, in, palette);
  exchange::printNotices(console, in, palette, format);
  // The input's own title and columns where it has them.
  if (palette.title[0] == '\0') exchange::setTitleFromName(palette, out);
  if (!palette.columnsGiven) palette.columns = 16;
  if (!o.replace && loses(console, out, old, palette)) return ExitUsage;
  return writePaletteOutput(out, format, console, o.scale) ? ExitOk : ExitFailed;
}

}  // namespace zova::pal
