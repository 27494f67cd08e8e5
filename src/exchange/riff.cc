#include <cstring>

#include "exchange/bytes.h"
#include "exchange/formats.h"

namespace zova::exchange {
namespace {

//   offset  size  field
//        0     4  "RIFF"
//        4     4  size of what follows
//        8     4  "PAL "
//       12        chunks: 4-byte id, 4-byte size, the data, a pad byte
//                 after an odd size; one is "data":
//                   2  version 0x0300
//                   2  colour count
//                   4  R G B flags, for each colour
constexpr std::uint16_t RiffVersion = 0x0300;

void readId(InStream& in, Report& report, char (&id)[4]) {
  for (char& c : id) c = static_cast<char>(readByte(in, report));
}

}  // namespace

void readRiff(InStream& in, Palette& palette, Report& report, const Window& window) {
  clear(palette);
  char id[4];
  readId(in, report, id);
  if (std::memcmp(id, "RIFF", 4) != 0) fail(report, Problem::BadSignature);
  const std::uint32_t riffSize = readLe32(in, report);
  readId(in, report, id);
  if (std::memcmp(id, "PAL ", 4) != 0) fail(report, Problem::RiffForm);
  if (riffSize < 4) fail(report, Problem::RiffSize);
  std::uint32_t left = riffSize - 4;  // of the RIFF chunk, after "PAL "
  for (;;) {
    if (left < 8) fail(report, Problem::RiffNoData);
    readId(in, report, id);
    const std::uint32_t size = readLe32(in, report);
    left -= 8;
    if (size > left) fail(report, Problem::RiffSize);
    if (std::memcmp(id, "data", 4) == 0) {
      if (size < 4) fail(report, Problem::EndsEarly);
      const std::uint16_t version = readLe16(in, report);
      if (version != RiffVersion) fail(report, Problem::BadVersion, 0, version);
      const std::uint16_t count = readLe16(in, report);
      if (count == 0) fail(report, Problem::NoColors);
      if (count > window.limit()) fail(report, Problem::TooManyColors, 0, count);
      if (std::uint32_t{count} * 4 + 4 != size) {
        fail(report, Problem::CountDisagrees, 0, count, (size - 4) / 4);
      }
      for (std::uint32_t i = 0; i < count; ++i) {
        Rgb c;
        c.r = readByte(in, report);
        c.g = readByte(in, report);
        c.b = readByte(in, report);
        readByte(in, report);  // flags: how Windows is to use the entry
        if (window.keeps(i)) palette.colors[i - window.first] = c;
      }
      palette.total = count;
      palette.count = window.kept(count);
      return;  // what follows the data chunk is not read
    }
    const std::uint32_t padded = size + (size & 1);
    if (padded > left) fail(report, Problem::RiffSize);
    if (in.skip(padded) != padded) fail(report, Problem::EndsEarly);
    left -= padded;
  }
}

void writeRiff(OutStream& out, const Palette& palette) {
  const std::uint32_t data = 4 + 4 * std::uint32_t{palette.count};
  out.write("RIFF", 4);
  putLe32(out, 4 + 8 + data);
  out.write("PAL data", 8);
  putLe32(out, data);
  putLe16(out, RiffVersion);
  putLe16(out, palette.count);
  for (unsigned i = 0; i < palette.count; ++i) {
    const Rgb& c = palette.colors[i];
    const unsigned char entry[4] = {c.r, c.g, c.b, 0};
    out.write(entry, 4);
  }
}

}  // namespace zova::exchange
