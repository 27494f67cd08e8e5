#include "palette/reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "messages/error.h"
#include "messages/texts.h"

namespace zova {
namespace {

// Whole-table capacity in record bytes: what one file can add at most.
constexpr std::size_t MaxKeptBytes = std::size_t{MaxGroups} * MaxColors * 3;

// The kept records of a file, once read and counted, handed to readColor.
class StagedRecords : public std::streambuf {
 public:
  StagedRecords(unsigned char* data, std::size_t size) {
    char* p = reinterpret_cast<char*>(data);
    setg(p, p, p + size);
  }
};

void checkCapacity(const KcfHeader& h, const PaletteStore& store) {
  const std::int64_t merged =
      std::int64_t{h.groupCount} + store.header.groupCount - store.skipCount;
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

// Consumes `drop` record bytes, then fills `keep`, taking the bytes in
// `pending` (already read from the stream) first. False when the stream ends
// or fails before all of them. Reading everything before the store is
// touched is what lets a short file leave the store as it was. Dropped bytes
// are read, not ignored: istream::ignore asks the file for one byte more.
bool readRecords(std::istream& in, std::span<const unsigned char> pending, std::size_t drop,
                 std::span<unsigned char> keep) {
  const auto readAll = [&in](char* to, std::size_t n) {
    return in.read(to, static_cast<std::streamsize>(n)).gcount() == static_cast<std::streamsize>(n);
  };
  const std::size_t droppedPending = std::min(pending.size(), drop);
  pending = pending.subspan(droppedPending);
  drop -= droppedPending;
  char scratch[4096];
  for (std::size_t chunk; drop > 0; drop -= chunk) {
    chunk = std::min(drop, sizeof scratch);
    if (!readAll(scratch, chunk)) return false;
  }
  const std::size_t keptPending = std::min(pending.size(), keep.size());
  std::copy_n(pending.begin(), keptPending, keep.begin());
  const std::size_t rest = keep.size() - keptPending;
  return rest == 0 || readAll(reinterpret_cast<char*>(keep.data() + keptPending), rest);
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

int nextByte(std::streambuf& in) {
  const int c = in.sbumpc();
  if (c == std::streambuf::traits_type::eof()) raise(ErrorRead);
  return c;
}

std::uint8_t expand4(int nibble) { return static_cast<std::uint8_t>((nibble & 0x0F) * 17); }

}  // namespace

std::istream& readHeader(std::istream& in, HeaderBytes& bytes) {
  return in.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
}

void readColor(PaletteStore& store, std::streambuf& in, int group, int color, unsigned depth) {
  if (depth == 0) depth = store.header.bitsPerColor;
  Rgb rgb;
  if (depth == 12) {
    const int first = nextByte(in);
    const int second = nextByte(in);
    rgb = {expand4(first >> 4), expand4(second), expand4(first)};
  } else if (depth == 24) {
    rgb.r = static_cast<std::uint8_t>(nextByte(in));
    rgb.g = static_cast<std::uint8_t>(nextByte(in));
    rgb.b = static_cast<std::uint8_t>(nextByte(in));
  } else {
    raise(ErrorBadFile);
  }
  store.colorTable[group][color] = rgb;
}

std::istream& readPalette(std::istream& in, PaletteStore& store, std::ostream& console) {
  HeaderBytes raw{};
  readHeader(in, raw);
  const auto got = static_cast<std::size_t>(in.gcount());
  KcfHeader h = KcfHeader::decode(raw);
  std::span<const unsigned char> pending;  // header bytes that are records
  const bool legacy = got < sizeof Magic || !h.hasMagic();
  if (legacy) {
    h = legacyHeader();
    pending = std::span(raw).first(got);
    checkCapacity(h, store);
  } else {
    if (got < HeaderSize) raise(ErrorRead);
    checkHeader(h, store);
  }

  const unsigned G = store.header.groupCount;
  const unsigned s = store.skipCount;
  const std::size_t bytesPerGroup = std::size_t{h.colorCount} * recordSize(h.bitsPerColor);
  const unsigned dropped = std::min<unsigned>(h.groupCount, s);
  const unsigned kept = h.groupCount - dropped;
  std::array<unsigned char, MaxKeptBytes> staged;
  const std::span keep = std::span(staged).first(kept * bytesPerGroup);
  if (!readRecords(in, pending, dropped * bytesPerGroup, keep)) raise(ErrorRead);

  if (legacy) {
    console << text(Text::LegacyFormat);
    endLine(console);
  } else if (!h.reservedIsZero()) {
    console << text(Text::ReservedNotZero);
    endLine(console);
  }
  printPaletteInfo(console, h.groupCount, h.colorCount, h.bitsPerColor);

  // The capacity check keeps rows G .. G + kept - 1 inside the table.
  StagedRecords records(keep.data(), keep.size());
  for (unsigned i = 0; i < kept; ++i) {
    for (unsigned j = 0; j < h.colorCount; ++j) {
      readColor(store, records, static_cast<int>(G + i), static_cast<int>(j), h.bitsPerColor);
    }
  }
  store.header.groupCount = static_cast<std::uint16_t>(G + kept);
  mergeHeader(store.header, h);
  return in;
}

}  // namespace zova
