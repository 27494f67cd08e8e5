/*
 * Opens the tool's inputs and reads editors' palettes from them. Input::open streams a regular
 * file through the caller's buffer and, where the target has room, serves other inputs from one
 * shared block, so inputFormat can look at a pipe and readExchange can still read it from its
 * first byte. Both run the parsers inside recover, which turns a raised error into a plain result.
 */
#include "files.h"

#include <string_view>

#include "exchange/formats.h"
#include "messages/error.h"
#include "state.h"
#include "target.h"

namespace zova::pal {
namespace {

// An input that is not a regular file (a pipe, <(...)) gives its bytes
// once: they are held here, where the target has room, for every read of
// the run. One at a time: each input is read to its end before the next.
constexpr std::size_t PipeBytes = target::HoldsGroups ? std::size_t{8} << 20 : 1;
unsigned char piped[PipeBytes];
std::size_t pipedSize = 0;
const char* pipedName = nullptr;

}  // namespace

using exchange::Format;

bool Input::open(const char* name, Console* console) {
  // A second open of a held input must not touch the system, since its bytes are already used up;
  // the match is by the name's text alone.
  if (pipedName != nullptr && std::string_view(pipedName) == name) {
    in_ = InStream(piped, pipedSize);
    return true;
  }
  file_ = platform::openRead(name);
  if (file_ == platform::NoFile) return say(console, name, "cannot be opened.");
  if (platform::isExistingFile(name)) {
    source_ = CheckedFile(file_);
    in_ = InStream(source_, buffer_, size_);
    return true;
  }
  // Its bytes could not be read again: hold them, or refuse it.
  if (!target::HoldsGroups) return say(console, name, "not a regular file.");
  // Forgotten before the block is overwritten, so that a read failing half way leaves no name
  // matching partial bytes.
  pipedName = nullptr;
  std::size_t n = 0;
  for (;;) {
    const std::ptrdiff_t got = platform::read(file_, piped + n, PipeBytes - n);
    if (got < 0) return say(console, name, "cannot be read.");
    if (got == 0) break;
    n += static_cast<std::size_t>(got);
    // With the block full, a further read would ask for 0 bytes and look like the end; one byte
    // read elsewhere tells an input of exactly 8 MiB from a longer one.
    if (n == PipeBytes) {
      unsigned char more = 0;
      const std::ptrdiff_t past = platform::read(file_, &more, 1);
      if (past < 0) return say(console, name, "cannot be read.");
      if (past > 0) return say(console, name, "not a regular file, and longer than 8 MiB.");
      break;
    }
  }
  // Only the pointer is kept, so the name's text must outlive later opens.
  pipedName = name;
  pipedSize = n;
  in_ = InStream(piped, n);
  return true;
}

bool same(const char* a, const char* b) { return std::string_view(a) == std::string_view(b); }

bool sameFile(const char* a, const char* b) { return same(a, b) || platform::sameFile(a, b); }

bool isPattern(const char* name) {
  const std::string_view n(name);
  return n.find_first_of("*?") != std::string_view::npos;
}

Format inputFormat(const char* name, Console& console) {
  Input input(fileBuffer, sizeof fileBuffer);
  if (!input.open(name, &console)) return Format::Unknown;
  exchange::Report report;
  Format format = Format::Unknown;
  XERR error;
  const bool told = recover([&] { format = exchange::detect(input.in(), name, report); }, error);
  if (!told) exchange::printReport(console, name, report);
  return told ? format : Format::Unknown;
}

bool readExchange(const char* name, Format format, exchange::Palette& into, Console* console,
                  unsigned char* buffer, std::size_t size, const exchange::Window& window) {
  Input input(buffer, size);
  if (!input.open(name, console)) return false;
  exchange::Report report;
  XERR error;
  const bool read =
      recover([&] { exchange::read(format, input.in(), into, report, window); }, error);
  // Checked before the parser's own result: a failed read looks like the end of the file, so the
  // parser may have accepted a cut palette or blamed its format.
  if (input.failed()) {
    if (console != nullptr) {
      *console << name << ": cannot be read.";
      console->endLine();
    }
    return false;
  }
  if (!read && console != nullptr) exchange::printReport(*console, name, report);
  return read;
}

}  // namespace zova::pal
