// zova-doll DOLL.cnf OUT.png: draws the sets of a KiSS doll as a PNG, with
// any of its palette files replaced by another (a merged one, say). The
// doll may be a folder's files or an LZH archive's.
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "archive_files.h"
#include "doll/draw.h"
#include "messages/console.h"
#include "options.h"
#include "picture.h"
#include "platform.h"
#include "png_file.h"

namespace {

namespace fs = std::filesystem;
using namespace zova::doll;

// The doll's names are DOS names, matched without regard to case, in the
// configuration's directory; the configuration and the replacements are
// paths as given.
class DirectoryFiles final : public PlatformDollFiles {
 public:
  explicit DirectoryFiles(fs::path directory) : directory_(std::move(directory)) {}

 protected:
  zova::platform::File openFile(const char* name, Origin origin) override {
    if (origin == Origin::Caller) return zova::platform::openRead(name);
    std::string relative = name;
    for (char& c : relative) {
      if (c == '\\') c = '/';
    }
    const fs::path exact = directory_ / relative;
    zova::platform::File file = zova::platform::openRead(exact.c_str());
    if (file != zova::platform::NoFile) return file;
    std::error_code error;
    const fs::path folder = exact.parent_path();
    const std::string leaf = exact.filename().string();
    for (const auto& entry : fs::directory_iterator(folder.empty() ? "." : folder, error)) {
      if (sameName(entry.path().filename().c_str(), leaf.c_str())) {
        return zova::platform::openRead(entry.path().c_str());
      }
    }
    return zova::platform::NoFile;
  }

 private:
  fs::path directory_;
};

// Unpacks the archive the doll is in and finds its configuration, saying
// what is wrong; false when there is nothing to draw.
bool readArchive(const zova::dolltool::Options& o, zova::dolltool::ArchiveFiles& archive,
                 zova::Console& console) {
  using Outcome = zova::dolltool::ArchiveFiles::Outcome;
  const char* name = o.archive.c_str();
  const Outcome outcome = archive.read(o.archive);
  switch (outcome) {
    case Outcome::Read: break;
    case Outcome::CannotRead: console << name << " cannot be read."; break;
    case Outcome::NotAnArchive: console << name << " is not an LZH archive."; break;
    case Outcome::Damaged:
      console << name << ": " << archive.faultName().c_str()
              << " is damaged; it and the files after it are left out.";
      break;
    case Outcome::TooLarge:
      console << name << ": " << archive.faultName().c_str()
              << " is too large to unpack; it and the files after it are left out.";
      break;
    case Outcome::Unsupported:
      console << "zova-doll was built without LZH archives: unpack " << name << " first.";
      break;
  }
  if (outcome != Outcome::Read) console.endLine();
  if (outcome != Outcome::Read && outcome != Outcome::Damaged && outcome != Outcome::TooLarge) {
    return false;
  }
  if (archive.chooseConfiguration(o.member)) return true;
  if (o.member.empty()) {
    console << name << " holds no configuration (.cnf).";
  } else {
    console << name << " holds no " << o.member.c_str() << ".";
  }
  console.endLine();
  return false;
}

Config config;
DollScratch scratch;
Reports reports;

int drawDoll(const std::vector<std::string>& args, zova::Console& console) {
  const zova::dolltool::Options o = zova::dolltool::readOptions(args);
  // Arguments given the other way round, or a picture that would replace
  // anything but a picture, stop here: nothing is read or written.
  if (!o.valid || zova::sheet::examine(o.output) == zova::sheet::Found::Other) {
    console << zova::dolltool::Usage;
    console.endLine();
    return 255;
  }
  if (zova::sheet::examine(o.cnf) == zova::sheet::Found::Png) {
    console << o.cnf.c_str() << " is a PNG picture, not a configuration.";
    console.endLine();
    return 1;
  }
  DirectoryFiles folder(fs::path(o.cnf).parent_path());
  zova::dolltool::ArchiveFiles archive;
  const bool inArchive = !o.archive.empty();
  if (inArchive && !readArchive(o, archive, console)) return 1;
  DollFiles& files = inArchive ? static_cast<DollFiles&>(archive) : folder;
  const bool loaded = loadDoll(inArchive ? archive.configuration() : o.cnf.c_str(), files, config,
                               scratch, reports);
  std::vector<Replacement> replacements;
  for (const auto& [from, to] : o.replacements) replacements.push_back({from.c_str(), to.c_str()});

  const std::size_t pixels = static_cast<std::size_t>(config.width) * config.height;
  std::vector<std::uint8_t> rgb(pixels * 3);
  Canvas canvas{pixels, rgb.data(), nullptr, nullptr};
  std::vector<zova::dolltool::DrawnSet> drawn;
  if (loaded) {
    const int first = o.set < 0 ? 0 : o.set;
    const int last = o.set < 0 ? setsOf(config) - 1 : o.set;
    for (int s = first; s <= last; ++s) {
      // A set no cel names is one a viewer does not offer: reported, not drawn.
      if (!setHasCels(config, s)) {
        reports.add(Problem::EmptySet, config.sets[s].line, nullptr, s);
        continue;
      }
      SetInfo info;
      if (!drawSet(config, s, replacements.data(), static_cast<int>(replacements.size()), files,
                   canvas, info, scratch, reports, o.group)) {
        break;
      }
      drawn.push_back({s, info.group, {canvas.width, canvas.height, rgb}});
    }
  }
  // An archive's reports name its configuration after a "#".
  const std::string shown = inArchive ? o.archive + "#" + archive.configuration() : o.cnf;
  printReports(console, shown.c_str(), reports);
  if (drawn.empty()) return 1;
  const zova::dolltool::Picture picture =
      o.set < 0 ? zova::dolltool::sideBySide(drawn, config.width, config.height) : drawn[0].picture;
  if (!zova::sheet::writePng(o.output, picture.width, picture.height, picture.rgb)) {
    console << o.output.c_str() << " cannot be written.";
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
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int status = drawDoll(args, console.console());
  console.console().flush();
  return status;
}
