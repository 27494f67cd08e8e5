#pragma once

// The KiSS groups that a palette read with .ase groups makes: each .ase
// group one KiSS group, and the colours outside any group one more, where
// the first of them is. Built where the image formats are.

#include <cstdint>

#include "exchange/palette.h"
#include "messages/console.h"

namespace zova::exchange {

// Takes each KiSS group made, in order.
class KissGroupSink {
 public:
  virtual void add(const Rgb* colors, std::uint32_t count) = 0;

 protected:
  ~KissGroupSink() = default;
};

// The KiSS groups of `palette` (swatches.count != 0), handed to `sink`
// where given. A group of more colours than `split` (16 or 256, or 0) is
// split into groups of `split`; with no split, one of more than 256 is cut
// to its first 256 with `keep` and else refused. An empty group makes none.
// With `console`, what was made is said for the file `name`. Returns the
// groups made, or 0 for a refusal (said).
std::uint32_t kissGroups(const Palette& palette, std::uint32_t split, bool keep,
                         KissGroupSink* sink, Console* console, const char* name);

}  // namespace zova::exchange
