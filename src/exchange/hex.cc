#include "exchange/formats.h"
#include "exchange/text.h"

namespace zova::exchange {
namespace {

void add(LineReader& line, Palette& palette, const std::uint8_t* rgb, const Window& window) {
  if (palette.total == window.limit()) line.fail(Problem::TooManyColors);
  if (window.keeps(palette.total)) palette.colors[palette.total - window.first] = {rgb[0], rgb[1], rgb[2]};
  ++palette.total;
}

}  // namespace

void readPaintNet(InStream& in, Palette& palette, Report& report, const Window& window) {
  clear(palette);
  LineReader line(in, report);
  while (line.next()) {
    const std::string_view text = trim(line.text());
    if (text.empty() || text.front() == ';') continue;
    // AARRGGBB; the alpha is not kept, as KiSS's colour 0 is its
    // transparent one. RRGGBB is taken as opaque.
    std::uint8_t argb[4];
    if (hexBytes(text, argb, 4)) {
      add(line, palette, argb + 1, window);
    } else if (hexBytes(text, argb, 3)) {
      add(line, palette, argb, window);
    } else {
      line.fail(Problem::BadColor);
    }
  }
  if (palette.total == 0) exchange::fail(report, Problem::NoColors);
  palette.count = window.kept(palette.total);
}

void readHex(InStream& in, Palette& palette, Report& report, const Window& window) {
  clear(palette);
  LineReader line(in, report);
  while (line.next()) {
    std::string_view text = trim(line.text());
    if (text.empty()) continue;
    if (text.front() == '#') text.remove_prefix(1);
    std::uint8_t rgb[3];
    if (!hexBytes(text, rgb, 3)) line.fail(Problem::BadColor);
    add(line, palette, rgb, window);
  }
  if (palette.total == 0) exchange::fail(report, Problem::NoColors);
  palette.count = window.kept(palette.total);
}

void writePaintNet(OutStream& out, const Palette& palette) {
  put(out, "; Paint.NET palette: one colour a line, as AARRGGBB\r\n");
  for (unsigned i = 0; i < palette.count; ++i) {
    const Rgb& c = palette.colors[i];
    put(out, "FF");
    putHex(out, c.r, true);
    putHex(out, c.g, true);
    putHex(out, c.b, true);
    put(out, "\r\n");
  }
}

void writeHex(OutStream& out, const Palette& palette) {
  for (unsigned i = 0; i < palette.count; ++i) {
    const Rgb& c = palette.colors[i];
    putHex(out, c.r, false);
    putHex(out, c.g, false);
    putHex(out, c.b, false);
    out.put('\n');
  }
}

}  // namespace zova::exchange
