// zova-doll DOLL.cnf OUT.png: draws the sets of a KiSS doll as a PNG, with
// any of its palette files replaced by another (a merged one, say). The
// doll may be a folder's files or an LZH archive's.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "archive_files.h"
#include "doll/draw.h"
#include "doll/play.h"
#include "events.h"
#include "folder_files.h"
#include "messages/console.h"
#include "options.h"
#include "picture.h"
#include "platform.h"
#include "png_file.h"

namespace {

namespace fs = std::filesystem;
using namespace zova::doll;

// Unpacks the archive the doll is in and finds its configuration, saying
// what is wrong; false when there is nothing to draw.
bool readArchive(const zova::dolltool::Options& o, zova::dolltool::ArchiveFiles& archive,
                 zova::Console& console) {
  using Outcome = zova::dolltool::ArchiveFiles::Outcome;
  const char* name = o.archive.c_str();
  const Outcome outcome = archive.read(o.archive);
  const char* fault = archive.faultName().c_str();
  // Every fault's line begins with the archive's name.
  if (outcome != Outcome::Read && outcome != Outcome::Unsupported) printName(console, name);
  switch (outcome) {
    case Outcome::Read: break;
    case Outcome::CannotRead:
      console << " cannot be read.";
      break;
    case Outcome::NotRegular:
      console << " is not a regular file: not read.";
      break;
    case Outcome::NotAnArchive:
      console << " is not an LZH archive.";
      break;
    case Outcome::Damaged:
      console << ": ";
      printName(console, fault);
      console << " is damaged; it and the files after it are left out.";
      break;
    case Outcome::TooLarge:
      if (*fault == '\0') {
        console << " is too large to unpack.";
        break;
      }
      console << ": ";
      printName(console, fault);
      console << " is too large to unpack; it and the files after it are left out.";
      break;
    case Outcome::EndsEarly:
      console << ": the archive ends early, inside a file header; the files from there on are "
                 "left out.";
      break;
    case Outcome::BadHeader:
      console << ": a file header is damaged; the files from there on are left out.";
      break;
    case Outcome::UnknownMethod:
      console << ": ";
      printName(console, fault);
      console << " is packed with " << archive.method()
              << ", which zova-doll cannot unpack; it and the files after it are left out.";
      break;
    case Outcome::TooMany:
      console << ": ";
      printName(console, fault);
      console << " is past the " << std::int32_t{zova::dolltool::MaxArchiveFiles}
              << " files a doll holds; it and the files after it are left out.";
      break;
    case Outcome::Unsupported:
      console << "zova-doll was built without LZH archives: unpack ";
      printName(console, name);
      console << " first.";
      break;
  }
  if (outcome != Outcome::Read) console.endLine();
  switch (outcome) {
    case Outcome::CannotRead:
    case Outcome::NotRegular:
    case Outcome::NotAnArchive:
    case Outcome::Unsupported: return false;
    case Outcome::TooLarge:
      if (*fault == '\0') return false;
      break;
    default: break;
  }
  if (archive.chooseConfiguration(o.member)) return true;
  printName(console, name);
  if (o.member.empty()) {
    console << " holds no configuration (.cnf).";
  } else {
    console << " holds no ";
    printName(console, o.member.c_str());
    console << ".";
  }
  console.endLine();
  return false;
}

Config config;
DollScratch scratch;
Reports reports;
Play play;

// The file of events is read whole, up to this size.
constexpr std::uintmax_t MaxEventsBytes = std::uintmax_t{1} << 20;

// Reads and checks the file of events, saying what is wrong; false when it
// cannot be played.
bool readEventFile(const std::string& name, std::vector<zova::dolltool::Step>& steps,
                   zova::Console& console) {
  std::error_code error;
  const fs::file_status status = fs::status(name, error);
  const char* fault = nullptr;
  std::string text;
  if (error || !fs::exists(status)) {
    fault = " cannot be read.";
  } else if (!fs::is_regular_file(status)) {
    fault = " is not a regular file: not read.";
  } else if (fs::file_size(name, error) > MaxEventsBytes || error) {
    fault = " is larger than 1 MiB: not read.";
  } else {
    std::ifstream in(name, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
    if (!in && !in.eof()) fault = " cannot be read.";
  }
  int bad = 0;
  if (fault == nullptr && zova::dolltool::readEvents(text, steps, bad)) return true;
  printName(console, name.c_str());
  if (fault != nullptr) {
    console << fault;
  } else {
    console << ":" << bad << ": not an event zova-doll plays.";
  }
  console.endLine();
  return false;
}

// The rows of the sheet of every set: each band made when its first row is
// asked for, its sets drawn then.
class SheetRows final : public zova::sheet::Rows {
 public:
  using Draw = std::function<bool(int set, SetInfo& info)>;
  // `draw` draws a set into the canvas whose pixels are at `canvas`; the
  // sheet shows the sets `sets`, in that order.
  SheetRows(const zova::dolltool::Layout& layout, zova::dolltool::Picture& band,
            const std::uint8_t* canvas, Draw draw, const std::vector<int>& sets)
      : layout_(layout), band_(band), canvas_(canvas), draw_(std::move(draw)), sets_(sets) {}

  // Begins with band 0, set 0 already drawn (`info`). The band's storage
  // is kept from then on: nothing is allocated while the rows are asked for.
  void start(const SetInfo& info) {
    band_.rgb.reserve(static_cast<std::size_t>(layout_.sheetWidth) *
                      (layout_.cellHeight + 2 * zova::dolltool::Margin) * 3);
    zova::dolltool::startBand(layout_, 0, band_);
    zova::dolltool::placeSet(layout_, 0, sets_[0], info.group, canvas_, band_);
    fill(0, 1);
  }

  const std::uint8_t* row(int y) override {
    while (y >= layout_.bandTop(current_ + 1)) {
      ++current_;
      zova::dolltool::startBand(layout_, current_, band_);
      fill(current_, 0);
    }
    const int inBand = y - layout_.bandTop(current_);
    return band_.rgb.data() + static_cast<std::size_t>(inBand) * band_.width * 3;
  }

 private:
  // Draws and places the sets of band `b` from its `from`th on.
  void fill(int b, int from) {
    for (int k = from; k < zova::dolltool::SetsPerRow; ++k) {
      const int at = b * zova::dolltool::SetsPerRow + k;
      if (at >= layout_.count) break;
      SetInfo info;
      const bool drawn = draw_(sets_[at], info);
      zova::dolltool::placeSet(layout_, k, sets_[at], info.group, drawn ? canvas_ : nullptr,
                               band_);
    }
  }

  const zova::dolltool::Layout& layout_;
  zova::dolltool::Picture& band_;
  const std::uint8_t* canvas_;
  Draw draw_;
  const std::vector<int>& sets_;
  int current_ = 0;
};

int drawDoll(const std::vector<std::string>& args, zova::Console& console) {
  const zova::dolltool::Options o = zova::dolltool::readOptions(args);
  // Arguments given the other way round, or a picture that would replace
  // anything but a picture, stop here: nothing is read or written.
  if (!o.valid || zova::sheet::examine(o.output) == zova::sheet::Found::Other) {
    if (!o.fault.empty()) {
      console << "zova-doll: ";
      printName(console, o.fault.c_str());
      console.endLine();
    }
    console << zova::dolltool::Usage;
    console.endLine();
    return 255;
  }
  if (zova::sheet::examine(o.cnf) == zova::sheet::Found::Png) {
    printName(console, o.cnf.c_str());
    console << " is a PNG picture, not a configuration.";
    console.endLine();
    return 1;
  }
  zova::dolltool::FolderFiles folder(fs::path(o.cnf).parent_path().string());
  zova::dolltool::ArchiveFiles archive;
  const bool inArchive = !o.archive.empty();
  if (inArchive && !readArchive(o, archive, console)) return 1;
  std::vector<zova::dolltool::Step> steps;
  if (!o.events.empty() && !readEventFile(o.events, steps, console)) return 1;
  DollFiles& files = inArchive ? static_cast<DollFiles&>(archive) : folder;
  const bool loaded = loadDoll(inArchive ? archive.configuration() : o.cnf.c_str(), files, config,
                               scratch, reports);
  if (loaded) {
    play.open(config, files, reports);
    for (const zova::dolltool::Step& step : steps) zova::dolltool::playStep(step, play);
    const std::uint64_t after = o.after < 0 ? 0 : static_cast<std::uint64_t>(o.after);
    if (after > play.now()) play.pass(static_cast<std::uint32_t>(after - play.now()));
  }
  std::vector<Replacement> replacements;
  for (const auto& [from, to] : o.replacements) replacements.push_back({from.c_str(), to.c_str()});

  const std::size_t pixels = static_cast<std::size_t>(config.width) * config.height;
  std::vector<std::uint8_t> rgb(pixels * 3);
  Canvas canvas{pixels, rgb.data(), nullptr, nullptr};
  // A set no cel names is one a viewer does not offer: not drawn, and
  // reported where it was asked for or has a set line.
  std::vector<int> sets;
  if (loaded) {
    const int from = o.set < 0 ? 0 : o.set;
    const int to = o.set < 0 ? MaxSets - 1 : o.set;
    for (int s = from; s <= to; ++s) {
      if (setHasCels(config, s)) {
        sets.push_back(s);
        if (o.set >= 0 && !config.sets[s].given) {
          reports.add(Problem::NoSetLine, 0, nullptr, s, o.group >= 0);
        }
      } else if (o.set >= 0 || config.sets[s].given) {
        reports.add(Problem::EmptySet, config.sets[s].line, nullptr, s);
      }
    }
  }
  auto draw = [&](int set, SetInfo& info) {
    return drawSet(config, set, replacements.data(), static_cast<int>(replacements.size()), files,
                   canvas, info, scratch, reports, o.group);
  };
  // One set is written as drawn. Every set is written band by band, each
  // band's sets drawn as the picture's rows reach it: one band and one set
  // in memory, however many sets there are.
  SetInfo info;
  const bool first = !sets.empty() && draw(sets[0], info);
  const zova::dolltool::Layout sheet =
      zova::dolltool::layout(static_cast<int>(sets.size()), config.width, config.height);
  zova::dolltool::Picture band;
  SheetRows rows(sheet, band, rgb.data(), draw, sets);
  bool written = false;
  if (first && o.set >= 0) {
    written = zova::sheet::writePng(o.output, canvas.width, canvas.height, rgb);
  } else if (first) {
    rows.start(info);
    written = zova::sheet::writePng(o.output, sheet.sheetWidth, sheet.sheetHeight, rows);
  }
  // An archive's reports name its configuration after a "#".
  const std::string shown = inArchive ? o.archive + "#" + archive.configuration() : o.cnf;
  printReports(console, shown.c_str(), reports);
  if (!first) return 1;
  if (!written) {
    printName(console, o.output.c_str());
    console << " cannot be written.";
    console.endLine();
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
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    status = drawDoll(args, console.console());
  } catch (const std::bad_alloc&) {
    console.console() << "zova-doll: not enough memory to draw the doll.";
    console.console().endLine();
    status = 1;
  }
  console.console().flush();
  return status;
}
