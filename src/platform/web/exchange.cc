#include <cstdint>

#include "exchange/formats.h"
#include "exchange/kcf.h"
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
// into `palette` (a KiSS palette file only told, not read); false, with the
// report on the console, when it cannot be.
bool readAny(const char* name, zova::Console& console, Format& format) {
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
        if (format != Format::Kcf) zova::exchange::read(format, in, palette, report);
      },
      error);
  zova::platform::close(file);
  if (!read) zova::exchange::printReport(console, name, report);
  return read;
}

}  // namespace

// Reads the palette file `name` in the format its signature or name tells
// and writes it to `out`: in `to` (zova::exchange::Format) where that is an
// editor's format, names and title kept (an untitled one titled after
// `out`); otherwise as a KiSS palette file of one group at `bits` bits.
// Returns its format, or 0 with the report on the console; a KiSS palette
// file is not converted (its format is returned, nothing written).
ZOVA_EXPORT("zova_import_palette")
std::int32_t zovaImportPalette(const char* name, const char* out, std::int32_t bits,
                               std::int32_t to) {
  zova::FileConsole console(zova::platform::console());
  Format format = Format::Unknown;
  if (!readAny(name, console.console(), format)) return 0;
  if (format == Format::Kcf) return static_cast<std::int32_t>(format);
  Format target = Format::Kcf;
  if (to > static_cast<std::int32_t>(Format::Kcf) && to <= static_cast<std::int32_t>(Format::Hex)) {
    target = static_cast<Format>(to);
    // The input's own title and columns where it has them, as zova-pal keeps them.
    if (palette.title[0] == '\0') zova::exchange::setTitleFromName(palette, out);
    if (palette.columns == 0) palette.columns = 16;
  } else {
    zova::clearStore(store);
    zova::exchange::addGroup(store, palette);
    store.header.bitsPerColor = static_cast<std::uint8_t>(bits == 12 ? 12 : 24);
  }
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
      format > static_cast<std::int32_t>(Format::Hex)) {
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

// The palette last read by zova_import_palette: its
// colour count, and its names, NameSize bytes each, NUL-ended ("" for none).
ZOVA_EXPORT("zova_palette_count")
std::int32_t zovaPaletteCount() { return palette.count; }

ZOVA_EXPORT("zova_palette_names")
const char* zovaPaletteNames() { return &palette.names[0][0]; }
