#include "palette/reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "messages/error.h"
#include "messages/texts.h"
#include "palette/format.h"
#include "palette/record.h"
#include "platform.h"
#include "target.h"

namespace zova {
namespace {

void checkCapacity(const KcfHeader& h, const PaletteStore& store) {
  const std::int32_t merged =
      std::int32_t{h.groupCount} + store.header.groupCount - store.skipCount;
  if (merged > MaxGroups) raise(ErrorTooManyGroups);
}

// The checks of a "KiSS" header, in order; the first failure ends the read.
void checkHeader(const KcfHeader& h, const PaletteStore& store) {
  if (h.mark != PaletteMark) raise(ErrorBadFile);
  if (recordSize(h.bitsPerColor) == 0) raise(ErrorBadFile);
  checkCapacity(h, store);
  if (h.colorCount > MaxColors) raise(ErrorBadFile);
}

KcfHeader legacyHeader() {
  KcfHeader h;
  std::copy(std::begin(Magic), std::end(Magic), h.magic.begin());
  h.mark = PaletteMark;
  h.bitsPerColor = LegacyBits;
  h.colorCount = LegacyColors;
  h.groupCount = LegacyGroups;
  return h;
}

void mergeHeader(KcfHeader& merged, const KcfHeader& h) {
  merged.magic = h.magic;
  merged.mark = h.mark;
  merged.bitsPerColor = std::max(merged.bitsPerColor, h.bitsPerColor);
  merged.colorCount = std::max(merged.colorCount, h.colorCount);
  merged.reserved1 |= h.reserved1;
  merged.reserved2 |= h.reserved2;
  merged.reserved3 |= h.reserved3;
  for (std::size_t i = 0; i < merged.reserved4.size(); ++i) merged.reserved4[i] |= h.reserved4[i];
}

}  // namespace

void readColor(PaletteStore& store, InStream& in, int group, int color, unsigned depth) {
  if (depth == 0) depth = store.header.bitsPerColor;
  if (recordSize(depth) == 0) raise(ErrorBadFile);
  store.colorTable[group][color] = readRecord(in, depth);
}

InStream& readPalette(InStream& in, PaletteStore& store, Console& console, FileShape* shape) {
  const std::uint32_t start = in.tell();
  HeaderBytes raw{};
  const std::size_t got = in.read(raw.data(), raw.size());
  KcfHeader h = KcfHeader::decode(raw);
  const bool legacy = got < sizeof Magic || !h.hasMagic();
  if (legacy) {
    // A legacy file's records begin at its first byte, which the stream
    // still holds: the header was the first read of the file.
    h = legacyHeader();
    if (!in.seek(start)) raise(ErrorRead);
    checkCapacity(h, store);
  } else {
    if (got < HeaderSize) raise(ErrorRead);
    checkHeader(h, store);
  }

  const unsigned G = store.header.groupCount;
  const std::size_t bytesPerGroup = std::size_t{h.colorCount} * recordSize(h.bitsPerColor);
  const unsigned dropped = std::min<unsigned>(h.groupCount, store.skipCount);
  const unsigned kept = h.groupCount - dropped;
  const std::size_t droppedBytes = dropped * bytesPerGroup;
  if (in.skip(droppedBytes) != droppedBytes) raise(ErrorRead);

  // The kept groups go straight to the free rows G .. G + kept - 1, which the
  // capacity check keeps inside the table and which are still zero: a file
  // that ends early is undone by zeroing them again.
  for (unsigned i = 0; i < kept; ++i) {
    for (unsigned j = 0; j < h.colorCount; ++j) {
      readColor(store, in, static_cast<int>(G + i), static_cast<int>(j), h.bitsPerColor);
    }
  }
  if (!in.good()) {
    if (kept != 0)
      std::memset(static_cast<void*>(store.colorTable[G]), 0, kept * sizeof store.colorTable[0]);
    raise(ErrorRead);
  }

  if (legacy) {
    console << text(Text::LegacyFormat);
    console.endLine();
  } else if (!h.reservedIsZero()) {
    console << text(Text::ReservedNotZero);
    console.endLine();
  }
  printPaletteInfo(console, h.groupCount, h.colorCount, h.bitsPerColor);
  if (target::ObservesRuns && shape != nullptr) {
    *shape = {h.groupCount,
              h.colorCount,
              h.bitsPerColor,
              legacy,
              !h.reservedIsZero(),
              static_cast<std::uint16_t>(dropped),
              static_cast<std::uint16_t>(G)};
  }

  store.header.groupCount = static_cast<std::uint16_t>(G + kept);
  mergeHeader(store.header, h);
  return in;
}

bool readPaletteFile(const char* name, PaletteStore& store, Console& console, unsigned char* buffer,
                     std::size_t capacity, XERR& error, FileShape* shape) {
  platform::File file = platform::NoFile;
  const bool read = recover(
      [&] {
        file = platform::openRead(name);
        if (file == platform::NoFile) raise(ErrorOpen);
        FileDevice device(file);
        InStream in(device, buffer, capacity);
        readPalette(in, store, console, shape);
      },
      error);
  if (file != platform::NoFile) platform::close(file);
  return read;
}

}  // namespace zova
