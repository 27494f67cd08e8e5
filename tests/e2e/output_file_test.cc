// How the output file takes the place of what stood under its name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "harness.h"
#include "kcf_bytes.h"

namespace zova::e2e {
namespace {

using test::kcfFile;
namespace fs = std::filesystem;

std::vector<std::string> names(const Sandbox& box) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(box.dir()))
    out.push_back(entry.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

struct stat statOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st;
}

TEST(OutputFile, AReplacedFileKeepsItsPermissionsAndLeavesNoTemporary) {
  Sandbox box;
  box.write("a.kcf", kcfFile(12, 16, 2, 4));
  chmod(box.path("a.kcf").c_str(), 0640);
  // wine keeps the hidden attribute of a Windows file here.
  if (win32()) setxattr(box.path("a.kcf").c_str(), "user.DOSATTRIB", "0x2", 3, 0);
  const Result r = box.run({"a.kcf", "a.kcf", "/oa.kcf"});
  EXPECT_EQ(r.status, 0);
  const std::string records = kcfFile(12, 16, 2, 4).substr(32);
  EXPECT_EQ(box.read("a.kcf"), test::kcfHeader(12, 16, 4) + records + records);
  if (!win32() && !dos()) {
    EXPECT_EQ(statOf(box.path("a.kcf")).st_mode & 07777, 0640u);
  }
  if (win32()) {
    char attributes[16] = {};
    getxattr(box.path("a.kcf").c_str(), "user.DOSATTRIB", attributes, sizeof attributes - 1);
    EXPECT_EQ(std::strtoul(attributes, nullptr, 16) & 0x2, 0x2u) << attributes;
  }
  EXPECT_EQ(names(box), std::vector<std::string>{dos() ? "A.KCF" : "a.kcf"});
}

std::vector<std::string> names(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(dir)) out.push_back(entry.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

// Every extended attribute of a file, ACLs among them, by name.
std::map<std::string, std::string> attributes(const std::string& path) {
  std::map<std::string, std::string> out;
  std::string list(65536, '\0');
  const ssize_t n = llistxattr(path.c_str(), list.data(), list.size());
  for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(std::strlen(list.data() + at)) + 1) {
    std::string value(65536, '\0');
    const ssize_t size = lgetxattr(path.c_str(), list.data() + at, value.data(), value.size());
    out[list.data() + at] = value.substr(0, size < 0 ? 0 : static_cast<std::size_t>(size));
  }
  return out;
}

// Mounts made from here on are this process's own and go with it. An empty
// string when that is so, else why not.
std::string privateMounts() {
  static const std::string why = [] {
    if (geteuid() != 0) return std::string("mounts need root");
    if (unshare(CLONE_NEWNS) != 0) return "unshare: " + std::string(std::strerror(errno));
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return "private mounts: " + std::string(std::strerror(errno));
    }
    return std::string();
  }();
  return why;
}

// Empty when strace can run the binary here, else why not.
std::string straceUnusable() {
  static const std::string why =
      std::system("strace -o /dev/null true > /dev/null 2>&1") == 0
          ? ""
          : "strace cannot trace a run here (not installed, or ptrace not allowed)";
  return why;
}

// The number, among the run's close calls, of the close of its output: the
// temporary, or the file opened in place (truncated, or for reading too). `trace` is strace's
// record of the run's open and close calls; 0 when it holds no such close.
int outputClose(const std::string& trace) {
  std::istringstream lines(trace);
  int closes = 0;
  std::string output;  // "close(N)" once the output is open as N
  for (std::string line; std::getline(lines, line);) {
    const bool opened =
        line.find("open") != std::string::npos &&
        (line.find(".zova-") != std::string::npos || line.find("O_TRUNC") != std::string::npos ||
         line.find("O_RDWR") != std::string::npos);
    const std::size_t result = line.rfind("= ");
    if (opened && result != std::string::npos) {
      output = "close(" + line.substr(result + 2) + ")";
    } else if (line.find("close(") != std::string::npos) {
      ++closes;
      if (!output.empty() && line.find(output) != std::string::npos) return closes;
    }
  }
  return 0;
}

// Empty when setfacl is there, else why not.
std::string setfaclUnusable() {
  static const std::string why = std::system("setfacl --version > /dev/null 2>&1") == 0
                                     ? ""
                                     : "setfacl is not installed (Debian: acl)";
  return why;
}

// A POSIX ACL as the kernel stores it in system.posix_acl_access: a version
// word, then entries of tag, permission bits and id, little-endian.
std::string acl(std::initializer_list<std::array<unsigned, 3>> entries) {
  std::string bytes("\x02\0\0\0", 4);  // version 2
  for (const auto& [tag, perm, id] : entries) {
    bytes += static_cast<char>(tag);
    bytes += static_cast<char>(tag >> 8);
    bytes += static_cast<char>(perm);
    bytes += '\0';
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(id >> (8 * i));
  }
  return bytes;
}
constexpr unsigned UserObj = 0x01, OneUser = 0x02, GroupObj = 0x04, Mask = 0x10, Other = 0x20;
constexpr unsigned NoId = 0xFFFFFFFF;

