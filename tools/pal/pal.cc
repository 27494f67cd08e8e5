#include "pal.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "exchange/format.h"
#include "exchange/formats.h"
#include "exchange/kcf.h"
#include "messages/error.h"
#include "palette/reader.h"
#include "palette/writer.h"
#include "platform.h"
#include "target.h"

namespace zova::pal {
namespace {

using exchange::Format;

constexpr std::size_t MaxFiles = 64;
constexpr std::size_t MaxNameBytes = 512;

PaletteStore store;
exchange::Palette palette;
unsigned char fileBuffer[target::FileBufferSize];
char outName[MaxNameBytes];

struct Options {
  std::uint8_t bits = 0;  // 0: not given
  int group = -1;         // -1: not given
  Format format = Format::Unknown;
  const char* files[MaxFiles] = {};
  std::size_t fileCount = 0;
};

// Where zova's reader prints its lines: nowhere, zova-pal says its own.
struct Discard final : Sink {
  bool write(const unsigned char*, std::size_t, std::int32_t&) override { return true; }
};

// A file as a source that remembers whether a read failed, which a stream
// takes for the end of the file.
class CheckedFile final : public Source {
 public:
  explicit CheckedFile(platform::File file) : file_(file) {}
  std::ptrdiff_t read(unsigned char* to, std::size_t size) override {
    const std::ptrdiff_t n = platform::read(file_, to, size);
    if (n < 0) failed_ = true;
    return n;
  }
  bool failed() const { return failed_; }

