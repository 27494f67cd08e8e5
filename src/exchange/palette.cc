/*
 * Keeps a palette's names and title within fixed storage and tracks which had to be shortened.
 * Text given to setColorName is first cleaned and cut by setName, then appended to the name
 * table's shared buffer; a name that was cut, or found no room there, is marked in a bitmap and
 * counted. separateCutNames works from that bitmap, so it belongs after all names are set.
 * Clearing the palette resets the table, the bitmap and the counters together.
 */
#include "exchange/palette.h"

#include <cstring>

namespace zova::exchange {

bool NameTable::set(std::uint32_t index, const char* text, std::size_t size) {
  if (size == 0) {
    at_[index] = 0;
    return true;
  }
  // The text and its NUL must fit after the empty name at offset 0. With 2816 bytes in all and
  // 2800 used, 14 bytes still fit, the NUL taking the last one. used_ never passes NameTextBytes -
  // 1, so the unsigned subtraction cannot wrap.
  if (size >= NameTextBytes - 1 - used_) return false;
  const std::uint32_t at = 1 + used_;
  std::memcpy(text_ + at, text, size);
  text_[at + size] = '\0';
  at_[index] = static_cast<Offset>(at);
  used_ += static_cast<std::uint32_t>(size) + 1;
  if constexpr (target::HoldsGroups) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) h = (h ^ static_cast<unsigned char>(text[i])) * 16777619u;
    hash_[index] = h;
  }
  return true;
}

bool NameTable::same(std::uint32_t a, std::uint32_t b) const {
  if constexpr (target::HoldsGroups) {
    // Unnamed entries are settled before the hashes, since set leaves hash_ untouched for an empty
    // name and a stale value may remain there.
    if (at_[a] == 0 || at_[b] == 0) return at_[a] == at_[b];
    if (hash_[a] != hash_[b]) return false;
  }
  const char* x = text_ + at_[a];
  const char* y = text_ + at_[b];
  while (*x != '\0' && *x == *y) ++x, ++y;
  return *x == *y;
}

// Zero offsets are enough: old text and hashes stay behind but nothing refers to them, and
// text_[0] is never overwritten, so each name reads as "".
void NameTable::clear() {
  std::memset(at_, 0, sizeof at_);
  used_ = 0;
}

void clear(Palette& palette) {
  palette.count = 0;
  palette.columns = 0;
  palette.columnsGiven = false;
  palette.hasTransparent = false;
  palette.transparent = 0;
  std::memset(palette.title, 0, sizeof palette.title);
  palette.names.clear();
  palette.cut = 0;
  std::memset(palette.cutNames, 0, sizeof palette.cutNames);
  palette.total = 0;
  palette.notices = 0;
  palette.converted = 0;
  clearSwatches(palette.swatches);
  palette.notes = 0;
}

namespace {

bool blank(unsigned char c) { return c == ' ' || c == '\t' || c < 0x20 || c == 0x7F; }

// Bytes of the valid UTF-8 character at text[0] (a lead byte >= 0x80),
// at most `size`; 0 when it is not one: overlong forms, surrogates and
// code points past U+10FFFF are not.
std::size_t utf8Length(const unsigned char* text, std::size_t size) {
  const unsigned char c = text[0];
  std::size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's bounds
  // C0 and C1 are left out because they could only begin overlong forms. The narrowed second byte
  // does the rest: E0 9F is overlong, ED A0 begins a surrogate and F4 90 lies past U+10FFFF.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size is tested first, so a character broken off at the end of the text is not read past
  // its last byte.
  if (size < n || text[1] < low || text[1] > high) return 0;
  for (std::size_t i = 2; i < n; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0;
  }
  return n;
}

// A tab also becomes a space in setName but is not reported here.
bool control(const char* text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\t') || c == 0x7F) return true;
  }
  return false;
}

}  // namespace

bool setName(char (&to)[NameSize], const char* text, std::size_t size) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
  while (i < size && blank(p[i])) ++i;
  std::size_t n = 0;
  bool cut = false;
  while (i < size) {
    unsigned char bytes[4];
    std::size_t length = 1;  // the character's bytes in `to`
    std::size_t used = 1;    // and in `text`
    if (p[i] < 0x80) {
      bytes[0] = blank(p[i]) ? ' ' : p[i];
    } else if ((used = utf8Length(p + i, size - i)) != 0) {
      length = used;
      std::memcpy(bytes, p + i, used);
    } else {
      used = 1;
      length = 3;
      bytes[0] = 0xEF;
      bytes[1] = 0xBF;
      bytes[2] = 0xBD;
    }
    // Room is measured in output bytes, one kept for the NUL: an invalid byte takes one byte of
    // input but three of output. With NameSize 1024 and n at 1021, a three-byte character no
    // longer fits and is left out whole.
    if (n + length > NameSize - 1) {
      // Blanks alone past the room are no loss: they would be dropped anyway.
      for (std::size_t j = i; j < size && !cut; ++j) cut = !blank(p[j]);
      break;
    }
    std::memcpy(to + n, bytes, length);
    n += length;
    i += used;
  }
  // A text format could not give blanks at the end back.
  while (n > 0 && to[n - 1] == ' ') --n;
  std::memset(to + n, 0, NameSize - n);
  return cut;
}

