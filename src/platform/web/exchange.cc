#include <algorithm>
#include <cstdint>

#include "exchange/formats.h"
#include "exchange/kcf.h"
#include "exchange/notes.h"
#include "exchange/swatch_groups.h"
#include "imports.h"
#include "messages/error.h"
#include "palette/reader.h"
#include "palette/writer.h"
#include "platform.h"
#include "target.h"

// The module's palette exchange: what zova-pal does for one file, with the
// same readers and writers, so that the bytes are the companion's. Reports
// go to the console in zova-pal's words.

namespace {

using zova::exchange::Format;

constinit zova::PaletteStore store;
constinit zova::exchange::Palette palette;
unsigned char buffer[zova::target::FileBufferSize];
// False when the KiSS palette file written lays out the colours otherwise
// than the palette read (an .ase's groups), so that its names do not follow.
bool namesFollow = true;

void say(zova::Console& console, const char* name, const char* what) {
  console << name << ": " << what;
  console.endLine();
}

// Writes the store (Kcf) or the palette to `name`; false, reported, when
// that fails.
bool writeFile(const char* name, Format format, zova::Console& console) {
  const zova::platform::File file = zova::platform::createOutput(name);
  if (file == zova::platform::NoFile) {
    say(console, name, "cannot be opened for writing.");
    return false;
  }
  zova::FileDevice device(file);
  zova::OutStream out(device, buffer, sizeof buffer);
  if (format == Format::Kcf) {
    zova::writePalette(out, store);
  } else {
    zova::exchange::write(format, out, palette);
  }
  std::int32_t error = 0;
  if (!out.flush()) {
    zova::platform::abandonOutput(file);
  } else if (zova::platform::commitOutput(file, name, error)) {
    return true;
  }
  say(console, name, "cannot be written.");
  return false;
}

// Reads the palette file `name` in the format its signature or name tells
// into `palette`, the colours `window` keeps (a KiSS palette file only
// told, not read); false, with the report on the console and a total of 0,
// when it cannot be.
bool readAny(const char* name, zova::Console& console, Format& format,
             const zova::exchange::Window& window) {
  const zova::platform::File file = zova::platform::openRead(name);
  if (file == zova::platform::NoFile) {
    say(console, name, "cannot be opened.");
    return false;
  }
  zova::FileDevice device(file);
  zova::InStream in(device, buffer, sizeof buffer);
  zova::exchange::Report report;
  zova::XERR error;
  const bool read = zova::recover(
      [&] {
        format = zova::exchange::detect(in, name, report);
        if (format != Format::Kcf) zova::exchange::read(format, in, palette, report, window);
      },
      error);
  zova::platform::close(file);
  if (read) return true;
  zova::exchange::printReport(console, name, report);
  // A file refused says nothing of its colours.
  palette.total = 0;
  return false;
}

// The colours a group of `fit` holds: 16 or 256, or 0 for a fit that splits
// nothing.
std::uint32_t splitOf(std::int32_t fit) {
  return fit == 16 || fit == 256 ? static_cast<std::uint32_t>(fit) : 0;
}

// What zova-pal's -s16 / -s256 (`fit` 16 or 256) or -k (`fit` 1) makes of a
// palette of palette.total colours, said as zova-pal says it: true when it
// can go on. `toKcf` when it goes to a KiSS palette file, where -s splits it.
bool fits(zova::Console& console, const char* name, std::int32_t fit, Format to) {
  const bool toKcf = to == Format::Kcf;
  const std::uint32_t split = splitOf(fit);
  // Past 32 groups the refusal alone, no split said first.
  if (toKcf && split != 0 && (palette.total + split - 1) / split > std::uint32_t{zova::MaxGroups}) {
    say(console, name, "more than 32 groups in all.");
    return false;
  }
  const std::uint32_t most =
      std::min(zova::exchange::MaxPaletteColors, zova::exchange::maxColors(to));
  if (!zova::exchange::sayFit(console, name, palette.total, split, fit == 1, toKcf, most)) {
    return false;
  }
  if (fit == 1 && palette.count > std::uint32_t{zova::MaxColors}) palette.count = zova::MaxColors;
  return true;
}

}  // namespace