void own(const std::string& path, uid_t uid, gid_t gid, mode_t mode) {
  ASSERT_EQ(chown(path.c_str(), uid, gid), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

// d and d/out.kcf become the unprivileged user's own, the file mode 0640.
void ownedByRunner(const Sandbox& box) {
  own(box.path("d"), 65534, 65534, 0755);
  own(box.path("d/out.kcf"), 65534, 65534, 0640);
}

// Runs setfacl with `arguments`; the test fails when it does.
void setfacl(const std::string& arguments) {
  ASSERT_EQ(std::system(("setfacl " + arguments).c_str()), 0) << arguments;
}

// What became of the old file: replaced through a temporary (a new inode),
// written in place (the same inode), or kept as it was.
enum class Outcome { Replaced, InPlace, Kept };

enum class Full { Inodes, Blocks, Both };

// Mounts a small tmpfs over d, owned by `uid` with d/out.kcf "old palette",
// and uses up its inodes, its blocks or both.
void fillTmpfs(const Sandbox& box, uid_t uid, Full full) {
  const std::string d = box.path("d");
  ASSERT_EQ(mount("none", d.c_str(), "tmpfs", 0, "size=128k,nr_inodes=16"), 0);
  own(d, uid, uid, 0755);
  box.write("d/out.kcf", "old palette");
  own(box.path("d/out.kcf"), uid, uid, 0644);
  if (full != Full::Blocks) {
    for (int n = 0; std::ofstream(box.path("d/i" + std::to_string(n))); ++n) {
    }
  }
  if (full != Full::Inodes) {
    std::ofstream fill(box.path(full == Full::Both ? "d/i0" : "d/blocks"), std::ios::binary);
    const std::string block(4096, 'x');
    while (fill.write(block.data(), block.size())) {
    }
  }
}

// The output is d/out.kcf, "old palette" before the run; each row makes
// d and the file what it needs. Afterwards the file has the same owner,
// group, mode and extended attributes as before, and d the same names.
TEST(OutputFile, AReplacedFileKeepsItsOwnerGroupModeAndAttributesOrIsWrittenInPlace) {
  if (dos()) GTEST_SKIP() << "owners, modes, mounts and strace of a POSIX host";
  if (geteuid() != 0) GTEST_SKIP() << "files of other users need root";
  const std::string in = kcfFile(24, 256, 10, 3);  // 7,712 bytes
  const std::string failed = "致命的なエラーが発生しました。\ntype=1 num=";
  // Under wine only the rows where the file is written in place or kept: no
  // call of wine keeps a file's owner, mode or Linux attributes.
  const struct {
    const char* label;
    bool wine;
    std::string (*unusable)();  // why the row cannot run here, if it may not
    void (*prepare)(const Sandbox& box);
    User user;
    const char* inject;
    int status;
    std::string report;  // after the summary of the output
    Outcome outcome;
  } rows[] = {
      {"no free inode and no room", false, privateMounts,
       [](const Sandbox& box) {
         ASSERT_EQ(mount("none", box.path("d").c_str(), "tmpfs", 0, "size=128k,nr_inodes=6"), 0);
         box.write("d/out.kcf", "old palette");
         for (const char* name : {"d/f1", "d/f2", "d/f3", "d/f4"}) box.write(name, "");
         std::ofstream fill(box.path("d/f1"), std::ios::binary);
         const std::string block(4096, 'x');
         while (fill.write(block.data(), block.size())) {
         }
       },
       User::Same, "", 1, failed + "28\n", Outcome::Kept},
      {"no free inode, room for blocks", false, privateMounts,
       [](const Sandbox& box) { fillTmpfs(box, 0, Full::Inodes); }, User::Same, "", 1,
       failed + "28\n", Outcome::Kept},
      {"no room for blocks, inodes free", false, privateMounts,
       [](const Sandbox& box) { fillTmpfs(box, 0, Full::Blocks); }, User::Same, "", 1,
       failed + "28\n", Outcome::Kept},
      {"no free inode, unprivileged", false, privateMounts,
       [](const Sandbox& box) { fillTmpfs(box, 65534, Full::Inodes); }, User::Unprivileged, "", 1,
       failed + "28\n", Outcome::Kept},
      {"no room for blocks, unprivileged", false, privateMounts,
       [](const Sandbox& box) { fillTmpfs(box, 65534, Full::Blocks); }, User::Unprivileged, "", 1,
       failed + "28\n", Outcome::Kept},
      {"no free inode and no room, unprivileged", false, privateMounts,
       [](const Sandbox& box) { fillTmpfs(box, 65534, Full::Both); }, User::Unprivileged, "", 1,
       failed + "28\n", Outcome::Kept},
      // Written in place on a full file system: the old file stays.
      {"a directory closed to new files, no room, unprivileged", false, privateMounts,
       [](const Sandbox& box) {
         fillTmpfs(box, 0, Full::Blocks);
         own(box.path("d/out.kcf"), 65534, 65534, 0644);
       },
       User::Unprivileged, "", 1, failed + "28\n", Outcome::Kept},
      {"a file of two names, no room", false, privateMounts,
       [](const Sandbox& box) {
         fillTmpfs(box, 0, Full::Blocks);
         fs::create_hard_link(box.path("d/out.kcf"), box.path("d/link"));
       },
       User::Same, "", 1, failed + "28\n", Outcome::Kept},
      {"a sticky directory, a file of another user", true, nullptr,
       [](const Sandbox& box) {
         own(box.path("d"), 0, 0, 01777);
         own(box.path("d/out.kcf"), 1, 1, 0666);
       },
       User::Unprivileged, "", 0, "", Outcome::InPlace},
      {"a file of another user that the runner's group may write", false, nullptr,
       [](const Sandbox& box) {
         own(box.path("d"), 65534, 65534, 0755);
         own(box.path("d/out.kcf"), 1, 65534, 0664);
       },
       User::Unprivileged, "", 0, "", Outcome::InPlace},
      {"the runner's own file of one of its supplementary groups", false, nullptr,
       [](const Sandbox& box) {
         own(box.path("d"), 65534, 65534, 0755);
         own(box.path("d/out.kcf"), 65534, 1, 0640);
       },
       User::UnprivilegedInGroupOne, "", 0, "", Outcome::Replaced},
      {"the runner's own read-only file", true, nullptr,
       [](const Sandbox& box) {
         own(box.path("d"), 65534, 65534, 0755);
         own(box.path("d/out.kcf"), 65534, 65534, 0444);
       },
       User::Unprivileged, "", 1, "ファイルのオープンに失敗しました。\n", Outcome::Kept},
      {"root replacing another user's set-user-ID file", false, nullptr,
       [](const Sandbox& box) { own(box.path("d/out.kcf"), 1, 2, 04754); }, User::Same, "", 0, "",
       Outcome::Replaced},
      {"root replacing nobody's set-user-ID program", false, nullptr,
       [](const Sandbox& box) { own(box.path("d/out.kcf"), 65534, 65534, 04775); }, User::Same, "",
       0, "", Outcome::Replaced},
      {"a set-group-ID directory of another group", false, nullptr,
       [](const Sandbox& box) {
         own(box.path("d"), 0, 100, 02775);
         own(box.path("d/out.kcf"), 65534, 65534, 0664);
       },
       User::Same, "", 0, "", Outcome::Replaced},
      {"a set-group-ID directory of another group, unprivileged", false, nullptr,
       [](const Sandbox& box) {
         own(box.path("d"), 65534, 100, 02775);
         own(box.path("d/out.kcf"), 65534, 65534, 0664);
       },
       User::Unprivileged, "", 0, "", Outcome::Replaced},
      {"a user. attribute and an ACL", false, nullptr,
       [](const Sandbox& box) {
         const std::string path = box.path("d/out.kcf");
         ASSERT_EQ(setxattr(path.c_str(), "user.zova", "kept", 4, 0), 0);
         const std::string entries = acl({{UserObj, 6, NoId},
                                          {OneUser, 6, 65534},
                                          {GroupObj, 4, NoId},
                                          {Mask, 6, NoId},
                                          {Other, 0, NoId}});
         ASSERT_EQ(
             setxattr(path.c_str(), "system.posix_acl_access", entries.data(), entries.size(), 0),
             0);
       },
       User::Same, "", 0, "", Outcome::Replaced},
      {"the runner's own file with a user. attribute", false, nullptr,
       [](const Sandbox& box) {
         ASSERT_EQ(setxattr(box.path("d/out.kcf").c_str(), "user.zova", "kept", 4, 0), 0);
         own(box.path("d"), 65534, 65534, 0755);
         own(box.path("d/out.kcf"), 65534, 65534, 0640);
       },
       User::Unprivileged, "", 0, "", Outcome::Replaced},
      {"a security. attribute that the runner cannot set", false, nullptr,
       [](const Sandbox& box) {
         ASSERT_EQ(setxattr(box.path("d/out.kcf").c_str(), "security.zova", "kept", 4, 0), 0);
         own(box.path("d"), 65534, 65534, 0755);
         own(box.path("d/out.kcf"), 65534, 65534, 0640);
       },
       User::Unprivileged, "", 0, "", Outcome::InPlace},
      // The temporary inherits the directory's default ACL, which would let
      // daemon read the new file; the old file has no ACL.
      {"a directory's default ACL, as root", false, setfaclUnusable,
       [](const Sandbox& box) {
         chmod(box.path("d/out.kcf").c_str(), 0640);
         setfacl("-d -m u:daemon:rwx '" + box.path("d") + "'");
       },
       User::Same, "", 0, "", Outcome::Replaced},
      {"a directory's default ACL, the runner's own file", false, setfaclUnusable,
       [](const Sandbox& box) {
         ownedByRunner(box);
         setfacl("-d -m u:daemon:rwx '" + box.path("d") + "'");
       },
       User::Unprivileged, "", 0, "", Outcome::Replaced},
      {"a directory's default ACL and a file with its own ACL", false, setfaclUnusable,
       [](const Sandbox& box) {
         ownedByRunner(box);
         setfacl("-d -m u:daemon:rwx '" + box.path("d") + "'");
         setfacl("-m u:1:r '" + box.path("d/out.kcf") + "'");
       },
       User::Unprivileged, "", 0, "", Outcome::Replaced},
      {"a file mounted over the name", false, privateMounts,
       [](const Sandbox& box) {
         box.write("source.kcf", "old palette");
         ASSERT_EQ(mount(box.path("source.kcf").c_str(), box.path("d/out.kcf").c_str(), nullptr,
                         MS_BIND, nullptr),
                   0);
       },
       User::Same, "", 0, "", Outcome::InPlace},
      {"a rename that fails with EIO", false, nullptr, [](const Sandbox&) {}, User::Same,
       "rename:error=EIO", 1, failed + "5\n", Outcome::Kept},
      // CLOSE: the number of the output's close, from a run of a copy of
      // the row under strace.
      {"a close of the temporary that fails with EDQUOT", false, nullptr, [](const Sandbox&) {},
       User::Same, "close:error=EDQUOT:when=CLOSE", 1, failed + "122\n", Outcome::Kept},
      {"a close of a file written in place that fails with EIO", false, nullptr,
       [](const Sandbox& box) { fs::create_hard_link(box.path("d/out.kcf"), box.path("d/link")); },
       User::Same, "close:error=EIO:when=CLOSE", 1, failed + "5\n", Outcome::InPlace},
  };
  for (const auto& row : rows) {
    if (win32() && !row.wine) continue;
    if (web() && *row.inject != '\0') {
      // Node has no call that reads or writes extended attributes or ACLs,
      // so the launcher renames no temporary over the old file; and node's
      // own calls come before the ones counted here.
      std::cout << "row skipped: " << row.label
                << ": the launcher's faults are injected in a test of its own\n";
      continue;
    }
    const std::string unusable = row.unusable != nullptr ? row.unusable()
                                 : *row.inject != '\0'   ? straceUnusable()
                                                         : "";
    if (!unusable.empty()) {
      std::cout << "row skipped: " << row.label << ": " << unusable << "\n";
      continue;
    }
    Sandbox box;
    box.write("in.kcf", in);
    fs::create_directory(box.path("d"));
    box.write("d/out.kcf", "old palette");
    row.prepare(box);
    const std::string out = box.path("d/out.kcf");
    const struct stat before = statOf(out);
    const auto attributesBefore = attributes(out);
    const auto namesBefore = names(box.path("d"));
    Limits limits;
    limits.inject = row.inject;
    if (const std::size_t at = limits.inject.find("CLOSE"); at != std::string::npos) {
      Sandbox scout;
      scout.write("in.kcf", in);
      fs::create_directory(scout.path("d"));
      scout.write("d/out.kcf", "old palette");
      row.prepare(scout);
      Limits tracing;
      tracing.trace = scout.dir() + ".trace";
      scout.run({"in.kcf", "/od/out.kcf"}, Stdout::File, row.user, tracing);
      std::ifstream file(tracing.trace);
      const int number = outputClose({std::istreambuf_iterator<char>(file), {}});
      fs::remove(tracing.trace);
      ASSERT_NE(number, 0) << row.label;
      limits.inject.replace(at, 5, std::to_string(number));
    }
    const Result r = box.run({"in.kcf", "/od/out.kcf"}, Stdout::File, row.user, limits);
    EXPECT_EQ(r.status, row.status) << row.label;
    EXPECT_EQ(r.out, analysing("in.kcf") + info(10, 256, 24) + writing("d/out.kcf") +
                         info(10, 256, 24) + console(row.report))
        << row.label;
    EXPECT_EQ(box.read("d/out.kcf"), row.outcome == Outcome::Kept ? "old palette" : in)
        << row.label;
    const struct stat after = statOf(out);
    // wine's files keep their inode through ReplaceFileA's backup dance
    // only when written in place.
    // The launcher renames no temporary over the old file: it writes in place.
    const Outcome outcome =
        web() && row.outcome == Outcome::Replaced ? Outcome::InPlace : row.outcome;
    if (!win32() || outcome != Outcome::Replaced) {
      EXPECT_EQ(after.st_ino != before.st_ino, outcome == Outcome::Replaced) << row.label;
    }
    EXPECT_EQ(after.st_uid, before.st_uid) << row.label;
    EXPECT_EQ(after.st_gid, before.st_gid) << row.label;
    EXPECT_EQ(after.st_mode, before.st_mode) << row.label;
    EXPECT_EQ(attributes(out), attributesBefore) << row.label;
    EXPECT_EQ(names(box.path("d")), namesBefore) << row.label;
    umount2(out.c_str(), MNT_DETACH);
    umount2(box.path("d").c_str(), MNT_DETACH);
  }
}

TEST(OutputFile, ASignalDuringTheWriteRemovesTheTemporary) {
  if (win32() || dos()) GTEST_SKIP() << "signals of Linux, sent through strace";
  // Node has no call that holds signals off or acts inside a handler.
  if (web()) GTEST_SKIP() << "the launcher ends as the signal would once the file is whole";
  if (!straceUnusable().empty()) GTEST_SKIP() << straceUnusable();
  // Every signal that would end the run from outside it ends it, as that
  // signal, once the temporary is gone. PIPE and XFSZ are ignored: the run
  // goes on and replaces the file.
  const struct {
    const char* name;
    int number;
  } signals[] = {
      {"HUP", SIGHUP},       {"INT", SIGINT},       {"QUIT", SIGQUIT}, {"TERM", SIGTERM},
      {"ALRM", SIGALRM},     {"USR1", SIGUSR1},     {"USR2", SIGUSR2}, {"XCPU", SIGXCPU},
      {"VTALRM", SIGVTALRM}, {"PROF", SIGPROF},     {"IO", SIGIO},     {"PWR", SIGPWR},
      {"SYS", SIGSYS},       {"STKFLT", SIGSTKFLT}, {"40", 40},        {"64", 64},
      {"PIPE", 0},           {"XFSZ", 0},
  };
  for (const auto& [name, number] : signals) {
    Sandbox box;
    // Three files of 7,712 bytes: eight lines on standard output, then the
    // 23,072 bytes of the output in three writes; the signal comes with the
    // second.
    for (const char* input : {"a.kcf", "b.kcf", "c.kcf"}) box.write(input, kcfFile(24, 256, 10));
    box.write("out.kcf", "old palette");
    Limits limits;
    limits.inject = "write:signal=" + std::string(name) + ":when=10";
    const Result r =
        box.run({"a.kcf", "b.kcf", "c.kcf", "/oout.kcf"}, Stdout::File, User::Same, limits);
    EXPECT_EQ(r.signal, number) << name;
    EXPECT_EQ(r.status, number == 0 ? 0 : -1) << name;
    EXPECT_EQ(box.read("out.kcf").size(), number == 0 ? 32 + 3 * 7680 : 11) << name;
    EXPECT_EQ(names(box), (std::vector<std::string>{"a.kcf", "b.kcf", "c.kcf", "out.kcf"})) << name;
  }
}

// ReplaceFileA moves the old file to a backup name, then the new one to the
// old file's name. Where that second step fails, the old file comes back;
// where another file would answer to the name once the old one has moved
// (wine: ld.kcf beside LD.KCF), the file is written in place instead.
TEST(OutputFile, AFailedReplaceUnderWinePutsTheOldFileBack) {
  if (!win32()) GTEST_SKIP() << "ReplaceFileA of the Win32 build, under wine";
  const std::string in = kcfFile(24, 256, 10, 3);
  const struct {
    const char* label;
    bool other;          // ld.kcf beside LD.KCF
    const char* inject;  // into the wine server, which does the renames
    int status;
    const char* report;
    bool replaced;
  } rows[] = {
      {"another name that answers to the output's", true, "", 0, "", true},
      // The server's first two renames are the replace's: the old file to
      // the backup name, the new one to the old file's name.
      {"the replace's second rename fails", false, "rename:error=EIO:when=2", 1,
       "致命的なエラーが発生しました。\ntype=1 num=1177\n", false},
  };
  for (const auto& row : rows) {
    if (*row.inject != '\0' && !straceUnusable().empty()) {
      std::cout << "row skipped: " << row.label << ": " << straceUnusable() << "\n";
      continue;
    }
    Sandbox box;
    box.write("in.kcf", in);
    box.write("LD.KCF", "old palette");
    if (row.other) box.write("ld.kcf", "other");
    Limits limits;
    limits.inject = row.inject;
    if (!limits.inject.empty()) {
      // A server of its own, started by the run under strace.
      const char* prefix = std::getenv("WINEPREFIX");
      const std::string wait =
          "WINEPREFIX='" + std::string(prefix ? prefix : ZOVA_E2E_WINEPREFIX) + "' wineserver -w";
      ASSERT_EQ(std::system(wait.c_str()), 0) << row.label;
    }
    const Result r = box.run({"in.kcf", "/oLD.KCF"}, Stdout::File, User::Same, limits);
    if (!limits.inject.empty() && r.status == 0 && box.read("LD.KCF") == in) {
      // Nothing failed: a server that another run started did the renames.
      std::cout << "row skipped: " << row.label
                << ": the wine server was not this run's (runs side by side share it)\n";
      continue;
    }
    EXPECT_EQ(r.status, row.status) << row.label;
    EXPECT_EQ(r.out, analysing("in.kcf") + info(10, 256, 24) + writing("LD.KCF") +
                         info(10, 256, 24) + console(row.report))
        << row.label;
    EXPECT_EQ(box.read("LD.KCF"), row.replaced ? in : "old palette") << row.label;
    std::vector<std::string> expected = {"LD.KCF", "in.kcf"};
    if (row.other) {
      EXPECT_EQ(box.read("ld.kcf"), "other") << row.label;
      expected.push_back("ld.kcf");
    }
    EXPECT_EQ(names(box), expected) << row.label;
  }
}

// The launcher proves the room with a temporary (its first pwrite64 and
// fsync), then writes the old file in place: what lies beyond the old
// length first (the second pwrite64), then the rest, then flushes it (the
// second fsync). Its writes are synchronous: a signal that comes meanwhile
// ends the run once the file is whole.
TEST(OutputFile, TheLauncherKeepsTheOldFileUntilTheRoomIsProvenAndEndsAsASignalWould) {
  if (!web()) GTEST_SKIP() << "the web build's launcher";
  if (!straceUnusable().empty()) GTEST_SKIP() << straceUnusable();
  const std::string in = kcfFile(24, 256, 10, 3);  // 7,712 bytes
  const std::string failed = "致命的なエラーが発生しました。\ntype=1 num=";
  struct Row {
    std::string label;
    std::string inject;
    int status;
    int signal;
    std::string report;  // after the summary of the output
    std::string after;   // out.kcf afterwards
  };
  std::vector<Row> rows = {
      {"the temporary's write finds no room", "pwrite64:error=ENOSPC:when=1", 1, 0, failed + "28\n",
       "old palette"},
      {"the temporary's flush fails", "fsync:error=EIO:when=1", 1, 0, failed + "5\n",
       "old palette"},
      {"the old file finds no room to grow", "pwrite64:error=EDQUOT:when=2", 1, 0, failed + "122\n",
       "old palette"},
      {"the old file's flush fails", "fsync:error=EIO:when=2", 1, 0, failed + "5\n", in},
  };
  const struct {
    const char* name;
    int number;  // 0: ignored, the run goes on
  } signals[] = {
      {"HUP", SIGHUP},   {"INT", SIGINT},   {"TERM", SIGTERM},     {"ALRM", SIGALRM},
      {"USR1", SIGUSR1}, {"USR2", SIGUSR2}, {"VTALRM", SIGVTALRM}, {"PROF", SIGPROF},
      {"IO", SIGIO},     {"PWR", SIGPWR},   {"SYS", SIGSYS},       {"STKFLT", SIGSTKFLT},
      {"PIPE", 0},       {"XFSZ", 0},
  };
  for (const auto& [name, number] : signals) {
    rows.push_back({std::string("SIG") + name + " during the temporary's write",
                    "pwrite64:signal=" + std::string(name) + ":when=1", number == 0 ? 0 : -1,
                    number, "", in});
  }
  for (const Row& row : rows) {
    Sandbox box;
    box.write("in.kcf", in);
    box.write("out.kcf", "old palette");
    Limits limits;
    limits.inject = row.inject;
    const Result r = box.run({"in.kcf", "/oout.kcf"}, Stdout::File, User::Same, limits);
    EXPECT_EQ(r.status, row.status) << row.label;
    EXPECT_EQ(r.signal, row.signal) << row.label;
    EXPECT_EQ(r.out, analysing("in.kcf") + info(10, 256, 24) + writing("out.kcf") +
                         info(10, 256, 24) + console(row.report))
        << row.label;
    EXPECT_EQ(box.read("out.kcf"), row.after) << row.label;
    EXPECT_EQ(names(box), (std::vector<std::string>{"in.kcf", "out.kcf"})) << row.label;
  }
}

// Where no temporary can be made, what lies beyond the old length is
// written first, and taken back when the room runs out.
TEST(OutputFile, WritingInPlaceOnAFullFileSystemKeepsTheOldFile) {
  if (dos()) GTEST_SKIP() << "mounts of a POSIX host";
  if (win32()) GTEST_SKIP() << "the wine server opens files outside this process's mounts";
  if (!privateMounts().empty()) GTEST_SKIP() << privateMounts();
  Sandbox box;
  const std::string in = kcfFile(24, 256, 10, 3);  // 7,712 bytes
  box.write("in.kcf", in);
  fs::create_directory(box.path("d"));
  const std::string d = box.path("d");
  ASSERT_EQ(mount("none", d.c_str(), "tmpfs", 0, "size=64k,mode=0755"), 0);
  box.write("d/out.kcf", "old palette");
  chmod(box.path("d/out.kcf").c_str(), 0666);
  {
    std::ofstream fill(box.path("d/blocks"), std::ios::binary);
    const std::string block(4096, 'x');
    while (fill.write(block.data(), block.size())) {
    }
  }
  // d stays root's: the unprivileged user may write out.kcf, make nothing.
  const Result r = box.run({"in.kcf", "/od/out.kcf"}, Stdout::File, User::Unprivileged);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, analysing("in.kcf") + info(10, 256, 24) + writing("d/out.kcf") +
                       info(10, 256, 24) +
                       console("致命的なエラーが発生しました。\ntype=1 num=28\n"));
  EXPECT_EQ(box.read("d/out.kcf"), "old palette");
  EXPECT_EQ(names(d), (std::vector<std::string>{"blocks", "out.kcf"}));
  umount2(d.c_str(), MNT_DETACH);
}

// A file written in place needs the room of its new bytes and no more; it
// stays as it was when they do not fit, all or part of them. d is a tmpfs
// of root's, closed to the unprivileged user, who may write d/out.kcf.
TEST(OutputFile, WritingInPlaceNeedsTheRoomOfTheNewBytesAlone) {
  if (dos()) GTEST_SKIP() << "mounts of a POSIX host";
  if (win32()) GTEST_SKIP() << "the wine server opens files outside this process's mounts";
  if (!privateMounts().empty()) GTEST_SKIP() << privateMounts();
  const std::string in = kcfFile(24, 256, 10, 3);  // 7,712 bytes, two pages
  const std::string three = test::kcfHeader(24, 256, 30) + in.substr(32) + in.substr(32) +
                            in.substr(32);  // 23,072 bytes, six pages
  const struct {
    const char* label;
    std::size_t oldSize;
    int inputs;       // copies of in.kcf merged
    uintmax_t pages;  // free pages of 4 KiB once the old file is there
    mode_t mode;      // of d/out.kcf: 0222, written but not read back
    int status;
  } rows[] = {
      {"room runs out part way", 11, 3, 2, 0666, 1},
      {"the room of the new file's growth alone", 4096, 1, 1, 0666, 0},
      {"no room, a shorter new file", 23072, 1, 0, 0666, 0},
      {"no room, an old file larger than any palette", 70000, 1, 0, 0666, 0},
      {"no room, a longer new file", 11, 1, 0, 0666, 1},
      {"a file that may not be read, room runs out", 11, 3, 2, 0222, 1},
      {"a file that may not be read, the room of its growth", 4096, 1, 1, 0222, 0},
  };
  for (const auto& row : rows) {
    Sandbox box;
    box.write("in.kcf", in);
    const std::string d = box.path("d");
    fs::create_directory(d);
    ASSERT_EQ(mount("none", d.c_str(), "tmpfs", 0, "size=128k,mode=0755"), 0) << row.label;
    const std::string old(row.oldSize, 'o');
    box.write("d/out.kcf", old);
    chmod(box.path("d/out.kcf").c_str(), row.mode);
    {
      std::ofstream fill(box.path("d/blocks"), std::ios::binary);
      const std::string block(4096, 'x');
      while (fill.write(block.data(), block.size())) {
      }
    }
    fs::resize_file(box.path("d/blocks"),
                    fs::file_size(box.path("d/blocks")) / 4096 * 4096 - row.pages * 4096);
    std::vector<std::string> args(static_cast<std::size_t>(row.inputs), "in.kcf");
    args.push_back("/od/out.kcf");
    const Result r = box.run(args, Stdout::File, User::Unprivileged);
    EXPECT_EQ(r.status, row.status) << row.label;
    std::string summary;
    for (int n = 0; n < row.inputs; ++n) summary += analysing("in.kcf") + info(10, 256, 24);
    const int groups = 10 * row.inputs;
    EXPECT_EQ(r.out,
              summary + writing("d/out.kcf") + info(groups, 256, 24) +
                  console(row.status == 0 ? "" : "致命的なエラーが発生しました。\ntype=1 num=28\n"))
        << row.label;
    EXPECT_EQ(box.read("d/out.kcf"), row.status != 0   ? old
                                     : row.inputs == 3 ? three
                                                       : in)
        << row.label;
    EXPECT_EQ(names(d), (std::vector<std::string>{"blocks", "out.kcf"})) << row.label;
    umount2(d.c_str(), MNT_DETACH);
  }
}

// A signal that ends the run while a file is written in place leaves it as
// it was: here a file of two names, which is never replaced.
TEST(OutputFile, ASignalDuringAWriteInPlaceLeavesTheOldFile) {
  if (win32() || dos()) GTEST_SKIP() << "signals of Linux, sent through strace";
  if (web()) GTEST_SKIP() << "the launcher ends as the signal would once the file is whole";
  if (!straceUnusable().empty()) GTEST_SKIP() << straceUnusable();
  const struct {
    const char* name;
    int number;
  } signals[] = {{"HUP", SIGHUP}, {"INT", SIGINT}, {"TERM", SIGTERM}, {"USR1", SIGUSR1}};
  for (const auto& [name, number] : signals) {
    Sandbox box;
    for (const char* input : {"a.kcf", "b.kcf", "c.kcf"}) box.write(input, kcfFile(24, 256, 10));
    box.write("out.kcf", "old palette");
    fs::create_hard_link(box.path("out.kcf"), box.path("two.kcf"));
    Limits limits;
    // The second of the output's writes past the old bytes.
    limits.inject = "pwrite64:signal=" + std::string(name) + ":when=2";
    const Result r =
        box.run({"a.kcf", "b.kcf", "c.kcf", "/oout.kcf"}, Stdout::File, User::Same, limits);
    EXPECT_EQ(r.signal, number) << name;
    EXPECT_EQ(box.read("out.kcf"), "old palette") << name;
    EXPECT_EQ(box.read("two.kcf"), "old palette") << name;
  }
}

// The launcher's temporary has no permission bits: whatever a default ACL
// of the directory grants, nobody but root can open it. A removal that fails
// leaves it to be seen.
TEST(OutputFile, TheLaunchersTemporaryIsOpenToNobody) {
  if (!web()) GTEST_SKIP() << "the web build's launcher";
  if (!straceUnusable().empty()) GTEST_SKIP() << straceUnusable();
  Sandbox box;
  box.write("in.kcf", kcfFile(24, 256, 10, 3));
  fs::create_directory(box.path("d"));
  box.write("d/out.kcf", "old palette");
  const std::string grant = acl({{UserObj, 7, NoId},
                                 {OneUser, 7, 1},
                                 {GroupObj, 5, NoId},
                                 {Mask, 7, NoId},
                                 {Other, 5, NoId}});
  ASSERT_EQ(
      setxattr(box.path("d").c_str(), "system.posix_acl_default", grant.data(), grant.size(), 0),
      0);
  Limits limits;
  limits.inject = "unlink:error=EPERM";
  const Result r = box.run({"in.kcf", "/od/out.kcf"}, Stdout::File, User::Same, limits);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, analysing("in.kcf") + info(10, 256, 24) + writing("d/out.kcf") +
                       info(10, 256, 24) +
                       console("致命的なエラーが発生しました。\ntype=1 num=1\n"));
  EXPECT_EQ(box.read("d/out.kcf"), "old palette");
  const std::vector<std::string> left = names(box.path("d"));
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].substr(0, 6), ".zova-");
  const std::string temporary = box.path("d/" + left[0]);
  EXPECT_EQ(statOf(temporary).st_mode & 07777, 0u);
  // Each entry of its ACL: tag, permission bits, id; the mask limits all
  // but the owner's and others'.
  const std::string entries = attributes(temporary)["system.posix_acl_access"];
  ASSERT_GT(entries.size(), 4u);
  unsigned mask = 7;
  for (std::size_t at = 4; at + 8 <= entries.size(); at += 8) {
    if (static_cast<unsigned char>(entries[at]) == Mask)
      mask = static_cast<unsigned char>(entries[at + 2]);
  }
  for (std::size_t at = 4; at + 8 <= entries.size(); at += 8) {
    const unsigned tag = static_cast<unsigned char>(entries[at]);
    const unsigned perm = static_cast<unsigned char>(entries[at + 2]);
    const bool masked = tag != UserObj && tag != Other && tag != Mask;
    EXPECT_EQ(masked ? perm & mask : perm, 0u) << "ACL entry of tag " << tag;
  }
}

