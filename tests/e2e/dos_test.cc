// What only the DOS build does: 16-bit switch values, its own command-line
// rule, file attributes and a full disk (on a FAT floppy image), devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "harness.h"
#include "kcf_bytes.h"

namespace zova::e2e {
namespace {

using test::kcfFile;
using test::kcfHeader;
namespace fs = std::filesystem;

const std::string badSwitch = "オプションスイッチが不正です。\n";
const std::string openFailed = "ファイルのオープンに失敗しました。\n";

std::string unopened(const std::string& name) {
  return analysing(name) + console(openFailed) + skipped(name);
}

// Runs a command of dosfstools or mtools, feeding it `input` when there is
// one; returns its standard output. The test fails when the command does.
std::string tool(const std::string& command, const std::string& input = "") {
  const std::string line = "PATH=$PATH:/usr/sbin:/sbin MTOOLS_SKIP_CHECK=1 " + command;
  FILE* pipe = popen(line.c_str(), input.empty() ? "r" : "w");
  std::string out;
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return out;
  }
  if (input.empty()) {
    char block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;) out.append(block, n);
  } else {
    std::fwrite(input.data(), 1, input.size(), pipe);
  }
  EXPECT_EQ(pclose(pipe), 0) << command;
  return out;
}

// A 360 KiB FAT floppy image beside the sandbox, mounted as D: in a run.
class Floppy {
 public:
  explicit Floppy(const Sandbox& box) : image_(box.dir() + ".img") {
    tool("mkfs.fat -C '" + image_ + "' 360 > /dev/null");
  }
  ~Floppy() { fs::remove(image_); }
  Floppy(const Floppy&) = delete;
  Floppy& operator=(const Floppy&) = delete;

  const std::string& image() const { return image_; }

  // Adds a file with upper-case 8.3 NAME, with mattrib's `attributes`
  // ("+h", "+s", "+r") if any.
  void add(const std::string& name, const std::string& bytes, const std::string& attributes = "") {
    tool("mcopy -i '" + image_ + "' - ::/" + name, bytes);
    if (!attributes.empty()) tool("mattrib -i '" + image_ + "' " + attributes + " ::/" + name);
  }
  void addDirectory(const std::string& name) { tool("mmd -i '" + image_ + "' ::/" + name); }

  // mattrib's line for a file: its attributes, then its name.
  std::string attributes(const std::string& name) const {
    return tool("mattrib -i '" + image_ + "' ::/" + name);
  }

  std::string read(const std::string& name) const {
    return tool("mcopy -i '" + image_ + "' ::/" + name + " -");
  }
  // The names in the root directory, in its order.
  std::string names() const { return tool("mdir -b -a -i '" + image_ + "' ::/"); }
  std::size_t freeBytes() const {
    std::string digits;
    for (char c : tool("mdir -i '" + image_ + "' ::/ | grep 'bytes free'")) {
      if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    }
    return std::stoul(digits);
  }

 private:
  std::string image_;
};

// A directory's names, upper-cased and sorted: DOS shows and creates names
// in upper case, whatever the host holds.
std::vector<std::string> dosNames(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

class Dos : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!dos()) GTEST_SKIP() << "the DOS build only";
  }
};

TEST_F(Dos, SwitchValuesKeepTheirLowSixteenBitsAsASignedNumber) {
  Sandbox box;
  const std::string a = kcfFile(12, 16, 2, 1);
  box.write("a.kcf", a);
  // 65537 is 1 and 65792 is 256, accepted; 65535 is -1 and 32768 is -32768.
  const Result r = box.run({"/s65537", "/c65792", "/c65535", "/c32768", "a.kcf", "/oout.kcf"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, console("/c65535 " + badSwitch + "/c32768 " + badSwitch) + analysing("a.kcf") +
                       info(2, 16, 12) +
                       console("各ファイルの1組みのパレットをスキップして処理します。\n") +
                       writing("out.kcf") + info(1, 256, 12));
  EXPECT_EQ(box.read("out.kcf"),
            kcfHeader(12, 256, 1) + a.substr(32 + 16 * 2) + std::string(240 * 2, '\0'));
}

TEST_F(Dos, TheCommandLineIsSplitByTheDosRule) {
  Sandbox box;
  box.write("a.kcf", kcfFile(12, 16, 1));
  box.write("b.kcf", kcfFile(12, 16, 2));
  fs::create_directory(box.path("sub"));
  box.write("sub/c.kcf", kcfFile(12, 16, 3));
  // A quote opens an argument only at its start, and ends any argument;
  // \" is a quote that does neither, and keeps a pattern from expanding.
  const Result r = box.runCommandLine(
      "\"a.kcf\"b.kcf x\"b.kcf /x\\\"q\\\" *.kcf sub\\?.kcf \"*.kcf\" \\\"*.kcf "
      "\"no such.kcf\"");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, console("/x\"q\" " + badSwitch) + analysing("a.kcf") + info(1, 16, 12) +
                       analysing("b.kcf") + info(2, 16, 12) + unopened("x") + analysing("b.kcf") +
                       info(2, 16, 12) + analysing("A.KCF") + info(1, 16, 12) + analysing("B.KCF") +
                       info(2, 16, 12) + analysing("sub\\C.KCF") + info(3, 16, 12) +
                       unopened("*.kcf") + unopened("\"*.kcf") + unopened("no such.kcf"));
}

