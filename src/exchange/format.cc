#include "exchange/format.h"

#include <cstdint>
#include <cstring>

namespace zova::exchange {
namespace {

struct Entry {
  Format format;
  std::string_view extension;
  std::string_view keyword;
  std::string_view description;
};

constexpr Entry entries[] = {
    {Format::Kcf, ".kcf", "kcf", "KiSS palette"},
    {Format::Jasc, ".pal", "jasc", "JASC-PAL palette"},
    {Format::Gimp, ".gpl", "gimp", "GIMP palette"},
    {Format::Riff, "", "riff", "RIFF palette"},
    {Format::Act, ".act", "act", "Adobe colour table"},
    {Format::Aco, ".aco", "aco", "Adobe colour swatches"},
    {Format::PaintNet, ".txt", "paintnet", "Paint.NET palette"},
    {Format::Hex, ".hex", "hex", "hex list"},
    {Format::Png, ".png", "png", "PNG image"},
    {Format::Gif, ".gif", "gif", "GIF image"},
    {Format::Ase, ".ase", "ase", "Adobe swatch exchange"},
};

const Entry* entry(Format format) {
  for (const Entry& e : entries) {
    if (e.format == format) return &e;
  }
  return nullptr;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool begins(const unsigned char* head, std::size_t size, std::string_view with) {
  return size >= with.size() && std::memcmp(head, with.data(), with.size()) == 0;
}

}  // namespace

Format formatBySignature(const unsigned char* head, std::size_t size) {
  if (begins(head, size, "KiSS")) return Format::Kcf;
  if (begins(head, size, "RIFF") && size >= 12 && std::memcmp(head + 8, "PAL ", 4) == 0) {
    return Format::Riff;
  }
  // The images' first four bytes tell them; their readers check the rest.
  if (size >= 4) {
    const std::uint32_t four = std::uint32_t{head[0]} << 24 | std::uint32_t{head[1]} << 16 |
                               std::uint32_t{head[2]} << 8 | head[3];
    if (four == 0x89504E47) return Format::Png;  // 0x89 "PNG"
    if (four == 0x47494638) return Format::Gif;  // "GIF8"
    if (four == 0x41534546) return Format::Ase;  // "ASEF"
  }
  if (begins(head, size, "\xEF\xBB\xBF")) {
    head += 3;
    size -= 3;
  }
  if (begins(head, size, "JASC-PAL")) return Format::Jasc;
  if (begins(head, size, "GIMP Palette")) return Format::Gimp;
  return Format::Unknown;
}

Format formatByName(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return Format::Unknown;
  std::string_view extension = name;
  extension.remove_prefix(dot);
  if (extension.find_first_of("/\\:") != std::string_view::npos) return Format::Unknown;
  for (const Entry& e : entries) {
    if (e.extension.empty() || e.extension.size() != extension.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < extension.size(); ++i)
      same = same && lower(extension[i]) == e.extension[i];
    if (same) return e.format;
  }
  return Format::Unknown;
}

Format formatOf(const unsigned char* head, std::size_t size, std::string_view name) {
  const Format signed_ = formatBySignature(head, size);
  if (signed_ != Format::Unknown) return signed_;
  const Format named = formatByName(name);
  // Both formats that go by .pal have a signature, and this file has neither.
  return named == Format::Jasc ? Format::Unknown : named;
}

std::string_view describe(Format format) {
  const Entry* e = entry(format);
  return e != nullptr ? e->description : std::string_view();
}

std::string_view keyword(Format format) {
  const Entry* e = entry(format);
  return e != nullptr ? e->keyword : std::string_view();
}

std::uint32_t maxColors(Format format) {
  switch (format) {
    case Format::Kcf:
    case Format::Act:
    case Format::Gif: return 256;  // a GIF's colour table
    // A strip read back: at most 8192 runs of one colour in a row.
    case Format::Png: return 8192;
    case Format::Riff:
    case Format::Aco: return 65535;
    default: return ~std::uint32_t{0};
  }
}

Format formatByKeyword(std::string_view word) {
  for (const Entry& e : entries) {
    if (e.keyword == word) return e.format;
  }
  return Format::Unknown;
}

}  // namespace zova::exchange