TEST(OutputFile, LinksAreWrittenThrough) {
  if (dos()) GTEST_SKIP() << "DOS has no links";
  Sandbox box;
  box.write("in.kcf", kcfFile(24, 4, 1));
  box.write("target.kcf", "old");
  fs::create_symlink("target.kcf", box.path("link.kcf"));
  box.write("one.kcf", "old");
  fs::create_hard_link(box.path("one.kcf"), box.path("two.kcf"));
  ASSERT_EQ(box.run({"in.kcf", "/olink.kcf"}).status, 0);
  ASSERT_EQ(box.run({"in.kcf", "/oone.kcf"}).status, 0);
  EXPECT_TRUE(fs::is_symlink(box.path("link.kcf")));
  EXPECT_EQ(box.read("target.kcf"), kcfFile(24, 4, 1));
  EXPECT_EQ(box.read("two.kcf"), kcfFile(24, 4, 1));  // still one file under two names
}

TEST(OutputFile, InADirectoryClosedToNewFilesAFileIsWrittenInPlace) {
  if (dos()) GTEST_SKIP() << "permissions through setpriv and chmod";
  const std::string in = kcfFile(12, 16, 1);  // 64 bytes
  const struct {
    const char* label;
    std::string old;
  } rows[] = {
      {"a longer new file", "old"},
      {"a shorter new file", std::string(400, 'o')},
  };
  for (const auto& row : rows) {
    Sandbox box;
    box.write("in.kcf", in);
    box.write("out.kcf", row.old);
    chmod(box.path("out.kcf").c_str(), 0666);
    // The unprivileged user may write out.kcf but create nothing beside it.
    const Result r = box.run({"in.kcf", "/oout.kcf"}, Stdout::File, User::Unprivileged);
    EXPECT_EQ(r.status, 0) << row.label;
    EXPECT_EQ(box.read("out.kcf"), in) << row.label;
  }
}

