#pragma once

// zova-pal's conversions: editors' palettes and KiSS palette files to a
// KiSS palette file, a KiSS palette file's groups to editors' formats, and
// an editor's palette to another format. Each returns the run's exit status.

#include "exchange/format.h"
#include "messages/console.h"
#include "options.h"

namespace zova::pal {

// Every input of `o` to the KiSS palette file `out`.
int toKcf(const Options& o, const char* out, Console& console);

// The KiSS palette file `in`'s group (or groups, with a "#") to `out`.
int fromKcf(const Options& o, const char* in, const char* out, exchange::Format format,
            Console& console);

// The editor's palette `in` to `out`.
int convert(const Options& o, const char* in, exchange::Format inFormat, const char* out,
            exchange::Format format, Console& console);

}  // namespace zova::pal