 private:
  platform::File file_;
  bool failed_ = false;
};

void printUsage(Console& console) {
  console << "usage : zova-pal [-b12|-b24] FILE... OUT.kcf\n"
             "        zova-pal [-gN] [-fFORMAT] FILE OUT\n"
             "FORMAT : kcf, jasc (.pal), gimp (.gpl), riff, act (.act), aco (.aco),\n"
             "         paintnet (.txt), hex (.hex)";
  console.endLine();
}

int misuse(Console& console, const char* what, const char* name = nullptr) {
  if (name != nullptr) console << name << ": ";
  console << what;
  console.endLine();
  printUsage(console);
  return ExitUsage;
}

bool same(const char* a, const char* b) { return std::string_view(a) == std::string_view(b); }

// "-b12", "-g3", "-fgimp"; false for anything else.
bool readOption(const char* arg, Options& o) {
  const std::string_view value(arg + 2);
  switch (arg[1]) {
    case 'b':
      if (value != "12" && value != "24") return false;
      o.bits = value == "12" ? 12 : 24;
      return true;
    case 'g': {
      if (value.empty() || value.size() > 2) return false;
      int n = 0;
      for (const char c : value) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
      }
      if (n >= MaxGroups) return false;
      o.group = n;
      return true;
    }
    case 'f': o.format = exchange::formatByKeyword(value); return o.format != Format::Unknown;
    default: return false;
  }
}

void printColors(Console& console, std::uint32_t n) {
  console << n << (n == 1 ? " colour" : " colours");
}

void printKcf(Console& console, const KcfHeader& h) {
  console << "KiSS palette, " << std::uint32_t{h.groupCount}
          << (h.groupCount == 1 ? " group of " : " groups of ");
  printColors(console, h.colorCount);
  console << ", " << std::uint32_t{h.bitsPerColor} << " bits";
}

void printFile(Console& console, const char* verb, const char* name, Format format) {
  console << verb << " " << name << ": ";
  if (format == Format::Kcf) {
    printKcf(console, store.header);
  } else {
    console << exchange::describe(format) << ", ";
    printColors(console, palette.count);
  }
  console.endLine();
}

// The KCF reader's record in English.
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

// What an input's first bytes and name say it is; Unknown, reported, when
// it cannot be opened or told.
Format inputFormat(const char* name, Console& console) {
  const platform::File file = platform::openRead(name);
  if (file == platform::NoFile) {
    console << name << ": cannot be opened.";
    console.endLine();
    return Format::Unknown;
  }
  CheckedFile source(file);
  InStream in(source, fileBuffer, sizeof fileBuffer);
  exchange::Report report;
  Format format = Format::Unknown;
  XERR error;
  const bool told = recover([&] { format = exchange::detect(in, name, report); }, error);
  platform::close(file);
  if (!told) exchange::printReport(console, name, report);
  return told ? format : Format::Unknown;
}

// Reads the exchange file `name` into the palette; false, reported, when it
// cannot be.
bool readExchange(const char* name, Format format, exchange::Palette& into, Console* console) {
  const platform::File file = platform::openRead(name);
  if (file == platform::NoFile) {
    if (console != nullptr) {
      *console << name << ": cannot be opened.";
      console->endLine();
    }
    return false;
  }
  CheckedFile source(file);
  InStream in(source, fileBuffer, sizeof fileBuffer);
  exchange::Report report;
  XERR error;
  const bool read = recover([&] { exchange::read(format, in, into, report); }, error);
  platform::close(file);
  if (source.failed()) {
    if (console != nullptr) {
      *console << name << ": cannot be read.";
      console->endLine();
    }
    return false;
  }
  if (!read && console != nullptr) exchange::printReport(*console, name, report);
  return read;
}

bool readKcf(const char* name, Console* console) {
  Discard discard;
  unsigned char buffer[16];
  OutStream out(discard, buffer, sizeof buffer);
  Console quiet(out);
  XERR error;
  const bool read = readPaletteFile(name, store, quiet, fileBuffer, sizeof fileBuffer, error);
  if (!read && console != nullptr) printKcfError(*console, name, error);
  return read;
}

// True when `name` may take a new file of `format`: nothing is there, an
// empty file, or a palette file of that format. Uses the store (for a KiSS
// palette) or `scratch`.
bool mayReplace(const char* name, Format format, exchange::Palette& scratch) {
  const platform::File file = platform::openRead(name);
  if (file == platform::NoFile) return true;
  unsigned char head[exchange::SignatureBytes];
  CheckedFile source(file);
  InStream in(source, fileBuffer, sizeof fileBuffer);
  const std::size_t size = in.read(head, sizeof head);
  platform::close(file);
  if (source.failed()) return false;
  if (size == 0) return true;
  const Format signed_ = exchange::formatBySignature(head, size);
  if (signed_ != Format::Unknown) return signed_ == format;
  // Formats without a signature, and headerless KiSS palette files: the file
  // must read as one.
  if (format == Format::Kcf) {
    clearStore(store);
    return readKcf(name, nullptr);
  }
  if (format == Format::Jasc || format == Format::Gimp || format == Format::Riff) return false;
  return readExchange(name, format, scratch, nullptr);
}

// Writes the store (Kcf) or the palette to `name`, replacing a file there
// only once the new one is complete.
bool writeOutput(const char* name, Format format, Console& console) {
  const platform::File file = platform::createOutput(name);
  if (file == platform::NoFile) {
    console << name << ": cannot be opened for writing.";
    console.endLine();
    return false;
  }
  FileDevice device(file);
  OutStream out(device, fileBuffer, sizeof fileBuffer);
  if (format == Format::Kcf) {
    writePalette(out, store);
  } else {
    exchange::write(format, out, palette);
  }
  std::int32_t error = 0;
  bool written = out.flush();
  if (!written) {
    error = out.error();
    platform::abandonOutput(file);
  } else {
    written = platform::commitOutput(file, name, error);
  }
  if (!written) {
    console << name << ": cannot be written (system error " << error << ").";
    console.endLine();
    return false;
  }
  printFile(console, "wrote", name, format);
  return true;
}

// `pattern` with the first "#" of its last part replaced by `group`, into
// outName; false when it would not fit.
bool expandName(const char* pattern, int group) {
  const std::string_view p(pattern);
  std::size_t slash = p.find_last_of("/\\:");
  slash = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t hash = p.find('#', slash);
  char digits[3] = {};
  if (group >= 10) {
    digits[0] = static_cast<char>('0' + group / 10);
    digits[1] = static_cast<char>('0' + group % 10);
  } else {
    digits[0] = static_cast<char>('0' + group);
  }
  const std::size_t extra = hash == std::string_view::npos ? 0 : std::strlen(digits);
  if (p.size() + extra >= MaxNameBytes) return false;
  if (hash == std::string_view::npos) {
    std::memcpy(outName, p.data(), p.size());
    outName[p.size()] = '\0';
    return true;
  }
  std::memcpy(outName, p.data(), hash);
  std::memcpy(outName + hash, digits, extra);
  std::memcpy(outName + hash + extra, p.data() + hash + 1, p.size() - hash - 1);
  outName[p.size() - 1 + extra] = '\0';
  return true;
}

int toKcf(const Options& o, const char* out, Console& console) {
  if (!mayReplace(out, Format::Kcf, palette)) {
    return misuse(console, "exists and is not a KiSS palette file: not replaced.", out);
  }
  clearStore(store);
  for (std::size_t i = 0; i + 1 < o.fileCount; ++i) {
    const char* name = o.files[i];
    const Format format = inputFormat(name, console);
    if (format == Format::Unknown) return ExitFailed;
    if (format == Format::Kcf) {
      const std::uint32_t before = store.header.groupCount;
      if (!readKcf(name, &console)) return ExitFailed;
      const std::uint32_t added = store.header.groupCount - before;
      console << "read " << name << ": KiSS palette, " << added
              << (added == 1 ? " group" : " groups");
      console.endLine();
      continue;
    }
    if (!readExchange(name, format, palette, &console)) return ExitFailed;
    printFile(console, "read", name, format);
    if (!exchange::addGroup(store, palette)) {
      console << name << ": more than 32 groups in all.";
      console.endLine();
      return ExitFailed;
    }
  }
  store.header.bitsPerColor = o.bits != 0 ? o.bits : 24;
  return writeOutput(out, Format::Kcf, console) ? ExitOk : ExitFailed;
}

int fromKcf(const Options& o, const char* in, const char* out, Format format, Console& console) {
  clearStore(store);
  if (!readKcf(in, &console)) return ExitFailed;
  printFile(console, "read", in, Format::Kcf);
  const KcfHeader& h = store.header;
  if (h.groupCount == 0 || h.colorCount == 0) {
    console << in << ": no colours to convert.";
    console.endLine();
    return ExitFailed;
  }
  const bool each = o.group < 0 && std::string_view(out).find('#') != std::string_view::npos;
  if (o.group < 0 && !each && h.groupCount > 1) {
    return misuse(console, "more than one group: give -gN for one, or a # in OUT for each.", in);
  }
  if (o.group >= h.groupCount) {
    console << in << ": no group " << std::int32_t{o.group} << ".";
    console.endLine();
    return ExitFailed;
  }
  const int first = o.group >= 0 ? o.group : 0;
  const int last = each ? h.groupCount - 1 : first;
  // Every output is looked at before the first is written.
  for (int g = first; g <= last; ++g) {
    if (!expandName(out, g)) return misuse(console, "name too long.", out);
    if (same(outName, in)) return misuse(console, "is also the input.", outName);
    if (!mayReplace(outName, format, palette)) {
      return misuse(console, "exists and is not a palette of its format: not replaced.", outName);
    }
  }
  for (int g = first; g <= last; ++g) {
    expandName(out, g);
    exchange::fromStore(store, g, "", palette);
    exchange::setTitleFromName(palette, outName);
    if (!writeOutput(outName, format, console)) return ExitFailed;
  }
  return ExitOk;
}

int convert(const char* in, Format inFormat, const char* out, Format format, Console& console) {
  if (!mayReplace(out, format, palette)) {
    return misuse(console, "exists and is not a palette of its format: not replaced.", out);
  }
  if (!readExchange(in, inFormat, palette, &console)) return ExitFailed;
  printFile(console, "read", in, inFormat);
  if (palette.title[0] == '\0') exchange::setTitleFromName(palette, out);
  return writeOutput(out, format, console) ? ExitOk : ExitFailed;
}

int runOnce(std::span<const char* const> args, Console& console) {
  static Options o;
  o = Options();
  bool options = true;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const char* arg = args[i];
    if (options && same(arg, "--")) {
      options = false;
    } else if (options && arg[0] == '-' && arg[1] != '\0') {
      if (!readOption(arg, o)) return misuse(console, "not an option.", arg);
    } else if (o.fileCount == MaxFiles) {
      return misuse(console, "too many files.");
    } else {
      o.files[o.fileCount++] = arg;
    }
  }
  if (o.fileCount < 2) {
    printUsage(console);
    return ExitUsage;
  }
  const char* out = o.files[o.fileCount - 1];
  const Format format = o.format != Format::Unknown ? o.format : exchange::formatByName(out);
  if (format == Format::Unknown) {
    return misuse(console,
                  "unknown palette format: name it .kcf, .pal, .gpl, .act, .aco, "
                  ".txt or .hex, or give -fFORMAT.",
                  out);
  }
  for (std::size_t i = 0; i + 1 < o.fileCount; ++i) {
    if (same(o.files[i], out)) return misuse(console, "is also an input.", out);
  }
  if (format == Format::Kcf) {
    if (o.group >= 0)
      return misuse(console, "-g picks a group to convert from a KiSS palette file.");
    return toKcf(o, out, console);
  }
  if (o.bits != 0) return misuse(console, "-b sets the depth of a KiSS palette file written.");
  if (o.fileCount != 2) return misuse(console, "one file at a time converts to this format.", out);
  const char* in = o.files[0];
  const Format inFormat = inputFormat(in, console);
  if (inFormat == Format::Unknown) return ExitFailed;
  if (inFormat == Format::Kcf) return fromKcf(o, in, out, format, console);
  if (o.group >= 0) return misuse(console, "-g picks a group to convert from a KiSS palette file.");
  return convert(in, inFormat, out, format, console);
}

}  // namespace

int run(std::span<const char* const> args, Console& console) {
  const int status = runOnce(args, console);
  console.flush();
  return status;
}

}  // namespace zova::pal