// The last steps of a write in place: cutting the file to its new length,
// copying the new bytes down over the old ones, closing it. A failure of
// any is reported, never taken for success.
TEST(OutputFile, AFailedLastStepOfAWriteInPlaceIsReported) {
  if (win32() || dos()) GTEST_SKIP() << "faults of Linux calls, injected through strace";
  if (web()) GTEST_SKIP() << "the launcher's own steps";
  if (!straceUnusable().empty()) GTEST_SKIP() << straceUnusable();
  const std::string in = kcfFile(24, 256, 10, 3);  // 7,712 bytes
  const std::string failed = "致命的なエラーが発生しました。\ntype=1 num=";
  const struct {
    const char* label;
    std::string old;
    std::string inject;
    std::string number;
  } rows[] = {
      {"cutting to the new length", std::string(9000, 'o'), "ftruncate:error=EIO:when=1", "5"},
      {"closing", "old palette", "close:error=EIO:when=CLOSE", "5"},
  };
  const auto prepare = [&](const Sandbox& box, const std::string& old) {
    box.write("in.kcf", in);
    box.write("out.kcf", old);
    fs::create_hard_link(box.path("out.kcf"), box.path("two.kcf"));  // written in place
  };
  for (const auto& row : rows) {
    Sandbox box;
    prepare(box, row.old);
    Limits limits;
    limits.inject = row.inject;
    if (const std::size_t at = limits.inject.find("CLOSE"); at != std::string::npos) {
      // Which close is the output's depends on the build (a loader's own).
      Sandbox scout;
      prepare(scout, row.old);
      Limits tracing;
      tracing.trace = scout.dir() + ".trace";
      scout.run({"in.kcf", "/oout.kcf"}, Stdout::File, User::Same, tracing);
      std::ifstream file(tracing.trace);
      const int number = outputClose({std::istreambuf_iterator<char>(file), {}});
      fs::remove(tracing.trace);
      ASSERT_NE(number, 0) << row.label;
      limits.inject.replace(at, 5, std::to_string(number));
    }
    const Result r = box.run({"in.kcf", "/oout.kcf"}, Stdout::File, User::Same, limits);
    EXPECT_EQ(r.status, 1) << row.label;
    EXPECT_EQ(r.out, analysing("in.kcf") + info(10, 256, 24) + writing("out.kcf") +
                         info(10, 256, 24) + console(failed + row.number + "\n"))
        << row.label;
  }
}

