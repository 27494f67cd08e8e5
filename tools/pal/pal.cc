#include "pal.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "exchange/format.h"
#include "exchange/formats.h"
#include "exchange/notes.h"
#include "messages/error.h"
#include "palette/record.h"
#include "palette/writer.h"
#include "platform.h"
#include "target.h"

namespace zova::pal {
namespace {

using exchange::Format;

constexpr std::size_t MaxFiles = 64;
// An output's name with its group's number; DOS's command tail is at most
// 127 bytes.
constexpr std::size_t MaxNameBytes = target::HoldsGroups ? 512 : 160;

exchange::Palette palette;
// The output's buffer, and the inputs' until the output is open: smaller
// where the program's one segment holds everything.
unsigned char fileBuffer[target::HoldsGroups ? target::FileBufferSize : 256];
// The inputs' while the output is open: a KiSS palette file is written as
// its inputs are read again, a group at a time, so that no more than one
// group is held.
unsigned char inputBuffer[target::HoldsGroups ? 1024 : 256];
char outName[MaxNameBytes];
// Every group read, where the target has room for them; each row padded
// with black.
std::array<std::array<Rgb, MaxColors>, target::HoldsGroups ? MaxGroups : 0> held;

struct Options {
  std::uint8_t bits = 0;  // 0: not given
  int group = -1;         // -1: not given
  Format format = Format::Unknown;
  bool replace = false;  // -r: replace an output even where the new file loses some of it
  // An editor's palette as groups of `split` colours (-s16, -s256), or its
  // first 256 colours (-k); else one group of at most 256.
  std::uint16_t split = 0;
  bool keep = false;
  std::uint8_t scale = 1;  // -xN: pixels a side of each colour of a palette image written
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
  console << "usage : zova-pal [-b12|-b24] [-gN] [-s16|-s256|-k] [-r] FILE... OUT.kcf\n"
             "        zova-pal [-gN] [-k] [-xN] [-fFORMAT] [-r] FILE OUT\n"
             "FORMAT : kcf, jasc (.pal), gimp (.gpl), riff, act (.act), aco (.aco),\n"
             "         paintnet (.txt), hex (.hex), png, gif, ase";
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

// The same file by its text or by what the system says of the two names.
bool sameFile(const char* a, const char* b) { return same(a, b) || platform::sameFile(a, b); }

// Patterns are the shell's or the command line's to expand: an output
// named by one is refused, never taken as a name.
bool isPattern(const char* name) {
  const std::string_view n(name);
  return n.find_first_of("*?") != std::string_view::npos;
}

// "-b12", "-g3", "-fgimp"; false for anything else.
bool readOption(const char* arg, Options& o) {
  const std::string_view value(arg + 2);
  switch (arg[1]) {
    case 'b':
      if (value != "12" && value != "24") return false;
      o.bits = value == "12" ? 12 : 24;
      return true;
    case 'g': {
      // Any group number is an option; one the file lacks is its report.
      if (value.empty() || value.size() > 4) return false;
      int n = 0;
      for (const char c : value) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
      }
      o.group = n;
      return true;
    }
    case 'r': o.replace = true; return value.empty();
    case 's':
      if (value != "16" && value != "256") return false;
      o.split = value == "16" ? 16 : 256;
      return true;
    case 'k': o.keep = true; return value.empty();
    case 'x': {
      // ZOVAPAL.COM writes no images.
      if (!exchange::ImageFormatsBuilt || value.empty() || value.size() > 2) return false;
      unsigned n = 0;
      for (const char c : value) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<unsigned>(c - '0');
      }
      o.scale = static_cast<std::uint8_t>(n);
      return n >= 1 && n <= exchange::MaxImageScale;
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

// `header` for a KiSS palette file, the palette for any other.
void printFile(Console& console, const char* verb, const char* name, Format format,
               const KcfHeader& header = {}) {
  console << verb << " " << name << ": ";
  if (format == Format::Kcf) {
    printKcf(console, header);
  } else {
    // What a file read holds, what a file written was given.
    console << exchange::describe(format) << ", ";
    printColors(console, verb[0] == 'r' ? palette.total : palette.count);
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

// Reads the exchange file `name` into `into` through `buffer`, the colours
// that `window` keeps (by default the first 256 of any number);
// false, reported, when it cannot be.
template <std::size_t N>
bool readExchange(const char* name, Format format, exchange::Palette& into, Console* console,
                  unsigned char (&buffer)[N], const exchange::Window& window = {0, true}) {
  const platform::File file = platform::openRead(name);
  if (file == platform::NoFile) {
    if (console != nullptr) {
      *console << name << ": cannot be opened.";
      console->endLine();
    }
    return false;
  }
  CheckedFile source(file);
  InStream in(source, buffer, N);
  exchange::Report report;
  XERR error;
  const bool read = recover([&] { exchange::read(format, in, into, report, window); }, error);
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

// KiSS palette files are read here a group at a time, with the checks and
// records of zova's reader: a headerless file is 10 groups of 16 12-bit
// colours.

KcfHeader legacyHeader() {
  KcfHeader h;
  std::memcpy(h.magic.data(), Magic, sizeof Magic);
  h.mark = PaletteMark;
  h.bitsPerColor = LegacyBits;
  h.colorCount = LegacyColors;
  h.groupCount = LegacyGroups;
  return h;
}

// Reads the header at the stream's start, leaving the stream at the first
// record. Raises as zova's reader does; ErrorTooManyGroups when the file's
// groups and `before` are more than MaxGroups.
KcfHeader readKcfHeader(InStream& in, unsigned before) {
  HeaderBytes raw{};
  const std::size_t got = in.read(raw.data(), raw.size());
  KcfHeader h = KcfHeader::decode(raw);
  if (got < sizeof Magic || !h.hasMagic()) {
    h = legacyHeader();
    if (!in.seek(0)) raise(ErrorRead);
  } else {
    if (got < HeaderSize) raise(ErrorRead);
    if (h.mark != PaletteMark || recordSize(h.bitsPerColor) == 0) raise(ErrorBadFile);
  }
  if (before + h.groupCount > unsigned{MaxGroups}) raise(ErrorTooManyGroups);
  if (h.colorCount > MaxColors) raise(ErrorBadFile);
  return h;
}

// The next group's colorCount records into `to`; raises ErrorRead when the
// file ends early.
void readKcfGroup(InStream& in, const KcfHeader& h, Rgb* to) {
  for (unsigned i = 0; i < h.colorCount; ++i) to[i] = readRecord(in, h.bitsPerColor);
  if (!in.good()) raise(ErrorRead);
}

// Opens the KiSS palette file `name`, reads its header into `h` and runs
// body(in) on the rest, through `buffer`. False, reported to `console`
// where given, when the file cannot be opened or is refused.
template <std::size_t N, class Body>
bool onKcf(const char* name, unsigned before, KcfHeader& h, Console* console,
           unsigned char (&buffer)[N], Body&& body) {
  platform::File file = platform::NoFile;
  XERR error;
  const bool read = recover(
      [&] {
        file = platform::openRead(name);
        if (file == platform::NoFile) raise(ErrorOpen);
        FileDevice device(file);
        InStream in(device, buffer, N);
        h = readKcfHeader(in, before);
        body(in);
      },
      error);
  if (file != platform::NoFile) platform::close(file);
  if (!read && console != nullptr) printKcfError(*console, name, error);
  return read;
}

// Reads the whole KiSS palette file `name`, and where `keep` and the target
// holds groups, its groups into the held rows from `before`: false,
// reported, when zova would not merge it after `before` groups.
bool scanKcf(const char* name, unsigned before, KcfHeader& h, Console* console, bool keep) {
  return onKcf(name, before, h, console, fileBuffer, [&](InStream& in) {
    if (target::HoldsGroups && keep) {
      for (unsigned g = 0; g < h.groupCount; ++g) {
        held[before + g].fill(Rgb{});
        readKcfGroup(in, h, held[before + g].data());
      }
      return;
    }
    const std::size_t size = std::size_t{h.groupCount} * h.colorCount * recordSize(h.bitsPerColor);
    if (in.skip(size) != size) raise(ErrorRead);
  });
}

// True when `name` may take a new file of `format`: nothing is there, an
// empty file, or a palette file of that format. Uses `scratch` to read it.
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
  // A picture is no palette to replace: a PNG must read as a strip or grid,
  // and a GIF, whose table tells nothing, have a strip's shape.
  if constexpr (exchange::ImageFormatsBuilt) {
    if (signed_ == Format::Png && format == Format::Png)
      return readExchange(name, format, scratch, nullptr, fileBuffer);
    if (signed_ == Format::Gif && format == Format::Gif) {
      const unsigned width = head[6] | head[7] << 8, height = head[8] | head[9] << 8;
      return size >= 10 && height >= 1 && height <= exchange::MaxImageScale && width % height == 0;
    }
  }
  if (signed_ != Format::Unknown) return signed_ == format;
  // Formats without a signature, and headerless KiSS palette files: the file
  // must read as one.
  if (format == Format::Kcf) {
    KcfHeader h;
    return scanKcf(name, 0, h, nullptr, false);
  }
  if (format == Format::Jasc || format == Format::Gimp || format == Format::Riff) return false;
  return readExchange(name, format, scratch, nullptr, fileBuffer);
}

// What an existing output holds that a file of its format keeps: its
// colours (a KiSS palette file's groups, colours a group and depth), the
// colours that have names and the title.
struct Holding {
  bool known = false;  // the output exists and reads as a palette of its format
  bool kcf = false;    // a KiSS palette file
  std::uint32_t colors = 0;
  std::uint32_t groups = 0;
  std::uint32_t bits = 0;
  bool title = false;
  unsigned char named[MaxColors / 8] = {};  // the named colours, bit i % 8 of byte i / 8
};

// What the output `name` of `format` holds; read through `scratch`.
Holding holdingOf(const char* name, Format format, exchange::Palette& scratch) {
  Holding h;
  if (!platform::exists(name)) return h;
  if (format == Format::Kcf) {
    KcfHeader header;
    if (!scanKcf(name, 0, header, nullptr, false)) return h;
    h.known = true;
    h.kcf = true;
    h.groups = header.groupCount;
    h.colors = header.colorCount;
    h.bits = header.bitsPerColor;
    return h;
  }
  if (!readExchange(name, format, scratch, nullptr, fileBuffer)) return h;
  h.known = true;
  h.colors = scratch.total;
  h.title = scratch.title[0] != '\0';
  for (unsigned i = 0; i < scratch.count; ++i) {
    if (scratch.names[i][0] == '\0') continue;
    h.named[i / 8] = static_cast<unsigned char>(h.named[i / 8] | 1u << i % 8);
  }
  return h;
}

// True, reported, when the new file `made` (with `kcf` for a KiSS palette
// file) would lose something that `old`, the output it replaces, holds.
bool loses(Console& console, const char* name, const Holding& old, const exchange::Palette& made,
           const KcfHeader& kcf = {}) {
  if (!old.known) return false;
  const std::uint32_t colors = old.kcf ? kcf.colorCount : made.count;
  std::uint32_t names = 0;
  for (unsigned i = 0; i < old.colors && i < MaxColors; ++i) {
    if ((old.named[i / 8] >> i % 8 & 1) != 0 && (i >= made.count || made.names[i][0] == '\0'))
      ++names;
  }
  // Each said as: text, then the number and `after` where there is one,
  // then "of" and `unit` where there is one.
  struct Part {
    bool lost;
    const char* text;
    std::uint32_t n;
    const char* after;
    std::uint32_t of;
    const char* unit;
  };
  const Part parts[] = {
      {old.kcf && old.groups > kcf.groupCount, "", old.groups - kcf.groupCount, " of its ",
       old.groups, " groups"},
      {old.colors > colors, "", old.colors - colors, " of its ", old.colors,
       old.kcf ? " colours a group" : " colours"},
      {old.kcf && old.bits > kcf.bitsPerColor, "its ", old.bits, "-bit colours", 0, nullptr},
      {names != 0, "", names, names == 1 ? " colour name" : " colour names", 0, nullptr},
      {old.title && made.title[0] == '\0', "its title", 0, nullptr, 0, nullptr},
  };
  unsigned count = 0;
  for (const Part& p : parts) count += p.lost ? 1 : 0;
  if (count == 0) return false;
  console << name << ": exists, and the new file would lose ";
  unsigned said = 0;
  for (const Part& p : parts) {
    if (!p.lost) continue;
    // "a", "a and b", "a, b and c".
    if (said != 0) console << (said + 1 == count ? " and " : ", ");
    ++said;
    console << p.text;
    if (p.after != nullptr) console << p.n << p.after;
    if (p.unit != nullptr) console << p.of << p.unit;
  }
  console << ": not replaced (-r replaces it).";
  console.endLine();
  printUsage(console);
  return true;
}

// Says how many of the palette's texts were cut to fit, if any.
void printCuts(Console& console, const char* name, const exchange::Palette& p) {
  if (p.cut == 0) return;
  std::uint32_t names = 0;
  for (const unsigned char byte : p.cutNames) {
    for (unsigned bit = 0; bit < 8; ++bit) names += byte >> bit & 1;
  }
  console << name << ": ";
  if (names != p.cut) console << (names != 0 ? "the title and " : "the title");
  if (names != 0) console << names << (names == 1 ? " colour name" : " colour names");
  console << " cut to " << std::uint32_t{exchange::NameSize - 1} << " bytes.";
  console.endLine();
}

// Writes `name` with body(out), which returns false (reported) when an
// input it reads fails; a file there is replaced only once the new one is
// complete. `header` is what a KiSS palette file written is said to be.
template <class Body>
bool writeOutput(const char* name, Format format, Console& console, const KcfHeader& header,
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

bool writePaletteOutput(const char* name, Format format, Console& console, unsigned scale) {
  return writeOutput(name, format, console, {}, [&](OutStream& out) {
    exchange::write(format, out, palette, scale);
    return true;
  });
}

// Reports an input that is no longer what its first read found; false.
bool changed(Console& console, const char* name) {
  console << name << ": changed while it was read.";
  console.endLine();
  return false;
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

// An editor's palette read wide says what becomes of more than 256 colours
// (or, with -s, of any count): true when it can go on, else false, reported.
// `toKcf` when it goes to a KiSS palette file, where -s splits it.
bool fits(Console& console, const char* name, const Options& o, bool toKcf) {
  if (exchange::sayFit(console, name, palette.total, o.split, o.keep, toKcf)) return true;
  printUsage(console);
  return false;
}

// The groups an editor's palette of `total` colours gives.
unsigned groupsOf(const Options& o, std::uint32_t total) {
  return o.split == 0 ? 1 : static_cast<unsigned>((total + o.split - 1) / o.split);
}

// The colours of group `group` of an editor's palette, read wide.
exchange::Window windowOf(const Options& o, unsigned group) {
  return {std::uint32_t{group} * o.split, true};
}

// The colours of the palette just read through windowOf that its group holds.
unsigned groupColors(const Options& o, const exchange::Palette& p) {
  return o.split == 0 ? p.count : std::min<unsigned>(o.split, p.count);
}

// A KiSS palette file's groups and colours in 16 bits: at most 32 groups
// of 256 colours.
std::uint16_t shapeOf(const KcfHeader& h) {
  return static_cast<std::uint16_t>((h.groupCount & 0x3F) << 10 | (h.colorCount & 0x3FF));
}

// Every input is read once for the counts and checked (and its groups held,
// where they can be); where they are not held, the inputs are read again, a
// group at a time, while the output is written. The groups go out in input
// order, each padded with black to the largest group's colours.
int toKcf(const Options& o, const char* out, Console& console) {
  if (!mayReplace(out, Format::Kcf, palette)) {
    return misuse(console, "exists and is not a KiSS palette file: not replaced.", out);
  }
  const Holding old = holdingOf(out, Format::Kcf, palette);
  static Format formats[MaxFiles];
  // What a second read must find again: a KiSS palette file's shapeOf, an
  // editor's palette's colours.
  static std::uint16_t shapes[MaxFiles];
  KcfHeader merged;
  std::memcpy(merged.magic.data(), Magic, sizeof Magic);
  merged.mark = PaletteMark;
  const std::size_t inputs = o.fileCount - 1;
  for (std::size_t i = 0; i < inputs; ++i) {
    const char* name = o.files[i];
    const Format format = inputFormat(name, console);
    formats[i] = format;
    if (format == Format::Unknown) return ExitFailed;
    if (o.group >= 0 && format != Format::Kcf) {
      return misuse(console, "-g picks a group to convert from a KiSS palette file.");
    }
    if (format == Format::Kcf) {
      KcfHeader h;
      if (!scanKcf(name, merged.groupCount, h, &console, true)) return ExitFailed;
      shapes[i] = shapeOf(h);
      console << "read " << name << ": KiSS palette, " << std::uint32_t{h.groupCount}
              << (h.groupCount == 1 ? " group" : " groups");
      console.endLine();
      if (h.groupCount == 0 || h.colorCount == 0) {
        console << name << ": no colours to convert.";
        console.endLine();
        return ExitFailed;
      }
      if (o.group >= h.groupCount) {
        console << name << ": no group " << std::int32_t{o.group} << ".";
        console.endLine();
        return ExitFailed;
      }
      if (o.group > 0 && target::HoldsGroups) held[0] = held[o.group];
      const std::uint16_t groups = o.group >= 0 ? 1 : h.groupCount;
      merged.groupCount = static_cast<std::uint16_t>(merged.groupCount + groups);
      merged.colorCount = std::max(merged.colorCount, h.colorCount);
      // The reserved fields are merged as zova merges them.
      merged.reserved1 |= h.reserved1;
      merged.reserved2 |= h.reserved2;
      merged.reserved3 |= h.reserved3;
      for (std::size_t r = 0; r < merged.reserved4.size(); ++r)
        merged.reserved4[r] |= h.reserved4[r];
      continue;
    }
    if (!readExchange(name, format, palette, &console, fileBuffer)) return ExitFailed;
    printFile(console, "read", name, format);
    if constexpr (exchange::ImageFormatsBuilt) exchange::printNotes(console, name, palette);
    if (!fits(console, name, o, true)) return ExitUsage;
    const std::uint32_t total = palette.total;
    const unsigned groups = groupsOf(o, total);
    if (merged.groupCount + groups > unsigned{MaxGroups}) {
      console << name << ": more than 32 groups in all.";
      console.endLine();
      return ExitFailed;
    }
    for (unsigned g = 0; target::HoldsGroups && g < groups; ++g) {
      if (g > 0 && !readExchange(name, format, palette, &console, fileBuffer, windowOf(o, g))) {
        return ExitFailed;
      }
      if (palette.total != total) {
        changed(console, name);
        return ExitFailed;
      }
      held[merged.groupCount + g].fill(Rgb{});
      std::copy(palette.colors, palette.colors + groupColors(o, palette),
                held[merged.groupCount + g].begin());
    }
    shapes[i] = static_cast<std::uint16_t>(total);
    merged.groupCount = static_cast<std::uint16_t>(merged.groupCount + groups);
    merged.colorCount = std::max<std::uint16_t>(
        merged.colorCount, static_cast<std::uint16_t>(std::min<std::uint32_t>(
                               total, o.split != 0 ? o.split : MaxColors)));
  }
  merged.bitsPerColor = o.bits != 0 ? o.bits : 24;
  if (!o.replace && loses(console, out, old, palette, merged)) return ExitUsage;
  const unsigned bits = merged.bitsPerColor;
  const bool written = writeOutput(out, Format::Kcf, console, merged, [&](OutStream& kcf) {
    writeHeader(kcf, merged);
    // Writes `count` colours of palette.colors, then black to a full group.
    const auto writeGroup = [&](unsigned count) {
      for (unsigned c = 0; c < merged.colorCount; ++c)
        writeRecord(kcf, c < count ? palette.colors[c] : Rgb{}, bits);
    };
    if (target::HoldsGroups) {
      for (unsigned g = 0; g < merged.groupCount; ++g) {
        for (unsigned c = 0; c < merged.colorCount; ++c) writeRecord(kcf, held[g][c], bits);
      }
      return true;
    }
    for (std::size_t i = 0; i < inputs && kcf.good(); ++i) {
      const char* name = o.files[i];
      bool same = true;
      if (formats[i] == Format::Kcf) {
        KcfHeader h;
        const bool read = onKcf(name, 0, h, &console, inputBuffer, [&](InStream& in) {
          same = shapeOf(h) == shapes[i];
          for (unsigned g = 0; same && g < h.groupCount && kcf.good(); ++g) {
            readKcfGroup(in, h, palette.colors);
            if (o.group < 0 || g == static_cast<unsigned>(o.group)) writeGroup(h.colorCount);
          }
        });
        if (!read) return false;
      } else {
        const unsigned groups = groupsOf(o, shapes[i]);
        for (unsigned g = 0; same && g < groups && kcf.good(); ++g) {
          if (!readExchange(name, formats[i], palette, &console, inputBuffer, windowOf(o, g))) {
            return false;
          }
          same = palette.total == shapes[i];
          if (same) writeGroup(groupColors(o, palette));
        }
      }
      if (!same) return changed(console, name);
    }
    return true;
  });
  return written ? ExitOk : ExitFailed;
}

int fromKcf(const Options& o, const char* in, const char* out, Format format, Console& console) {
  KcfHeader h;
  if (!scanKcf(in, 0, h, &console, true)) return ExitFailed;
  printFile(console, "read", in, Format::Kcf, h);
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
    if (isPattern(outName)) return misuse(console, "a pattern cannot name the output.", outName);
    if (sameFile(outName, in)) return misuse(console, "is also the input.", outName);
    if (!mayReplace(outName, format, palette)) {
      return misuse(console, "exists and is not a palette of its format: not replaced.", outName);
    }
    if (!o.replace) {
      const Holding old = holdingOf(outName, format, palette);
      // The new file: the group's colours, no names, titled by its name.
      exchange::clear(palette);
      palette.count = h.colorCount;
      exchange::setTitleFromName(palette, outName);
      if (loses(console, outName, old, palette)) return ExitUsage;
    }
  }
  for (int g = first; g <= last; ++g) {
    expandName(out, g);
    exchange::clear(palette);
    if (target::HoldsGroups) {
      std::copy(held[g].begin(), held[g].begin() + h.colorCount, palette.colors);
    } else {
      KcfHeader again;
      const bool read = onKcf(in, 0, again, &console, fileBuffer, [&](InStream& kcf) {
        if (again != h) return;
        const std::size_t before = std::size_t{h.colorCount} * recordSize(h.bitsPerColor) * g;
        if (kcf.skip(before) != before) raise(ErrorRead);
        readKcfGroup(kcf, h, palette.colors);
      });
      if (!read) return ExitFailed;
      if (again != h) {
        changed(console, in);
        return ExitFailed;
      }
    }
    palette.count = h.colorCount;
    palette.columns = 16;
    exchange::setTitleFromName(palette, outName);
    if (!writePaletteOutput(outName, format, console, o.scale)) return ExitFailed;
  }
  return ExitOk;
}

int convert(const Options& o, const char* in, Format inFormat, const char* out, Format format,
            Console& console) {
  if (!mayReplace(out, format, palette)) {
    return misuse(console, "exists and is not a palette of its format: not replaced.", out);
  }
  const Holding old = holdingOf(out, format, palette);
  if (!readExchange(in, inFormat, palette, &console, fileBuffer)) return ExitFailed;
  printFile(console, "read", in, inFormat);
  if constexpr (exchange::ImageFormatsBuilt) exchange::printNotes(console, in, palette);
  if (!fits(console, in, o, false)) return ExitUsage;
  printCuts(console, in, palette);
  // The input's own title and columns where it has them.
  if (palette.title[0] == '\0') exchange::setTitleFromName(palette, out);
  if (palette.columns == 0) palette.columns = 16;
  if (!o.replace && loses(console, out, old, palette)) return ExitUsage;
  return writePaletteOutput(out, format, console, o.scale) ? ExitOk : ExitFailed;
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
                  ".txt, .hex, .png, .gif or .ase, or give -fFORMAT.",
                  out);
  }
  if (isPattern(out)) return misuse(console, "a pattern cannot name the output.", out);
  if (!exchange::ImageFormatsBuilt &&
      (format == Format::Png || format == Format::Gif || format == Format::Ase)) {
    exchange::Report report;
    report.problem = exchange::Problem::NoImageRoom;
    exchange::printReport(console, out, report);
    return ExitFailed;
  }
  if (o.split != 0 && o.keep) return misuse(console, "-s splits a palette and -k cuts it: give one.");
  for (std::size_t i = 0; i + 1 < o.fileCount; ++i) {
    if (sameFile(o.files[i], out)) return misuse(console, "is also an input.", out);
  }
  if (format == Format::Kcf) {
    if (o.group >= 0 && o.fileCount != 2)
      return misuse(console, "-g picks a group to convert from a KiSS palette file.");
    return toKcf(o, out, console);
  }
  if (o.bits != 0) return misuse(console, "-b sets the depth of a KiSS palette file written.");
  if (o.split != 0) return misuse(console, "-s splits a palette into groups of a KiSS palette file.");
  if constexpr (exchange::ImageFormatsBuilt) {
    if (o.scale != 1 && format != Format::Png && format != Format::Gif)
      return misuse(console, "-x enlarges a .png or .gif written.");
  }
  if (o.fileCount != 2) return misuse(console, "one file at a time converts to this format.", out);
  const char* in = o.files[0];
  const Format inFormat = inputFormat(in, console);
  if (inFormat == Format::Unknown) return ExitFailed;
  if (inFormat == Format::Kcf) return fromKcf(o, in, out, format, console);
  if (o.group >= 0) return misuse(console, "-g picks a group to convert from a KiSS palette file.");
  return convert(o, in, inFormat, out, format, console);
}

}  // namespace

int run(std::span<const char* const> args, Console& console) {
  const int status = runOnce(args, console);
  console.flush();
  return status;
}

}  // namespace zova::pal
