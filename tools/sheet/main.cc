// zova-sheet FILE.kcf OUT.png: draws one palette file as a PNG swatch sheet.
// The file is read as zova reads it, with the same checks and the same
// lines on standard output.
#include <sys/stat.h>

#include <csignal>
#include <new>
#include <span>
#include <string_view>

#include "messages/error.h"
#include "palette/reader.h"
#include "platform.h"
#include "png_file.h"
#include "sheet.h"

namespace {

zova::PaletteStore store;
unsigned char fileBuffer[8192];

// Reads `name` into the store, or reports why it cannot be.
bool readFile(const char* name, zova::Console& console) {
  zova::XERR error;
  const bool read =
      zova::readPaletteFile(name, store, console, fileBuffer, sizeof fileBuffer, error);
  if (!read) zova::reportError(console, error);
  return read;
}

// A picture's name: ".png" (any case) after a name of at least one
// character, so that ".png" alone is no mistaken name.
bool endsWithPng(std::string_view name) {
  const std::size_t slash = name.find_last_of('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  if (name.size() < 5) return false;
  const std::string_view end = name.substr(name.size() - 4);
  for (std::size_t i = 0; i < 4; ++i) {
    const char c = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] - 'A' + 'a') : end[i];
    if (c != ".png"[i]) return false;
  }
  return true;
}

int sheet(std::span<char*> args, zova::Console& console) {
  // Arguments given the other way round, or a picture that would replace
  // anything but a picture, stop here: nothing is read or written.
  if (args.size() != 3 || !endsWithPng(args[2]) ||
      zova::sheet::examine(args[2]) == zova::sheet::Found::Other) {
    console << "usage : zova-sheet FILE.kcf OUT.png";
    console.endLine();
    return 255;
  }
  // A device or a FIFO is no palette file: reading one may never end.
  if (struct stat st {}; stat(args[1], &st) == 0 && !S_ISREG(st.st_mode)) {
    console << args[1] << " is not a regular file: not read.";
    console.endLine();
    return 1;
  }
  if (zova::sheet::examine(args[1]) == zova::sheet::Found::Png) {
    console << args[1] << " is a PNG picture, not a palette file.";
    console.endLine();
    return 1;
  }
  zova::clearStore(store);
  if (!readFile(args[1], console)) return 1;
  const zova::sheet::Image image = zova::sheet::drawSheet(store, args[1]);
  if (!zova::sheet::writePng(args[2], image.width, image.height, image.rgb)) {
    zova::reportError(console, {0, zova::ErrorOpen});
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  zova::FileConsole console(zova::platform::console());
  int status = 1;
  try {
    status = sheet(std::span<char*>(argv, static_cast<std::size_t>(argc)), console.console());
  } catch (const std::bad_alloc&) {
    console.console() << "zova-sheet: not enough memory.";
    console.console().endLine();
  }
  console.console().flush();
  return status;
}
