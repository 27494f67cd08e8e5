#include "palette/output.h"

#include "messages/error.h"
#include "messages/texts.h"
#include "palette/writer.h"

namespace zova {

void prepareOutput(const char* name, const Overrides& overrides, PaletteStore& store,
                   Console& console) {
  if (store.skipCount != 0) {
    console << text(Text::SkipCountBefore) << std::uint32_t{store.skipCount}
            << text(Text::SkipCountAfter);
    console.endLine();
  }
  console << name << text(Text::Writing);
  console.endLine();

  KcfHeader& h = store.header;
  if (overrides.bits != 0) h.bitsPerColor = overrides.bits;
  if (overrides.groups != 0) h.groupCount = overrides.groups;
  if (overrides.colors != 0) h.colorCount = overrides.colors;
  printPaletteInfo(console, h.groupCount, h.colorCount, h.bitsPerColor);
}

void OutputFile::write(const PaletteStore& store) {
  // Depth 0: no input was read and no depth forced. Such a palette never
  // takes the place of a file: a mistyped input name would cost the old one.
  if (store.header.bitsPerColor == 0 && platform::isExistingFile(name_)) raise(ErrorBadFile);
  const bool absent = !platform::exists(name_);
  file_ = platform::createOutput(name_);
  if (file_ == platform::NoFile) raise(ErrorOpen);
  made_ = absent;
  device_ = FileDevice(file_);
  writePalette(out_, store);
  // A new file that a failed write leaves short goes; one the writer
  // refused (ErrorBadFile) keeps its header, as it always has.
  if (!out_.flush()) fail(out_.error());
  const platform::File file = file_;
  file_ = platform::NoFile;  // closed by the commit, whatever it says
  std::int32_t error = 0;
  if (!platform::commitOutput(file, name_, error)) fail(error);
}

void OutputFile::fail(std::int32_t error) {
  cut_ = made_;
  raise(ErrorFatal, error);
}

void OutputFile::abandon() {
  if (file_ != platform::NoFile) {
    out_.flush();
    platform::abandonOutput(file_);
    file_ = platform::NoFile;
  }
  if (cut_) platform::removeFile(name_);
  cut_ = false;
}

}  // namespace zova
