#include "exchange/formats.h"
#include "exchange/text.h"

namespace zova::exchange {
namespace {

bool startsWith(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && std::string_view(text.data(), start.size()) == start;
}

}  // namespace

void readGimp(InStream& in, Palette& palette, Report& report, const Window& window) {
  clear(palette);
  // A name may be long, its line cut and the name with it, and hold
  // control characters, which become blanks, as editors read it.
  LineReader line(in, report, true);
  if (!line.next()) line.fail(Problem::EndsEarly);
  if (trim(line.text()) != "GIMP Palette") line.fail(Problem::BadSignature);
  std::uint32_t count = 0;
  while (line.next()) {
    const std::string_view text = line.text();
    const std::string_view trimmed = trim(text);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    // The palette's fields stand before its first colour.
    if (count == 0 && startsWith(text, "Name:")) {
      const std::string_view title = trim(std::string_view(text.data() + 5, text.size() - 5));
      // A cut line cuts a title longer than NameSize: setTitle counts it.
      setTitle(palette, title.data(), title.size());
      continue;
    }
    if (count == 0 && startsWith(text, "Columns:")) {
      Fields fields(std::string_view(text.data() + 8, text.size() - 8));
      const std::string_view digits = fields.rest();
      std::uint32_t columns = 0;
      bool number = !digits.empty() && digits.size() <= 3;
      for (const char c : digits) {
        number = number && c >= '0' && c <= '9';
        if (number) columns = columns * 10 + static_cast<std::uint32_t>(c - '0');
      }
      // What is not a count from 0 to 256 is taken as 16, as GIMP takes it.
      if (!number || columns > 256) {
        columns = 16;
        palette.notices |= Notice::Columns;
      }
      palette.columns = static_cast<std::uint16_t>(columns);
      palette.columnsGiven = true;
      continue;
    }
    Fields fields(text);
    Rgb rgb;
    if (!fields.byte(line, rgb.r) || !fields.byte(line, rgb.g) || !fields.byte(line, rgb.b)) {
      line.fail(Problem::BadColor);
    }
    if (count == window.limit()) line.fail(Problem::TooManyColors);
    if (window.keeps(count)) {
      const std::string_view name = fields.rest();
      palette.colors[count - window.first] = rgb;
      setColorName(palette, count - window.first, name.data(), name.size());
      if (line.cut()) markCut(palette, count - window.first);
    }
    ++count;
  }
  if (count == 0) exchange::fail(report, Problem::NoColors);
  palette.total = count;
  palette.count = window.kept(count);
}

void writeGimp(OutStream& out, const Palette& palette) {
  put(out, "GIMP Palette\n");
  if (palette.title[0] != '\0') {
    put(out, "Name: ");
    put(out, palette.title);
    out.put('\n');
  }
  if (palette.columns != 0 || palette.columnsGiven) {
    put(out, "Columns: ");
    putDecimal(out, palette.columns);
    out.put('\n');
  }
  for (unsigned i = 0; i < palette.count; ++i) {
    const Rgb& c = palette.colors[i];
    putDecimal(out, c.r, 3);
    out.put(' ');
    putDecimal(out, c.g, 3);
    out.put(' ');
    putDecimal(out, c.b, 3);
    if (palette.names[i][0] != '\0') {
      out.put('\t');
      put(out, palette.names[i]);
    }
    out.put('\n');
  }
}

}  // namespace zova::exchange
