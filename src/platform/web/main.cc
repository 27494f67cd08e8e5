#include <cstddef>
#include <cstdint>
#include <span>

#include "imports.h"
#include "messages/error.h"
#include "messages/texts.h"
#include "palette/reader.h"
#include "palette/store.h"
#include "run.h"
#include "target.h"

// The module's entry points, called by web/zova.js. The arguments of a run
// go into two fixed areas, as a process's do: the vector of pointers and the
// bytes they point at. Their sizes bound one run as the system's argument
// limit does, and a run never grows the module's memory.

namespace {

constexpr std::size_t MaxArguments = 32768;
constexpr std::size_t ArgumentBytes = std::size_t{1} << 20;

const char* argumentVector[MaxArguments];
char argumentText[ArgumentBytes];

// A palette read on its own, for drawing: its own store and buffer, apart
// from the run's.
constinit zova::PaletteStore palette;
unsigned char paletteBuffer[zova::target::FileBufferSize];

// What zova_read_palette found, read by the JavaScript side as 32-bit words.
struct PaletteView {
  std::int32_t type;  // 0, or the error kind
  std::int32_t num;
  std::uint32_t groupCount;
  std::uint32_t colorCount;
  std::uint32_t bitsPerColor;
  const zova::Rgb* table;  // row g, colour c at table + g * rowBytes + 3 * c
  std::uint32_t rowBytes;
  std::uint32_t legacy;       // 1 for a headerless file
  std::uint32_t reservedSet;  // 1 for a header whose reserved bytes are not all 0
} view;
static_assert(sizeof(zova::Rgb) == 3, "the JavaScript side reads colours as three bytes");

// Hands what a run did to the JavaScript side as it happens.
class WebObserver final : public zova::RunObserver {
 public:
  void switchRead(std::size_t arg) override { send(zova::web::SwitchRead, arg); }
  void switchRefused(std::size_t arg, const zova::XERR& e) override {
    send(zova::web::SwitchRefused, arg, e);
  }
  void fileMerged(std::size_t arg, const zova::FileShape& s) override {
    const std::uint32_t words[zova::web::ObserveWords] = {
        s.groups, s.colors, s.bits, s.legacy, s.reservedSet, s.dropped, s.firstRow};
    send(zova::web::FileMerged, arg, {}, words);
  }
  void fileSkipped(std::size_t arg, const zova::XERR& e) override {
    send(zova::web::FileSkipped, arg, e);
  }
  void merged(const zova::PaletteCounts& c) override { counts(zova::web::Merged, c); }
  void outputCounts(const zova::PaletteCounts& c) override { counts(zova::web::OutputCounts, c); }
  void outputWritten() override { send(zova::web::OutputWritten, 0); }
  void outputFailed(const zova::XERR& e) override { send(zova::web::OutputFailed, 0, e); }

 private:
  static void send(zova::web::ObserveEvent event, std::size_t arg, const zova::XERR& e = {},
                   const std::uint32_t* words = nullptr) {
    zova::web::importObserve(event, static_cast<std::int32_t>(arg), e.type, e.num, words);
  }
  static void counts(zova::web::ObserveEvent event, const zova::PaletteCounts& c) {
    const std::uint32_t words[zova::web::ObserveWords] = {c.groups, c.colors, c.bits};
    send(event, 0, {}, words);
  }
};

struct TextView {
  const char* data;
  std::uint32_t size;
} textView;

// The language of a code from the JavaScript side: 0 Japanese, 1 English.
zova::Language language(std::int32_t code) {
  return code == 1 ? zova::Language::English : zova::Language::Japanese;
}

}  // namespace

ZOVA_EXPORT("zova_argument_vector") const char** zovaArgumentVector() { return argumentVector; }
ZOVA_EXPORT("zova_argument_text") char* zovaArgumentText() { return argumentText; }
ZOVA_EXPORT("zova_max_arguments") std::size_t zovaMaxArguments() { return MaxArguments; }
ZOVA_EXPORT("zova_argument_bytes") std::size_t zovaArgumentBytes() { return ArgumentBytes; }

// One run over the first `count` entries of the argument vector, the
// program's name first; told to the JavaScript side's observe where
// `observe` is not 0. Returns the exit status.
ZOVA_EXPORT("zova_run") int zovaRun(std::size_t count, int observe) {
  if (count == 0 || count > MaxArguments) return zova::ExitUsage;
  zova::FileConsole console(zova::platform::console());
  WebObserver observer;
  return zova::run(std::span<const char* const>(argumentVector, count), console.console(),
                   observe != 0 ? &observer : nullptr);
}

// Reads the file `name` into a cleared store. Its lines go to the console,
// and so does the report of a file that is rejected, as a run prints it.
ZOVA_EXPORT("zova_read_palette") const PaletteView* zovaReadPalette(const char* name) {
  zova::clearStore(palette);
  zova::FileConsole console(zova::platform::console());
  zova::XERR error;
  zova::FileShape shape;
  const bool read = zova::readPaletteFile(name, palette, console.console(), paletteBuffer,
                                          sizeof paletteBuffer, error, &shape);
  if (!read) zova::reportError(console.console(), error);
  console.console().flush();
  const zova::KcfHeader& h = palette.header;
  view = {read ? 0 : error.type,
          read ? 0 : error.num,
          h.groupCount,
          h.colorCount,
          h.bitsPerColor,
          &palette.colorTable[0][0],
          sizeof palette.colorTable[0],
          read && shape.legacy,
          read && shape.reservedSet};
  return &view;
}

// The fixed text of kind `kind` (zova::Text) in console bytes, in the
// language `code`: 0 Japanese, 1 English.
ZOVA_EXPORT("zova_text") const TextView* zovaText(std::int32_t kind, std::int32_t code) {
  const std::string_view t = zova::text(static_cast<zova::Text>(kind), language(code));
  textView = {t.data(), static_cast<std::uint32_t>(t.size())};
  return &textView;
}

// Prints the usage text in the language `code` to the console.
ZOVA_EXPORT("zova_usage") void zovaUsage(std::int32_t code) {
  zova::FileConsole console(zova::platform::console());
  zova::printUsage(console.console(), language(code));
}