void setColorName(Palette& palette, unsigned index, const char* text, std::size_t size) {
  char name[NameSize];
  const bool cut = setName(name, text, size);
  // Looks at the caller's text, as the control characters are already gone from `name`.
  if (control(text, size)) palette.notices |= Notice::Blanked;
  // set runs first, so a shortened name is still stored before it is marked.
  if (!palette.names.set(index, name, std::strlen(name)) || cut) markCut(palette, index);
}

std::uint32_t cutNameCount(const Palette& palette) {
  std::uint32_t names = 0;
  for (const unsigned char byte : palette.cutNames) {
    for (unsigned bit = 0; bit < 8; ++bit) names += byte >> bit & 1;
  }
  return names;
}

void markCut(Palette& palette, unsigned index) {
  unsigned char& byte = palette.cutNames[index / 8];
  const auto bit = static_cast<unsigned char>(1u << index % 8);
  // Keeps `cut` right when a name is marked twice, as when setColorName cuts it and the reader
  // also found its line cut. Index 10 is bit 2 of byte 1.
  if ((byte & bit) != 0) return;
  byte = static_cast<unsigned char>(byte | bit);
  ++palette.cut;
}

void setTitle(Palette& palette, const char* text, std::size_t size) {
  if (control(text, size)) palette.notices |= Notice::Blanked;
  if (setName(palette.title, text, size)) ++palette.cut;
}

void separateCutNames(Palette& palette) {
  const auto cut = [&](unsigned i) { return (palette.cutNames[i / 8] >> i % 8 & 1) != 0; };
  // The first of equal cut names keeps its text; so does every uncut name.
  const auto taken = [&](unsigned i) {
    for (unsigned j = 0; j < palette.count; ++j) {
      // Later cut names are passed over, as they give way on their own turn.
      if (j != i && (j < i || !cut(j)) && palette.names.same(j, i)) return true;
    }
    return false;
  };
  unsigned told = 0;
  for (unsigned i = 0; i < palette.count && told < 256; ++i) {
    if (!cut(i) || palette.names[i][0] == '\0') continue;
    ++told;
    if (!taken(i)) continue;
    char base[NameSize];
    // Each try starts from this copy because set replaces the name: "sky~2" is followed by
    // "sky~3", not "sky~2~3".
    std::memcpy(base, palette.names[i], std::strlen(palette.names[i]) + 1);
    // 256 names leave one of "~2".."~257" free.
    for (unsigned k = 2; k <= 257 && taken(i); ++k) {
      char name[NameSize];
      char suffix[5] = {'~'};
      std::size_t s = 1;
      for (unsigned d = k >= 100 ? 100 : k >= 10 ? 10 : 1; d != 0; d /= 10)
        suffix[s++] = static_cast<char>('0' + k / d % 10);
      std::size_t n = std::strlen(base);
      // With NameSize 1024 and a base of 1023 bytes, "~2" leaves 1021. The next loop backs up if
      // that would split a UTF-8 character; for a shorter base, base[n] is the NUL and it stops at
      // once.
      if (n + s > NameSize - 1) n = NameSize - 1 - s;
      while (n > 0 && (static_cast<unsigned char>(base[n]) & 0xC0) == 0x80) --n;
      while (n > 0 && base[n - 1] == ' ') --n;
      std::memcpy(name, base, n);
      std::memcpy(name + n, suffix, s);
      // Out of room the name stays as it is.
      if (!palette.names.set(i, name, n + s)) break;
    }
  }
}

void setTitleFromName(Palette& palette, std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\:");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const std::size_t dot = name.rfind('.');
  // Only the last extension goes, and a leading dot does not count as one: "pal/sky.old.gpl" gives
  // "sky.old", while ".gpl" stays whole.
  if (dot != std::string_view::npos && dot != 0) name.remove_suffix(name.size() - dot);
  // Calls setName directly, so shortening this title does not add to `cut`.
  setName(palette.title, name.data(), name.size());
}

}  // namespace zova::exchange