// A write in place that fails for another reason than room reports that
// reason, and the old file gets its bytes back.
TEST(OutputFile, AFailedWriteInPlaceReportsItsOwnError) {
  if (win32() || dos()) GTEST_SKIP() << "faults of Linux calls, injected through strace";
  if (!straceUnusable().empty()) GTEST_SKIP() << straceUnusable();
  const std::string in = kcfFile(24, 256, 10, 3);
  const struct {
    const char* error;
    const char* number;
  } rows[] = {{"EFBIG", "27"}, {"EIO", "5"}};
  for (const auto& row : rows) {
    Sandbox box;
    box.write("in.kcf", in);
    box.write("out.kcf", "old palette");
    fs::create_hard_link(box.path("out.kcf"), box.path("two.kcf"));  // written in place
    Limits limits;
    limits.inject = "pwrite64:error=" + std::string(row.error);
    const Result r = box.run({"in.kcf", "/oout.kcf"}, Stdout::File, User::Same, limits);
    EXPECT_EQ(r.status, 1) << row.error;
    EXPECT_EQ(r.out, analysing("in.kcf") + info(10, 256, 24) + writing("out.kcf") +
                         info(10, 256, 24) +
                         console("致命的なエラーが発生しました。\ntype=1 num=" +
                                 std::string(row.number) + "\n"))
        << row.error;
    EXPECT_EQ(box.read("out.kcf"), "old palette") << row.error;
    EXPECT_EQ(names(box), (std::vector<std::string>{"in.kcf", "out.kcf", "two.kcf"})) << row.error;
  }
}

