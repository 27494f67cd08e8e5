// zova-sheet FILE.kcf OUT.png: draws one palette file as a PNG swatch sheet.
// The file is read as zova reads it, with the same checks and the same
// lines on standard output.
#include <csignal>
#include <span>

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

int sheet(std::span<char*> args, zova::Console& console) {
  if (args.size() != 3) {
    console << "usage : zova-sheet FILE.kcf OUT.png";
    console.endLine();
    return 255;
  }
  zova::clearStore(store);
  if (!readFile(args[1], console)) return 1;
  const zova::sheet::Image image = zova::sheet::drawSheet(store);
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
  const int status =
      sheet(std::span<char*>(argv, static_cast<std::size_t>(argc)), console.console());
  console.console().flush();
  return status;
}
