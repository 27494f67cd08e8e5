#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kcf_bytes.h"
#include "memory_streams.h"
#include "run.h"

namespace zova {
namespace {

using test::kcfFile;

// Every event as one line of text.
class Recorder final : public RunObserver {
 public:
  void switchRead(std::size_t arg) override { add("switch " + n(arg)); }
  void switchRefused(std::size_t arg, const XERR& e) override {
    add("refused " + n(arg) + " " + error(e));
  }
  void fileMerged(std::size_t arg, const FileShape& s) override {
    add("merged " + n(arg) + " " + n(s.groups) + "x" + n(s.colors) + "x" + n(s.bits) +
        (s.legacy ? " legacy" : "") + (s.reservedSet ? " reserved" : "") + " dropped " +
        n(s.dropped) + " at " + n(s.firstRow));
  }
  void fileSkipped(std::size_t arg, const XERR& e) override {
    add("skipped " + n(arg) + " " + error(e));
  }
  void merged(const PaletteCounts& c) override { add("all " + counts(c)); }
  void outputCounts(const PaletteCounts& c) override { add("output " + counts(c)); }
  void outputWritten() override { add("written"); }
  void outputFailed(const XERR& e) override { add("failed " + error(e)); }

  std::vector<std::string> events;

 private:
  static std::string n(unsigned long v) { return std::to_string(v); }
  static std::string error(const XERR& e) { return n(e.type) + "/" + std::to_string(e.num); }
  static std::string counts(const PaletteCounts& c) {
    return n(c.groups) + "x" + n(c.colors) + "x" + n(c.bits);
  }
  void add(std::string event) { events.push_back(std::move(event)); }
};

class RunObserverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/zova-observer-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    std::string reserved = kcfFile(12, 16, 1);
    reserved[14] = 1;
    std::string mark = kcfFile(12, 16, 1);
    mark[4] = 0x21;
    const std::pair<const char*, std::string> files[] = {
        {"a.kcf", kcfFile(12, 16, 3)},
        {"b.kcf", kcfFile(24, 256, 2, 1)},
        {"old.kcf", std::string(320, '\x11')},
        {"short.kcf", kcfFile(24, 16, 2).substr(0, 40)},
        {"mark.kcf", mark},
        {"big.kcf", kcfFile(12, 4, 31)},
        {"reserved.kcf", reserved},
    };
    for (const auto& [file, bytes] : files) std::ofstream(file, std::ios::binary) << bytes;
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

  // The run's console bytes, with an observer where given.
  static std::string run(const std::vector<const char*>& args, RunObserver* observer, int& status) {
    test::ConsoleText console;
    std::vector<const char*> argv{"zova"};
    argv.insert(argv.end(), args.begin(), args.end());
    status = zova::run(argv, console.console(), observer);
    return console.str();
  }

 private:
  std::filesystem::path dir_, old_;
};

TEST_F(RunObserverTest, TellsWhatEachArgumentDidAndChangesNothingPrinted) {
  struct Case {
    const char* label;
    std::vector<const char*> args;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"switches read and refused, wherever they stand",
       {"/s1", "a.kcf", "/x", "-c300", "/b24"},
       {"switch 1", "refused 3 6/0", "refused 4 6/0", "switch 5", "merged 2 3x16x12 dropped 1 at 0",
        "all 2x16x12"}},
      {"merged beside skipped: missing, short, bad mark",
       {"a.kcf", "gone.kcf", "short.kcf", "mark.kcf", "b.kcf"},
       {"merged 1 3x16x12 dropped 0 at 0", "skipped 2 2/0", "skipped 3 3/0", "skipped 4 4/0",
        "merged 5 2x256x24 dropped 0 at 3", "all 5x256x24"}},
      {"a headerless file, reserved bytes, too many groups",
       {"old.kcf", "reserved.kcf", "big.kcf"},
       {"merged 1 10x16x12 legacy dropped 0 at 0", "merged 2 1x16x12 reserved dropped 0 at 10",
        "skipped 3 5/0", "all 11x16x12"}},
      {"a skip larger than a file drops all of it",
       {"/s5", "a.kcf", "b.kcf"},
       {"switch 1", "merged 2 3x16x12 dropped 3 at 0", "merged 3 2x256x24 dropped 2 at 0",
        "all 0x256x24"}},
      {"the output's counts with the switches applied",
       {"a.kcf", "b.kcf", "/p2", "/c20", "/b12", "/oout.kcf"},
       {"switch 3", "switch 4", "switch 5", "switch 6", "merged 1 3x16x12 dropped 0 at 0",
        "merged 2 2x256x24 dropped 0 at 3", "all 5x256x24", "output 2x20x12", "written"}},
      {"an output that cannot be opened",
       {"a.kcf", "/ono/such/dir.kcf"},
       {"switch 2", "merged 1 3x16x12 dropped 0 at 0", "all 3x16x12", "output 3x16x12",
        "failed 2/0"}},
      {"no arguments: the usage text, nothing observed", {}, {}},
  };
  for (const Case& c : cases) {
    Recorder recorder;
    int observed = 0, plain = 0;
    const std::string with = run(c.args, &recorder, observed);
    const std::string without = run(c.args, nullptr, plain);
    EXPECT_EQ(recorder.events, c.events) << c.label;
    EXPECT_EQ(with, without) << c.label;
    EXPECT_EQ(observed, plain) << c.label;
  }
}

}  // namespace
}  // namespace zova