// Extended attributes that the file system has no room for on the new file
// refuse the replacement as a want of room does: the old file stays, with
// its attributes, and nothing is written in place instead.
TEST(OutputFile, AttributesWithoutRoomRefuseTheReplacement) {
  if (win32() || dos()) GTEST_SKIP() << "faults of Linux calls, injected through strace";
  if (web()) GTEST_SKIP() << "the launcher writes the old file itself, attributes and all";
  if (!straceUnusable().empty()) GTEST_SKIP() << straceUnusable();
  Sandbox box;
  box.write("in.kcf", kcfFile(24, 256, 10, 3));
  box.write("out.kcf", "old palette");
  if (setxattr(box.path("out.kcf").c_str(), "user.note", "kept", 4, 0) != 0) {
    GTEST_SKIP() << "the file system keeps no user attributes: " << std::strerror(errno);
  }
  Limits limits;
  limits.inject = "fsetxattr:error=ENOSPC";
  const Result r = box.run({"in.kcf", "/oout.kcf"}, Stdout::File, User::Same, limits);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, analysing("in.kcf") + info(10, 256, 24) + writing("out.kcf") +
                       info(10, 256, 24) +
                       console("致命的なエラーが発生しました。\ntype=1 num=28\n"));
  EXPECT_EQ(box.read("out.kcf"), "old palette");
  EXPECT_EQ(attributes(box.path("out.kcf"))["user.note"], "kept");
  EXPECT_EQ(names(box), (std::vector<std::string>{"in.kcf", "out.kcf"}));
}

