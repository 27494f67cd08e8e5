#include "exchange/palette.h"

#include <cstring>

namespace zova::exchange {

void clear(Palette& palette) { std::memset(static_cast<void*>(&palette), 0, sizeof palette); }

void setName(char (&to)[NameSize], const char* text, std::size_t size) {
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  };
  while (size > 0 && blank(*text)) {
    ++text;
    --size;
  }
  std::size_t n = size < NameSize - 1 ? size : NameSize - 1;
  // A cut inside a character goes back to where that character begins.
  if (n < size) {
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    to[i] = c < 0x20 || c == 0x7F ? ' ' : text[i];
  }
  // Blanks at the end, also those a cut leaves there, are dropped: a text
  // format could not give them back.
  while (n > 0 && to[n - 1] == ' ') --n;
  std::memset(to + n, 0, NameSize - n);
}

void setTitleFromName(Palette& palette, std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\:");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot != 0) name.remove_suffix(name.size() - dot);
  setName(palette.title, name.data(), name.size());
}

}  // namespace zova::exchange
