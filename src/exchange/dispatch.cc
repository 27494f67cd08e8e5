#include "exchange/formats.h"

#include "exchange/notes.h"

namespace zova::exchange {

Format detect(InStream& in, std::string_view name, Report& report) {
  const std::uint32_t start = in.tell();
  unsigned char head[SignatureBytes];
  const std::size_t size = in.read(head, sizeof head);
  if (!in.seek(start)) fail(report, Problem::ReadFailed);
  const Format format = formatOf(head, size, name);
  if (format == Format::Unknown) {
    fail(report, formatByName(name) == Format::Jasc ? Problem::UnknownPal : Problem::UnknownFormat);
  }
  return format;
}

void read(Format format, InStream& in, Palette& palette, Report& report, const Window& window) {
  switch (format) {
    case Format::Jasc: readJasc(in, palette, report, window); break;
    case Format::Gimp: readGimp(in, palette, report, window); break;
    case Format::Riff: readRiff(in, palette, report, window); break;
    case Format::Act: readAct(in, palette, report, window); break;
    case Format::Aco: readAco(in, palette, report, window); break;
    case Format::PaintNet: readPaintNet(in, palette, report, window); break;
    case Format::Hex: readHex(in, palette, report, window); break;
    case Format::Png:
    case Format::Gif:
    case Format::Ase:
      if constexpr (!ImageFormatsBuilt) {
        fail(report, Problem::NoImageRoom);
      } else if (format == Format::Png) {
        readPng(in, palette, report, window);
      } else if (format == Format::Gif) {
        readGif(in, palette, report, window);
      } else {
        readAse(in, palette, report, window);
      }
      break;
    case Format::Kcf:
    case Format::Unknown: fail(report, Problem::UnknownFormat);
  }
  separateCutNames(palette);
}

void write(Format format, OutStream& out, const Palette& palette, unsigned scale) {
  switch (format) {
    case Format::Jasc: writeJasc(out, palette); return;
    case Format::Gimp: writeGimp(out, palette); return;
    case Format::Riff: writeRiff(out, palette); return;
    case Format::Act: writeAct(out, palette); return;
    case Format::Aco: writeAco(out, palette); return;
    case Format::PaintNet: writePaintNet(out, palette); return;
    case Format::Hex: writeHex(out, palette); return;
    case Format::Png:
      if constexpr (ImageFormatsBuilt) writePng(out, palette, scale);
      return;
    case Format::Gif:
      if constexpr (ImageFormatsBuilt) writeGif(out, palette, scale);
      return;
    case Format::Ase:
      if constexpr (ImageFormatsBuilt) writeAse(out, palette);
      return;
    case Format::Kcf:
    case Format::Unknown: return;
  }
}

}  // namespace zova::exchange
