#include "palette/output.h"

#include <cerrno>
#include <fstream>

#include "messages/error.h"
#include "messages/texts.h"
#include "palette/writer.h"

namespace zova {

void prepareOutput(const char* name, const Overrides& overrides, PaletteStore& store,
                   std::ostream& console) {
  if (store.skipCount != 0) {
    console << text(Text::SkipCountBefore) << store.skipCount << text(Text::SkipCountAfter);
    endLine(console);
  }
  console << name << text(Text::Writing);
  endLine(console);

  KcfHeader& h = store.header;
  if (overrides.bits != 0) h.bitsPerColor = overrides.bits;
  if (overrides.groups != 0) h.groupCount = overrides.groups;
  if (overrides.colors != 0) h.colorCount = overrides.colors;
  printPaletteInfo(console, h.groupCount, h.colorCount, h.bitsPerColor);
}

void writeOutputFile(const char* name, const PaletteStore& store) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (!out) raise(ErrorOpen);
  // The stream keeps no error number; errno still holds the failed call's.
  errno = 0;
  if (!writePalette(out, store)) raise(ErrorFatal, errno);
  errno = 0;
  out.close();
  if (!out) raise(ErrorFatal, errno);
}

}  // namespace zova