TEST_F(Dos, APatternNamesOrdinaryFilesInDirectoryOrder) {
  Sandbox box;
  Floppy floppy(box);
  floppy.add("B.KCF", kcfFile(12, 16, 1));
  floppy.add("H.KCF", kcfFile(12, 16, 2), "+h");
  floppy.add("A.KCF", kcfFile(12, 16, 3), "+r");
  floppy.add("S.KCF", kcfFile(12, 16, 4), "+s");
  floppy.addDirectory("D.KCF");
  const Result r = box.runCommandLine("d:*.kcf", floppy.image());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, analysing("d:B.KCF") + info(1, 16, 12) + analysing("d:A.KCF") + info(3, 16, 12));
}

TEST_F(Dos, AReadOnlyFileADirectoryOrAPatternIsNotReplaced) {
  // DOS would take OUT?.KCF as a pattern that OUT1.KCF matches.
  for (const char* output : {"d:a.kcf", "d:sub", "d:out?.kcf", "d:*.kcf"}) {
    Sandbox box;
    Floppy floppy(box);
    floppy.add("A.KCF", "keep me", "+r");
    floppy.addDirectory("SUB");
    floppy.add("OUT1.KCF", "keep me too");
    box.write("in.kcf", kcfFile(12, 16, 1));
    const Result r = box.runCommandLine("in.kcf /o" + std::string(output), floppy.image());
    EXPECT_EQ(r.status, 1) << output;
    EXPECT_EQ(r.out, analysing("in.kcf") + info(1, 16, 12) + writing(output) + info(1, 16, 12) +
                         console(openFailed))
        << output;
    EXPECT_EQ(floppy.read("A.KCF"), "keep me") << output;
    EXPECT_EQ(floppy.read("OUT1.KCF"), "keep me too") << output;
    EXPECT_EQ(floppy.names(), "::/A.KCF\n::/SUB/\n::/OUT1.KCF\n") << output;
  }
}

TEST_F(Dos, AReplacedFileKeepsItsHiddenSystemAndArchiveAttributes) {
  const struct {
    const char* attributes;  // mattrib's changes to the old file
    const char* shown;       // mattrib's line for it, before and after
  } rows[] = {
      {"+h", "  A   H      ::/OLD.KCF\n"},       {"+s", "  A  S       ::/OLD.KCF\n"},
      {"+h +s -a", "     SH      ::/OLD.KCF\n"}, {"-a", "             ::/OLD.KCF\n"},
      {"+a", "  A          ::/OLD.KCF\n"},
  };
  const std::string a = kcfFile(12, 16, 2);
  for (const auto& row : rows) {
    Sandbox box;
    Floppy floppy(box);
    floppy.add("OLD.KCF", "old palette", row.attributes);
    ASSERT_EQ(floppy.attributes("OLD.KCF"), row.shown) << row.attributes;
    box.write("a.kcf", a);
    const Result r = box.runCommandLine("a.kcf /od:old.kcf", floppy.image());
    EXPECT_EQ(r.status, 0) << row.attributes;
    EXPECT_EQ(r.out, analysing("a.kcf") + info(2, 16, 12) + writing("d:old.kcf") + info(2, 16, 12))
        << row.attributes;
    EXPECT_EQ(floppy.read("OLD.KCF"), a) << row.attributes;
    EXPECT_EQ(floppy.attributes("OLD.KCF"), row.shown) << row.attributes;
    EXPECT_EQ(floppy.names(), "::/OLD.KCF\n") << row.attributes;
  }
}

// The CR that ends the command tail is not part of the last argument: the
// output is OUT.KCF, no name with a CR in it.
TEST_F(Dos, TheTailsLastArgumentEndsBeforeItsCr) {
  Sandbox box;
  Floppy floppy(box);
  box.write("a.kcf", kcfFile(12, 16, 1));
  const Result r = box.runCommandLine("a.kcf /OD:OUT.KCF", floppy.image());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, analysing("a.kcf") + info(1, 16, 12) + writing("D:OUT.KCF") + info(1, 16, 12));
  EXPECT_EQ(floppy.names(), "::/OUT.KCF\n");
  EXPECT_EQ(floppy.read("OUT.KCF"), kcfFile(12, 16, 1));
}

