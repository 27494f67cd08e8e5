// Reads arbitrary bytes with one of the exchange readers. Input: byte 0
// picks the format, the rest is the file. What a reader accepts, its writer
// writes and the reader reads back the same.
#include <cstdint>
#include <cstring>

#include "exchange/formats.h"
#include "messages/error.h"
#include "support.h"

namespace {

using zova::exchange::Format;

constexpr Format formats[] = {Format::Jasc, Format::Gimp,     Format::Riff, Format::Act,
                              Format::Aco,  Format::PaintNet, Format::Hex};

zova::exchange::Palette palette, again;
fuzz::Collect written;
unsigned char buffer[64], writeBuffer[4096];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const Format format = formats[data[0] % (sizeof formats / sizeof formats[0])];
  fuzz::Pieces source;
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
  fuzz::check(palette.count >= 1 && palette.count <= zova::MaxColors);
  for (std::uint32_t i = 0; i < palette.count; ++i)
    fuzz::check(std::strlen(palette.names[i]) < zova::exchange::NameSize);
  fuzz::check(std::memchr(palette.title, 0, sizeof palette.title) != nullptr);

  written.size = 0;
  zova::OutStream out(written, writeBuffer, sizeof writeBuffer);
  zova::exchange::write(format, out, palette);
  fuzz::check(out.flush());
  zova::InStream back(written.bytes, written.size);
  fuzz::check(zova::recover([&] { zova::exchange::read(format, back, again, report); }, error));
  fuzz::check(again.count == palette.count);
  fuzz::check(std::memcmp(again.colors, palette.colors, palette.count * sizeof palette.colors[0]) == 0);
  if (format == Format::Gimp || format == Format::Aco) {
    for (std::uint32_t i = 0; i < palette.count; ++i)
      fuzz::check(std::strcmp(again.names[i], palette.names[i]) == 0);
  }
  return 0;
}
