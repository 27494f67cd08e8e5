/*
 * Reads KiSS palette files in two steps, the header and then its groups, raising an XERR on bad
 * input that onKcf catches and prints. scanKcf goes through a whole file either to fill the held
 * rows or just to prove that its records are all there. The kind of the last header read is shared
 * state, so wasHeaderless must be asked before another header is read.
 */
#include "kcf_scan.h"

#include <cstring>

#include "palette/record.h"
#include "state.h"
#include "target.h"

namespace zova::pal {

void printKcfError(Console& console, const char* name, const XERR& error) {
  console << name << ": ";
  switch (error.type) {
    case ErrorOpen: console << "cannot be opened."; break;
    case ErrorRead: console << "ends early, or cannot be read."; break;
    case ErrorTooManyGroups: console << "more than 32 groups in all."; break;
    default: console << "not a KiSS palette file zova reads."; break;
  }
  console.endLine();
}

namespace {

KcfHeader legacyHeader() {
  KcfHeader h;
  std::memcpy(h.magic.data(), Magic, sizeof Magic);
  h.mark = PaletteMark;
  h.bitsPerColor = LegacyBits;
  h.colorCount = LegacyColors;
  h.groupCount = LegacyGroups;
  return h;
}

bool headerless = false;  // the last header read was a headerless file's

}  // namespace

bool wasHeaderless() { return headerless; }


KcfHeader readKcfHeader(InStream& in, unsigned before) {
  HeaderBytes raw{};
  const std::size_t got = in.read(raw.data(), raw.size());
  KcfHeader h = KcfHeader::decode(raw);
  // A file too short for the magic counts as headerless too, so an empty one passes here and fails
  // later, when its records are read.
  headerless = got < sizeof Magic || !h.hasMagic();
  if (headerless) {
    h = legacyHeader();
    // The bytes taken as a header were the first colours, so the stream goes back to give them
    // again as records.
    if (!in.seek(0)) raise(ErrorRead);
  } else {
    if (got < HeaderSize) raise(ErrorRead);
    if (h.mark != PaletteMark || recordSize(h.bitsPerColor) == 0) raise(ErrorBadFile);
  }
  // With 30 groups before it, a file of 2 groups is accepted and one of 3 is refused.
  if (before + h.groupCount > unsigned{MaxGroups}) raise(ErrorTooManyGroups);
  if (h.colorCount > MaxColors) raise(ErrorBadFile);
  return h;
}

// The stream is checked once, after the loop, so `to` has already been written over when ErrorRead
// is raised.
void readKcfGroup(InStream& in, const KcfHeader& h, Rgb* to) {
  for (unsigned i = 0; i < h.colorCount; ++i) to[i] = readRecord(in, h.bitsPerColor);
  if (!in.good()) raise(ErrorRead);
}

bool scanKcf(const char* name, unsigned before, KcfHeader& h, Console* console, bool keep,
             std::uint32_t* unread) {
  return onKcf(name, before, h, console, fileBuffer, [&](InStream& in) {
    if (target::HoldsGroups && keep) {
      for (unsigned g = 0; g < h.groupCount; ++g) {
        // A group may have fewer colours than the row; clearing it first keeps an earlier file's
        // colours out of the rest.
        held[before + g].fill(Rgb{});
        readKcfGroup(in, h, held[before + g].data());
      }
    } else {
      const std::size_t size =
          std::size_t{h.groupCount} * h.colorCount * recordSize(h.bitsPerColor);
      if (in.skip(size) != size) raise(ErrorRead);
    }
    // A headerless file is its first 10 groups: what follows is said.
    if (unread != nullptr && headerless) {
      // Adds to the caller's count, which must therefore start at 0.
      for (std::size_t n; (n = in.skip(4096)) != 0;) *unread += static_cast<std::uint32_t>(n);
    }
  });
}

void printUnread(Console& console, const char* name, std::uint32_t unread) {
  if (unread == 0) return;
  console << name << ": " << unread << (unread == 1 ? " byte" : " bytes")
          << " after its 10 groups not read.";
  console.endLine();
}

// Groups take the upper 16 bits: 10 groups of 16 colours give 10 * 65536 + 16 = 655376.
std::uint32_t shapeOf(const KcfHeader& h) {
  return std::uint32_t{h.groupCount} << 16 | h.colorCount;
}

}  // namespace zova::pal