TEST_F(Dos, AFullDiskFailsTheWriteAndTheOldFileStays) {
  Sandbox box;
  Floppy floppy(box);
  floppy.add("OLD.KCF", "old palette");
  floppy.add("FILL.BIN", std::string(floppy.freeBytes() - 2048, 'x'));
  const std::string a = kcfFile(24, 256, 10);  // 7,712 bytes
  box.write("a.kcf", a);
  const std::string failed = console("致命的なエラーが発生しました。\ntype=1 num=0\n");

  Result r = box.runCommandLine("a.kcf /od:old.kcf", floppy.image());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, analysing("a.kcf") + info(10, 256, 24) + writing("d:old.kcf") +
                       info(10, 256, 24) + failed);
  EXPECT_EQ(floppy.read("OLD.KCF"), "old palette");
  EXPECT_EQ(floppy.names(), "::/OLD.KCF\n::/FILL.BIN\n");

  // With the root directory full as well no temporary can be made, and
  // the old file is not written in place instead. dosbox reports a full
  // root directory as error 2.
  const std::string entries = box.dir() + ".entries";
  fs::create_directory(entries);
  std::string copy = "mcopy -i '" + floppy.image() + "'";
  for (int n = 0; n < 110; ++n) {
    const std::string name = std::string("E").append(std::to_string(n)).append(".KCF");
    std::ofstream(entries + "/" + name);  // empty: an entry, no cluster
    copy += " '" + entries + "/" + name + "'";
  }
  tool(copy + " ::/");
  fs::remove_all(entries);
  r = box.runCommandLine("a.kcf /od:old.kcf", floppy.image());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, analysing("a.kcf") + info(10, 256, 24) + writing("d:old.kcf") +
                       info(10, 256, 24) +
                       console("致命的なエラーが発生しました。\ntype=1 num=2\n"));
  EXPECT_EQ(floppy.read("OLD.KCF"), "old palette");
  tool("mdel -i '" + floppy.image() + "' '::/E*.KCF'");

  // A new file that did not fit is removed.
  r = box.runCommandLine("a.kcf /od:new.kcf", floppy.image());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, analysing("a.kcf") + info(10, 256, 24) + writing("d:new.kcf") +
                       info(10, 256, 24) + failed);
  EXPECT_EQ(floppy.names(), "::/OLD.KCF\n::/FILL.BIN\n");
}

TEST_F(Dos, OutputsThatAreNotPlainFilesAndFilesElsewhere) {
  const struct {
    const char* label;
    const char* output;
    int status;
    const char* replaced;  // the file that then holds the output, if any
  } rows[] = {
      {"a directory", "sub", 1, nullptr},
      {"a missing directory", "nodir\\out.kcf", 1, nullptr},
      {"a device", "nul", 0, nullptr},
      {"a file in a directory", "sub\\old.kcf", 0, "sub/old.kcf"},
      {"a file on a drive", "c:old.kcf", 0, "old.kcf"},
  };
  for (const auto& row : rows) {
    Sandbox box;
    box.write("a.kcf", kcfFile(12, 16, 1));
    box.write("old.kcf", "old");
    fs::create_directory(box.path("sub"));
    box.write("sub/old.kcf", "old");
    // An input that is a directory fails to open too.
    const Result r = box.run({"sub", "a.kcf", "/o" + std::string(row.output)});
    EXPECT_EQ(r.status, row.status) << row.label;
    EXPECT_EQ(r.out, unopened("sub") + analysing("a.kcf") + info(1, 16, 12) + writing(row.output) +
                         info(1, 16, 12) + (row.status == 0 ? "" : console(openFailed)))
        << row.label;
    for (const char* name : {"old.kcf", "sub/old.kcf"}) {
      const bool replaced = row.replaced != nullptr && std::string(row.replaced) == name;
      EXPECT_EQ(box.read(name), replaced ? kcfFile(12, 16, 1) : "old") << row.label << ": " << name;
    }
    // No temporary stays behind, and nothing else is made.
    EXPECT_EQ(dosNames(box.dir()), (std::vector<std::string>{"A.KCF", "OLD.KCF", "SUB"}))
        << row.label;
    EXPECT_EQ(dosNames(box.path("sub")), std::vector<std::string>{"OLD.KCF"}) << row.label;
  }
}

}  // namespace
}  // namespace zova::e2e
