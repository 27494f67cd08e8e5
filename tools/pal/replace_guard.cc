#include "replace_guard.h"

#include <cstring>
#include <string_view>

#include "exchange/formats.h"
#include "exchange/notes.h"
#include "files.h"
#include "kcf_scan.h"
#include "options.h"
#include "pal.h"
#include "platform.h"
#include "state.h"

namespace zova::pal {

using exchange::Format;

bool mayReplace(const char* name, Format format, exchange::Palette& scratch) {
  const platform::File file = platform::openRead(name);
  if (file == platform::NoFile) return true;
  unsigned char head[exchange::SignatureBytes];
  CheckedFile source(file);
  InStream in(source, fileBuffer, sizeof fileBuffer);
  const std::size_t size = in.read(head, sizeof head);
  platform::close(file);
  if (source.failed()) return false;
  if (size == 0) return true;
  const Format signed_ = exchange::formatBySignature(head, size);
  // A picture is no palette to replace: a PNG must read as a strip or grid,
  // and a GIF, whose table tells nothing, have a strip's shape.
  if constexpr (exchange::ImageFormatsBuilt) {
    if (signed_ == Format::Png && format == Format::Png)
      return readExchange(name, format, scratch, nullptr, fileBuffer, sizeof fileBuffer);
    if (signed_ == Format::Gif && format == Format::Gif) {
      const unsigned width = head[6] | head[7] << 8, height = head[8] | head[9] << 8;
      return size >= 10 && height >= 1 && height <= exchange::MaxImageScale && width % height == 0;
    }
  }
  if (signed_ != Format::Unknown) return signed_ == format;
  // Formats without a signature, and headerless KiSS palette files: the file
  // must read as one.
  if (format == Format::Kcf) {
    KcfHeader h;
    return scanKcf(name, 0, h, nullptr, false);
  }
  if (format == Format::Jasc || format == Format::Gimp || format == Format::Riff) return false;
  return readExchange(name, format, scratch, nullptr, fileBuffer, sizeof fileBuffer);
}

bool refusesOutput(Console& console, const char* name, Format format) {
  if (platform::exists(name) && !platform::isExistingFile(name)) {
    refuse(console, name, "exists and is not a regular file: not replaced.");
    return true;
  }
  if (mayReplace(name, format, palette)) return false;
  refuse(console, name,
         format == Format::Kcf ? "exists and is not a KiSS palette file: not replaced."
                               : "exists and is not a palette of its format: not replaced.");
  return true;
}

Holding holdingOf(const char* name, Format format, exchange::Palette& scratch) {
  Holding h;
  if (!platform::exists(name)) return h;
  if (format == Format::Kcf) {
    KcfHeader header;
    if (!scanKcf(name, 0, header, nullptr, false)) return h;
    h.known = true;
    h.kcf = true;
    h.groups = header.groupCount;
    h.colors = header.colorCount;
    h.bits = header.bitsPerColor;
    return h;
  }
  if (!readExchange(name, format, scratch, nullptr, fileBuffer, sizeof fileBuffer)) return h;
  h.known = true;
  h.colors = scratch.total;
  std::memcpy(h.title, scratch.title, sizeof h.title);
  for (unsigned i = 0; i < scratch.count; ++i) {
    if (scratch.names[i][0] == '\0') continue;
    h.named[i / 8] = static_cast<unsigned char>(h.named[i / 8] | 1u << i % 8);
  }
  return h;
}

bool loses(Console& console, const char* name, const Holding& old, const exchange::Palette& made,
           const KcfHeader& kcf) {
  if (!old.known) return false;
  const std::uint32_t colors = old.kcf ? kcf.colorCount : made.count;
  // A name or title is lost where the new file has none in its place, or
  // only a cut one; a title also where the new one differs.
  const auto cut = [&](unsigned i) { return (made.cutNames[i / 8] >> i % 8 & 1) != 0; };
  std::uint32_t names = 0;
  for (std::uint32_t i = 0; i < old.colors && i < exchange::MaxPaletteColors; ++i) {
    if ((old.named[i / 8] >> i % 8 & 1) != 0 &&
        (i >= made.count || made.names[i][0] == '\0' || cut(i)))
      ++names;
  }
  const bool titleCut = made.cut > exchange::cutNameCount(made);
  const bool title = old.title[0] != '\0' &&
                     (titleCut || std::string_view(old.title) != std::string_view(made.title));
  // Each said as: text, then the number and `after` where there is one,
  // then "of" and `unit` where there is one.
  struct Part {
    bool lost;
    const char* text;
    std::uint32_t n;
    const char* after;
    std::uint32_t of;
    const char* unit;
  };
  const Part parts[] = {
      {old.kcf && old.groups > kcf.groupCount, "", old.groups - kcf.groupCount, " of its ",
       old.groups, " groups"},
      {old.colors > colors, "", old.colors - colors, " of its ", old.colors,
       old.kcf ? " colours a group" : " colours"},
      {old.kcf && old.bits > kcf.bitsPerColor, "its ", old.bits, "-bit colours", 0, nullptr},
      {names != 0, "", names, names == 1 ? " colour name" : " colour names", 0, nullptr},
      {title, "its title", 0, nullptr, 0, nullptr},
  };
  unsigned count = 0;
  for (const Part& p : parts) count += p.lost ? 1 : 0;
  if (count == 0) return false;
  console << name << ": exists, and the new file would lose ";
  unsigned said = 0;
  for (const Part& p : parts) {
    if (!p.lost) continue;
    // "a", "a and b", "a, b and c".
    if (said != 0) console << (said + 1 == count ? " and " : ", ");
    ++said;
    console << p.text;
    if (p.after != nullptr) console << p.n << p.after;
    if (p.unit != nullptr) console << p.of << p.unit;
  }
  console << ": not replaced (-r replaces it).";
  console.endLine();
  return true;
}

}  // namespace zova::pal
