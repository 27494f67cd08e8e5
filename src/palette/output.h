#pragma once

#include <cstddef>
#include <cstdint>

#include "messages/console.h"
#include "palette/store.h"
#include "platform.h"
#include "stream.h"

namespace zova {

// Forced values for the output; 0 leaves the merged value alone.
struct Overrides {
  std::uint8_t bits = 0;
  std::uint16_t groups = 0;
  std::uint16_t colors = 0;
};

// Prints the skip line (non-zero skip count only) and the output line,
// applies the overrides to the store's header and prints its summary.
// Raises nothing.
void prepareOutput(const char* name, const Overrides& overrides, PaletteStore& store,
                   Console& console);

// The output file of a run, written through `buffer`, which must outlive it.
class OutputFile {
 public:
  OutputFile(const char* name, unsigned char* buffer, std::size_t capacity)
      : name_(name), device_(platform::NoFile), out_(device_, buffer, capacity) {}

  // Opens the file, writes the store to it and closes it. Raises ErrorOpen
  // when it cannot be opened, ErrorBadFile from the writer or, leaving the
  // file untouched, when a store of depth 0 would replace an existing file, and ErrorFatal
  // with the system's error number (0 where unknown) when a write, the close
  // or the replacing of an existing file fails.
  void write(const PaletteStore& store);

  // After write raised: closes the file. A file that write created and that
  // a failed write or close left short (ErrorFatal) is removed, so that no
  // part of a palette is left under the name; an existing file written in
  // place keeps the bytes written so far; a file being replaced stays as it
  // was.
  void abandon();

 private:
  [[noreturn]] void fail(std::int32_t error);

  const char* name_;
  platform::File file_ = platform::NoFile;
  bool made_ = false;  // nothing stood under the name before write
  bool cut_ = false;   // made_, and a write or the close failed
  FileDevice device_;
  OutStream out_;
};

}  // namespace zova
