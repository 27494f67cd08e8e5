#include "exchange/formats.h"
#include "exchange/text.h"

namespace zova::exchange {

void readJasc(InStream& in, Palette& palette, Report& report, const Window& window) {
  clear(palette);
  LineReader line(in, report);
  if (!line.next()) line.fail(Problem::EndsEarly);
  if (trim(line.text()) != "JASC-PAL") line.fail(Problem::BadSignature);
  if (!line.next()) line.fail(Problem::EndsEarly);
  if (trim(line.text()) != "0100") line.fail(Problem::BadVersion);

  if (!line.next()) line.fail(Problem::EndsEarly);
  Fields countField(line.text());
  std::uint32_t count = 0;
  std::string_view digits = countField.rest();
  if (digits.empty() || digits.size() > 9) line.fail(Problem::BadCount);
  for (const char c : digits) {
    if (c < '0' || c > '9') line.fail(Problem::BadCount);
    count = count * 10 + static_cast<std::uint32_t>(c - '0');
  }
  const std::uint32_t countLine = line.number();
  if (count == 0) line.fail(Problem::NoColors);
  if (count > window.limit()) line.fail(Problem::TooManyColors, count);

  // Colour lines run to the end of the file, blank lines after them passed
  // over; every one is read, so that a count that disagrees says how many
  // there are.
  std::uint32_t held = 0;
  std::uint32_t blankSince = 0;
  while (line.next()) {
    Fields fields(line.text());
    if (!fields.more()) {
      if (blankSince == 0) blankSince = line.number();
      continue;
    }
    if (blankSince != 0) {
      // A blank line between colours.
      exchange::fail(report, Problem::BadColor, blankSince);
    }
    Rgb rgb;
    std::uint8_t alpha = 0;
    if (!fields.byte(line, rgb.r) || !fields.byte(line, rgb.g) || !fields.byte(line, rgb.b)) {
      line.fail(Problem::BadColor);
    }
    // A fourth number is an alpha some editors write: read, and not kept.
    if (fields.more() && (!fields.byte(line, alpha) || fields.more())) line.fail(Problem::BadColor);
    if (held < count && window.keeps(held)) palette.colors[held - window.first] = rgb;
    ++held;
  }
  if (held != count) exchange::fail(report, Problem::CountDisagrees, countLine, count, held);
  palette.total = count;
  palette.count = window.kept(count);
}

void writeJasc(OutStream& out, const Palette& palette) {
  put(out, "JASC-PAL\r\n0100\r\n");
  putDecimal(out, palette.count);
  put(out, "\r\n");
  for (unsigned i = 0; i < palette.count; ++i) {
    const Rgb& c = palette.colors[i];
    putDecimal(out, c.r);
    out.put(' ');
    putDecimal(out, c.g);
    out.put(' ');
    putDecimal(out, c.b);
    put(out, "\r\n");
  }
}

}  // namespace zova::exchange
