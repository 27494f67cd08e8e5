// Reads arbitrary bytes as a palette image or swatch exchange file. Input:
// byte 0 picks the format (% 3: PNG, GIF, .ase) and, for the images, the
// scale written (/ 3 % 4 + 1); the rest is the file. A refused file gives a
// report; what a reader accepts, its writer writes and the reader reads
// back the same: colours (a GIF's table padded with black to a power of
// two), names and groups of an .ase, a PNG's title.
#include <cstdint>
#include <cstring>

#include "exchange/formats.h"
#include "messages/error.h"
#include "support.h"

namespace {

using zova::exchange::Format;

constexpr Format formats[] = {Format::Png, Format::Gif, Format::Ase};

zova::exchange::Palette palette, again;
fuzz::Collect written;
unsigned char buffer[64], writeBuffer[4096];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const Format format = formats[data[0] % 3];
  const unsigned scale = data[0] / 3 % 4 + 1;
  fuzz::Pieces source;
  source.piece = 7;
  source.data = data + 1;
  source.size = size - 1;
  zova::InStream in(source, buffer, sizeof buffer);
  zova::exchange::Report report;
  zova::XERR error;
  if (!zova::recover([&] { zova::exchange::read(format, in, palette, report); }, error)) {
    fuzz::check(error.type == zova::ErrorBadFile);
    fuzz::check(report.problem != zova::exchange::Problem::None);
    return 0;
  }
  fuzz::check(palette.count >= 1 && palette.count <= zova::exchange::MaxPaletteColors);
  fuzz::check(palette.total >= palette.count);
  for (std::uint32_t i = 0; i < palette.count; ++i)
    fuzz::check(std::strlen(palette.names[i]) < zova::exchange::NameSize);
  fuzz::check(std::memchr(palette.title, 0, sizeof palette.title) != nullptr);

  written.size = 0;
  zova::OutStream out(written, writeBuffer, sizeof writeBuffer);
  zova::exchange::write(format, out, palette, scale);
  fuzz::check(out.flush());
  zova::InStream back(written.bytes, written.size);
  fuzz::check(zova::recover([&] { zova::exchange::read(format, back, again, report); }, error));
  if (format == Format::Gif) {
    fuzz::check(again.count >= palette.count && again.count < 2u * palette.count + 2);
    for (unsigned i = palette.count; i < again.count; ++i) {
      fuzz::check(again.colors[i].r == 0 && again.colors[i].g == 0 && again.colors[i].b == 0);
    }
  } else {
    fuzz::check(again.count == palette.count);
  }
  fuzz::check(std::memcmp(again.colors, palette.colors, palette.count * sizeof palette.colors[0]) == 0);
  if (format == Format::Ase) {
    for (std::uint32_t i = 0; i < palette.count; ++i)
      fuzz::check(std::strcmp(again.names[i], palette.names[i]) == 0);
    // The groups come back as they were read.
    const auto& runs = palette.swatches;
    fuzz::check(again.swatches.count == runs.count);
    for (std::uint32_t r = 0; r < runs.count; ++r) {
      fuzz::check(again.swatches.runs[r].first == runs.runs[r].first);
      fuzz::check(again.swatches.runs[r].group == runs.runs[r].group);
      fuzz::check(std::strcmp(again.swatches.runs[r].name, runs.runs[r].name) == 0);
    }
  }
  if (format == Format::Png) fuzz::check(std::strcmp(again.title, palette.title) == 0);
  return 0;
}
