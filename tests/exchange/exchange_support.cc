#include "exchange_support.h"

#include "memory_streams.h"
#include "messages/error.h"

namespace zova::test {

ReadResult readAs(exchange::Format format, const std::string& bytes) {
  ReadResult result;
  StringIn in(bytes);
  XERR error;
  result.ok =
      recover([&] { exchange::read(format, in.stream(), *result.palette, result.report); }, error);
  return result;
}

std::string writeAs(exchange::Format format, const exchange::Palette& palette) {
  StringOut out;
  exchange::write(format, out.stream(), palette);
  return out.str();
}

std::unique_ptr<exchange::Palette> paletteOf(const std::vector<Rgb>& colors,
                                             const std::vector<std::string>& names,
                                             const std::string& title, std::uint16_t columns) {
  auto p = std::make_unique<exchange::Palette>();
  p->count = static_cast<std::uint32_t>(colors.size());
  p->columns = columns;
  for (std::size_t i = 0; i < colors.size(); ++i) p->colors[i] = colors[i];
  for (std::size_t i = 0; i < names.size(); ++i) {
    exchange::setColorName(*p, static_cast<unsigned>(i), names[i].data(), names[i].size());
  }
  exchange::setName(p->title, title.data(), title.size());
  return p;
}

std::vector<Rgb> colorsOf(const exchange::Palette& palette) {
  return {palette.colors, palette.colors + palette.count};
}

std::vector<std::string> namesOf(const exchange::Palette& palette) {
  std::vector<std::string> names;
  for (unsigned i = 0; i < palette.count; ++i) names.emplace_back(palette.names[i]);
  return names;
}

}  // namespace zova::test
