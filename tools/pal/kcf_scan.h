#pragma once

// KiSS palette files as zova-pal reads them: a group at a time, with the
// checks and records of zova's reader; a headerless file is 10 groups of
// 16 12-bit colours.

#include <cstddef>
#include <cstdint>

#include "files.h"
#include "messages/console.h"
#include "messages/error.h"
#include "palette/header.h"
#include "stream.h"

namespace zova::pal {

// The KCF reader's record in English.
void printKcfError(Console& console, const char* name, const XERR& error);

// Reads the header at the stream's start, leaving the stream at the first
// record. Raises as zova's reader does; ErrorTooManyGroups when the file's
// groups and `before` are more than MaxGroups.
KcfHeader readKcfHeader(InStream& in, unsigned before);

// True when the last header readKcfHeader read was a headerless file's.
bool wasHeaderless();

// The next group's colorCount records into `to`; raises ErrorRead when the
// file ends early.
void readKcfGroup(InStream& in, const KcfHeader& h, Rgb* to);

// Opens the KiSS palette file `name`, reads its header into `h` and runs
// body(in) on the rest, through `buffer`. False, reported to `console`
// where given, when the file cannot be opened or is refused.
template <std::size_t N, class Body>
bool onKcf(const char* name, unsigned before, KcfHeader& h, Console* console,
           unsigned char (&buffer)[N], Body&& body) {
  Input input(buffer, N);
  if (!input.open(name, console)) return false;
  XERR error;
  const bool read = recover(
      [&] {
        h = readKcfHeader(input.in(), before);
        body(input.in());
      },
      error);
  if (!read && console != nullptr) printKcfError(*console, name, error);
  return read;
}

// Reads the whole KiSS palette file `name`, and where `keep` and the target
// holds groups, its groups into the held rows from `before`: false,
// reported, when zova would not merge it after `before` groups. Counts in
// `unread`, where given, the bytes after a headerless file's groups.
bool scanKcf(const char* name, unsigned before, KcfHeader& h, Console* console, bool keep,
             std::uint32_t* unread = nullptr);

// Says that `unread` bytes after a headerless file's groups were not read.
void printUnread(Console& console, const char* name, std::uint32_t unread);

// A KiSS palette file's groups and colours in one number.
std::uint32_t shapeOf(const KcfHeader& h);

}  // namespace zova::pal