// Standard input closed: the first file the run opens gets descriptor 0,
// and is read and written as any other.
TEST(OutputFile, ARunWithStandardInputClosed) {
  if (win32() || dos() || web()) GTEST_SKIP() << "descriptors of a POSIX process";
  Sandbox box;
  const std::string in = kcfFile(12, 16, 2, 5);
  box.write("in.kcf", in);
  box.write("out.kcf", "old palette");
  Limits limits;
  limits.closedStdin = true;
  const Result r = box.run({"in.kcf", "/oout.kcf"}, Stdout::File, User::Same, limits);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, analysing("in.kcf") + info(2, 16, 12) + writing("out.kcf") + info(2, 16, 12));
  EXPECT_EQ(box.read("out.kcf"), in);
  EXPECT_EQ(names(box), (std::vector<std::string>{"in.kcf", "out.kcf"}));
}

// An output whose directory part leaves no room in a path for the
// temporary's name beside it is written in place. The paths are longer than
// an absolute one may be: they are made relative to the sandbox.
TEST(OutputFile, AnOutputDeepInALongPathIsWrittenInPlace) {
  if (win32() || dos() || web()) GTEST_SKIP() << "path lengths of Linux";
  const std::string in = kcfFile(12, 16, 1);
  for (const std::size_t dirPart : {std::size_t{4084}, std::size_t{4094}}) {
    Sandbox box;
    box.write("in.kcf", in);
    const int top = open(box.dir().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(top, 0);
    // Components of 200 bytes and one shorter, each ended by '/'.
    std::string dir;
    while (dir.size() < dirPart) {
      const std::size_t n = std::min<std::size_t>(200, dirPart - dir.size() - 1);
      dir += std::string(n, 'd') + "/";
      ASSERT_EQ(mkdirat(top, dir.c_str(), 0755), 0) << dir.size();
    }
    const std::string name = dir + "o";
    const auto put = [&](const std::string& bytes) {
      const int fd = openat(top, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      close(fd);
    };
    const auto get = [&] {
      std::string bytes(4096, '\0');
      const int fd = openat(top, name.c_str(), O_RDONLY);
      const ssize_t n = fd < 0 ? 0 : ::read(fd, bytes.data(), bytes.size());
      if (fd >= 0) close(fd);
      bytes.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
      return bytes;
    };
    put("old palette");
    const Result r = box.run({"in.kcf", "/o" + name});
    EXPECT_EQ(r.status, 0) << dirPart;
    EXPECT_EQ(r.out, analysing("in.kcf") + info(1, 16, 12) + writing(name) + info(1, 16, 12))
        << dirPart;
    EXPECT_EQ(get(), in) << dirPart;
    close(top);
  }
}

TEST(OutputFile, AFileSizeLimitFailsTheWriteAndTheOldFileStays) {
  if (dos()) GTEST_SKIP() << "file-size limits need a POSIX host; a full floppy image stands in";
  if (win32()) {
    // A server started before the limit, so that the limit is the run's
    // alone (wine gives EFBIG to the program as its number 22). One that
    // runs already serves as well: wineserver then ends at once, status 2.
    const char* prefix = std::getenv("WINEPREFIX");
    const std::string start =
        "WINEPREFIX='" + std::string(prefix ? prefix : ZOVA_E2E_WINEPREFIX) + "' wineserver -p5";
    const int started = std::system(start.c_str());
    ASSERT_TRUE(WIFEXITED(started) && (WEXITSTATUS(started) == 0 || WEXITSTATUS(started) == 2));
  }
  const std::string failed =
      std::string("致命的なエラーが発生しました。\ntype=1 num=") + (win32() ? "22" : "27") + "\n";
  Sandbox box;
  const std::string a = kcfFile(24, 256, 10);  // 7,712 bytes
  box.write("a.kcf", a);
  // Another palette of that size written over it: its bytes differ.
  box.write("b.kcf", kcfFile(24, 256, 10, 5));
  Limits limits;
  limits.fileBytes = 4096;
  const Result r = box.run({"b.kcf", "/oa.kcf"}, Stdout::File, User::Same, limits);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, analysing("b.kcf") + info(10, 256, 24) + writing("a.kcf") + info(10, 256, 24) +
                       console(failed));
  EXPECT_EQ(box.read("a.kcf"), a);
  EXPECT_EQ(names(box), (std::vector<std::string>{"a.kcf", "b.kcf"}));

  // A new file that could not be written whole is removed.
  const Result fresh = box.run({"a.kcf", "/onew.kcf"}, Stdout::File, User::Same, limits);
  EXPECT_EQ(fresh.status, 1);
  EXPECT_EQ(fresh.out, analysing("a.kcf") + info(10, 256, 24) + writing("new.kcf") +
                           info(10, 256, 24) + console(failed));
  EXPECT_EQ(names(box), (std::vector<std::string>{"a.kcf", "b.kcf"}));
}

// An output whose bytes are already the old file's leaves that file as it
// is, written or not: the same bytes, a renewed time, nothing beside it, and
// on a POSIX host the same file. Bytes that differ, at the same length,
// replace it.
TEST(OutputFile, AnUnchangedOutputKeepsTheOldFileWithARenewedTime) {
  Sandbox box;
  const std::string a = kcfFile(24, 256, 10);
  const std::string b = kcfFile(24, 256, 10, 5);
  const struct {
    const char* input;
    bool same;
  } rows[] = {{"a.kcf", true}, {"b.kcf", false}};
  for (const auto& row : rows) {
    box.write("a.kcf", a);
    box.write("b.kcf", b);
    box.write("out.kcf", a);
    const auto before = fs::last_write_time(box.path("out.kcf")) - std::chrono::hours(24);
    fs::last_write_time(box.path("out.kcf"), before);
    struct stat old {};
    ASSERT_EQ(stat(box.path("out.kcf").c_str(), &old), 0);
    const Result r = box.run({row.input, "/oout.kcf"});
    EXPECT_EQ(r.status, 0) << row.input;
    EXPECT_EQ(r.out, analysing(row.input) + info(10, 256, 24) + writing("out.kcf") + info(10, 256, 24))
        << row.input;
    EXPECT_EQ(box.read("out.kcf"), row.same ? a : b) << row.input;
    EXPECT_GT(fs::last_write_time(box.path("out.kcf")), before) << row.input;
    // DOS writes the name in capitals.
    std::vector<std::string> listed = names(box);
    for (std::string& name : listed) {
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"a.kcf", "b.kcf", "out.kcf"})) << row.input;
    struct stat now {};
    ASSERT_EQ(stat(box.path("out.kcf").c_str(), &now), 0);
    if (!win32() && !dos() && !web()) {
      EXPECT_EQ(now.st_ino == old.st_ino, row.same) << row.input;
    }
  }
}

