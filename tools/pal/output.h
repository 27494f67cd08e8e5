#pragma once

// zova-pal's outputs: written whole or not at all, and said.

#include "exchange/format.h"
#include "messages/console.h"
#include "palette/header.h"
#include "platform.h"
#include "state.h"
#include "stream.h"

namespace zova::pal {

// Says "VERB NAME: WHAT": `header` for a KiSS palette file, the palette
// for any other (what a file read holds, what a file written was given).
void printFile(Console& console, const char* verb, const char* name, exchange::Format format,
               const KcfHeader& header = {});

// Writes `name` with body(out), which returns false (reported) when an
// input it reads fails; a file there is replaced only once the new one is
// complete. `header` is what a KiSS palette file written is said to be.
template <class Body>
bool writeOutput(const char* name, exchange::Format format, Console& console, const KcfHeader& header,
                 Body&& body) {
  // A file this run makes is removed again when it cannot be completed.
  const bool made = !platform::exists(name);
  const platform::File file = platform::createOutput(name);
  if (file == platform::NoFile) {
    console << name << ": cannot be opened for writing.";
    console.endLine();
    return false;
  }
  FileDevice device(file);
  OutStream out(device, fileBuffer, sizeof fileBuffer);
  if (!body(out)) {
    platform::abandonOutput(file);
    if (made) platform::removeFile(name);
    return false;
  }
  std::int32_t error = 0;
  bool written = out.flush();
  if (!written) {
    error = out.error();
    platform::abandonOutput(file);
  } else {
    written = platform::commitOutput(file, name, error);
  }
  if (!written && made) platform::removeFile(name);
  if (!written) {
    console << name << ": cannot be written (system error " << error << ").";
    console.endLine();
    return false;
  }
  printFile(console, "wrote", name, format, header);
  return true;
}

// Writes the palette to `name` in `format`; false, reported, when it fails.
bool writePaletteOutput(const char* name, exchange::Format format, Console& console,
                        unsigned scale = 1);

// Reports an input that is no longer what its first read found; false.
bool changed(Console& console, const char* name);

// `pattern` with the first "#" of its last part replaced by `group`, into
// outName; false when it would not fit.
bool expandName(const char* pattern, int group);

}  // namespace zova::pal