// Reads the palette file `name` in the format its signature or name tells
// and writes it to `out`: in `to` (zova::exchange::Format) where that is an
// editor's format, names and title kept (an untitled one titled after
// `out`); otherwise as a KiSS palette file at `bits` bits. A palette of more
// than 256 colours needs `fit`: 16 or 256 splits it into groups of that many
// (for a KiSS palette file; any palette is split then), 1 keeps its first
// 256; 0 refuses it. What `fit` made of it is said on the console as
// zova-pal says it. Returns its format, or 0 with the report on the
// console; a KiSS palette file is not converted (its format is returned,
// nothing written).
ZOVA_EXPORT("zova_import_palette")
std::int32_t zovaImportPalette(const char* name, const char* out, std::int32_t bits,
                               std::int32_t to, std::int32_t fit) {
  zova::FileConsole console(zova::platform::console());
  Format format = Format::Unknown;
  namesFollow = true;
  if (!readAny(name, console.console(), format, {0, true})) return 0;
  if (format == Format::Kcf) return static_cast<std::int32_t>(format);
  Format target = Format::Kcf;
  if (to > static_cast<std::int32_t>(Format::Kcf) && to <= static_cast<std::int32_t>(Format::Ase))
    target = static_cast<Format>(to);
  // An .ase's groups, kept where the target holds groups, as zova-pal keeps them.
  const bool swatchGroups = palette.swatches.count != 0 && (target == Format::Kcf || target == Format::Ase);
  if (swatchGroups) palette.notes = static_cast<std::uint8_t>(palette.notes & ~zova::exchange::NoteGroups);
  zova::exchange::printNotes(console.console(), name, palette);
  if (target != Format::Kcf) {
    if (!fits(console.console(), name, fit, target)) return 0;
    // The input's own title and columns where it has them, as zova-pal keeps them.
    if (palette.title[0] == '\0') zova::exchange::setTitleFromName(palette, out);
    if (!palette.columnsGiven) palette.columns = 16;
  } else if (swatchGroups) {
    const std::uint32_t split = splitOf(fit);
    const std::uint32_t groups = zova::exchange::kissGroups(palette, split, fit == 1, nullptr, &console.console(), name);
    if (groups == 0) return 0;
    if (groups > std::uint32_t{zova::MaxGroups}) {
      say(console.console(), name, "more than 32 groups in all.");
      return 0;
    }
    zova::clearStore(store);
    struct Add final : zova::exchange::KissGroupSink {
      void add(const zova::Rgb* colors, std::uint32_t count) override {
        zova::exchange::addGroup(store, colors, count);
      }
    } add;
    zova::exchange::kissGroups(palette, split, fit == 1, &add, nullptr, name);
    namesFollow = false;
    store.header.bitsPerColor = static_cast<std::uint8_t>(bits == 12 ? 12 : 24);
  } else {
    if (!fits(console.console(), name, fit, Format::Kcf)) return 0;
    zova::clearStore(store);
    const std::uint32_t split = splitOf(fit);
    const std::uint32_t total = palette.total;
    const std::uint32_t groups = split != 0 ? (total + split - 1) / split : 1;
    // Every colour is held: each group is its piece of them.
    for (std::uint32_t g = 0; g < groups; ++g) {
      const std::uint32_t from = g * split;
      const std::uint32_t size = split != 0 ? split : std::uint32_t{zova::MaxColors};
      zova::exchange::addGroup(store, palette.colors + from, std::min(size, palette.count - from));
    }
    store.header.bitsPerColor = static_cast<std::uint8_t>(bits == 12 ? 12 : 24);
  }
  zova::exchange::printNotices(console.console(), name, palette, target);
  if (!writeFile(out, target, console.console())) return 0;
  return static_cast<std::int32_t>(format);
}

// Reads the KiSS palette file `name` as zova reads it and writes its group
// `group` to `out` in `format`, titled after `out`; as Kcf, the whole file
// as zova's writer writes it, `group` unused. Returns 0, or 1 with the
// report on the console.
ZOVA_EXPORT("zova_export_palette")
std::int32_t zovaExportPalette(const char* name, const char* out, std::int32_t format,
                               std::int32_t group) {
  zova::FileConsole console(zova::platform::console());
  if (format < static_cast<std::int32_t>(Format::Kcf) ||
      format > static_cast<std::int32_t>(Format::Ase)) {
    say(console.console(), out, "not a format to convert to.");
    return 1;
  }
  struct Discard final : zova::Sink {
    bool write(const unsigned char*, std::size_t, std::int32_t&) override { return true; }
  } discard;
  unsigned char quietBuffer[16];
  zova::OutStream quietOut(discard, quietBuffer, sizeof quietBuffer);
  zova::Console quiet(quietOut);
  zova::clearStore(store);
  zova::XERR error;
  if (!zova::readPaletteFile(name, store, quiet, buffer, sizeof buffer, error)) {
    say(console.console(), name, "not a KiSS palette file zova reads.");
    return 1;
  }
  if (format == static_cast<std::int32_t>(Format::Kcf)) {
    return writeFile(out, Format::Kcf, console.console()) ? 0 : 1;
  }
  if (group < 0 || group >= store.header.groupCount || store.header.colorCount == 0) {
    say(console.console(), name, "has no such group.");
    return 1;
  }
  zova::exchange::fromStore(store, group, "", palette);
  zova::exchange::setTitleFromName(palette, out);
  return writeFile(out, static_cast<Format>(format), console.console()) ? 0 : 1;
}

// The palette last read by zova_import_palette: the colours its file holds,
// its colour count (0 where its names do not follow the colours of the
// KiSS palette file written), and the name of its colour `index` (below the
// count), NUL-ended ("" for none).
ZOVA_EXPORT("zova_palette_total")
std::int32_t zovaPaletteTotal() { return static_cast<std::int32_t>(palette.total); }

ZOVA_EXPORT("zova_palette_count")
std::int32_t zovaPaletteCount() { return namesFollow ? static_cast<std::int32_t>(palette.count) : 0; }

ZOVA_EXPORT("zova_palette_name")
const char* zovaPaletteName(std::int32_t index) {
  return palette.names[static_cast<std::uint32_t>(index)];
}
