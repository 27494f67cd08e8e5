#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zova::e2e {

struct Result {
  std::string out;  // standard output, bytes
  std::string err;  // standard error, bytes
  int status = -1;  // exit status; -1 when killed by a signal
  int signal = 0;   // the signal that ended the run, or 0
};

// Where standard output of a run goes. SlowPipe: a non-blocking pipe of one
// page that this process reads a little at a time.
enum class Stdout { File, DevFull, ClosedPipe, SlowPipe };

// Who runs the binary: this process's user, or (when that is root, for
// permission tests) an unprivileged one, user and group 65534, with no
// supplementary group or with group 1 as its one supplementary group.
enum class User { Same, Unprivileged, UnprivilegedInGroupOne };

// Resource limits of a run (prlimit); 0 leaves a limit as it is.
struct Limits {
  unsigned long stackBytes = 0;
  unsigned long fileBytes = 0;  // largest file the run may write (SIGXFSZ ignored under wine)
  unsigned long openFiles = 0;  // most files open at once
  // A fault strace injects into the run and every process it starts: an
  // -e inject= rule, or empty. Such a run leaves no core file, whatever
  // signal ends it.
  std::string inject;
  // Where strace writes the run's open and close calls, when there is no
  // fault to inject; or empty.
  std::string trace;
  // The run starts with standard input closed, so that the first file it
  // opens gets descriptor 0.
  bool closedStdin = false;
};

// True when the binary under test is the Win32 build (run under a launcher).
bool win32();
// True when it is the DOS build, ZOVA.COM, run under dosbox.
bool dos();
// True when it is the web build's Node launcher, zova.mjs, run under node.
bool web();

// What the binary prints for a UTF-8 text written with the Japanese texts:
// console bytes in the binary's language, line ends of its platform.
std::string console(std::string_view utf8);

// Lines the binary prints, in its console bytes.
std::string analysing(const std::string& name);  // "NAMEを解析中..."
std::string skipped(const std::string& name);    // "NAMEをスキップします。"
std::string writing(const std::string& name);    // "NAMEに出力中..."
std::string info(unsigned groups, unsigned colors, unsigned bits);  // the summary line

// A fresh directory per test, removed at the end. Runs the binary with this
// directory as its working directory.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& dir() const { return dir_; }
  std::string path(std::string_view name) const;
  void write(std::string_view name, std::string_view bytes) const;
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;

  // Runs the binary; fails the test when it writes to standard error.
  Result run(const std::vector<std::string>& args, Stdout to = Stdout::File, User user = User::Same,
             Limits limits = {}) const;

  // Win32 and DOS builds: runs the binary with the raw command line
  // "<binary> <arguments>", exactly as typed, through wine's cmd or the DOS
  // shell. DOS only: `image`, a FAT disk image, is mounted as drive D:.
  Result runCommandLine(const std::string& arguments, const std::string& image = "") const;

 private:
  Result spawn(std::vector<std::string> command, std::vector<std::string> extraEnv, Stdout to,
               bool retried = false) const;

  std::string dir_;
};

}  // namespace zova::e2e