// An append-only file cannot take new bytes in place of its old ones: it
// is refused and stays as it is, whether the new bytes are its own or not.
TEST(OutputFile, AnAppendOnlyOutputIsRefusedWhateverTheBytes) {
  if (dos()) GTEST_SKIP() << "attributes of a Linux file system";
  Sandbox box;
  const std::string a = kcfFile(24, 256, 10);
  box.write("a.kcf", a);
  box.write("b.kcf", kcfFile(24, 256, 10, 5));
  box.write("out.kcf", a);
  if (std::system(("chattr +a '" + box.path("out.kcf") + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "chattr +a needs root and a file system that keeps the flag";
  }
  // The flag goes before the sandbox does, however the test ends.
  const struct Unflag {
    std::string path;
    ~Unflag() { std::system(("chattr -a '" + path + "'").c_str()); }
  } unflag{box.path("out.kcf")};
  // The launcher and wine cannot open the file to write it; zova on Linux
  // cannot replace it, nor open it in place (EPERM).
  const std::string refused = web() || win32() ? "ファイルのオープンに失敗しました。\n"
                                               : "致命的なエラーが発生しました。\ntype=1 num=1\n";
  for (const char* input : {"a.kcf", "b.kcf"}) {
    const Result r = box.run({input, "/oout.kcf"});
    EXPECT_EQ(r.status, 1) << input;
    EXPECT_EQ(r.out, analysing(input) + info(10, 256, 24) + writing("out.kcf") +
                         info(10, 256, 24) + console(refused))
        << input;
    EXPECT_EQ(box.read("out.kcf"), a) << input;
    EXPECT_EQ(names(box), (std::vector<std::string>{"a.kcf", "b.kcf", "out.kcf"})) << input;
  }
}

TEST(OutputFile, EveryInputIsClosedOnceRead) {
  if (win32() || dos()) GTEST_SKIP() << "open-file limits need a POSIX host";
  if (web()) GTEST_SKIP() << "node itself holds more files open than the limit";
  Sandbox box;
  std::vector<std::string> args;
  std::string expected = test::kcfHeader(12, 16, 20);
  for (int n = 0; n < 20; ++n) {
    const std::string name = std::string("f").append(std::to_string(n)).append(".kcf");
    box.write(name, kcfFile(12, 16, 1, static_cast<std::uint8_t>(n)));
    expected += kcfFile(12, 16, 1, static_cast<std::uint8_t>(n)).substr(32);
    args.push_back(name);
  }
  args.push_back("/oout.kcf");
  Limits limits;
  limits.openFiles = 8;  // standard input, output and error, and five more
  const Result r = box.run(args, Stdout::File, User::Same, limits);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(box.read("out.kcf"), expected);
}

// A binary built with AddressSanitizer, as this suite then is, has frames
// many times the size of the program's own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Instrumented = true;
#elif defined(__has_feature)
constexpr bool Instrumented = __has_feature(address_sanitizer);
#else
constexpr bool Instrumented = false;
#endif

TEST(OutputFile, TheWholeRunFitsASixteenKilobyteStack) {
  if (Instrumented) GTEST_SKIP() << "AddressSanitizer's frames are larger than the program's";
  if (win32()) GTEST_SKIP() << "wine itself needs more stack";
  if (dos()) GTEST_SKIP() << "stack limits need a POSIX host; ZOVA.COM's stack is set by its link";
  if (web()) GTEST_SKIP() << "node itself needs more stack; the module's stack is set by its link";
  Sandbox box;
  box.write("a.kcf", kcfFile(24, 256, 10, 1));
  box.write("b.kcf", kcfFile(12, 16, 10, 2));
  box.write("old.kcf", std::string(320, '\x11'));
  Limits limits;
  limits.stackBytes = 16 * 1024;
  const Result r = box.run({"a.kcf", "b.kcf", "old.kcf", "bad", "/s1", "/x", "/oout.kcf"},
                           Stdout::File, User::Same, limits);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(box.read("out.kcf").size(), 32u + 27 * 256 * 3);
}

}  // namespace
}  // namespace zova::e2e
