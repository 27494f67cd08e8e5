#pragma once

// Runs the DOS build under dosbox: headless, one dosbox per run, with its own
// configuration, so that runs can go side by side.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"

namespace zova::e2e {

struct DosRun {
  std::string dosbox;   // the dosbox program
  std::string binary;   // the .COM; its directory is drive Y:
  std::string sandbox;  // drive C:, the current drive and directory of the run
  std::string tail;     // the command line after the program's name, as typed
  std::string image;    // a FAT disk image mounted as drive D:, or empty
};

// The command tail for arguments handed over one by one: a blank before each.
// Every file name, the name of /o included, must be an 8.3 DOS name (a
// pattern may hold * and ?), and no argument may hold a blank, a quote or a
// character that the DOS shell takes for itself; otherwise the test fails and
// there is no tail.
std::optional<std::string> dosTail(const std::vector<std::string>& args);

// Runs `binary tail > OUT.TXT` and reads the exit status back through
// ERRORLEVEL. The test fails on a tail over the 126 bytes that reach a
// program, or that holds %, <, > or |, and on a run that does not end in time;
// the result's status is then -1. Standard error stays empty: dosbox's own
// output goes to a log.
Result runDos(const DosRun& run);

// The host path of `name` in `dir`, each part matched regardless of case:
// files that DOS creates show on the host with upper-case names.
std::string dosHostPath(const std::string& dir, std::string_view name);

}  // namespace zova::e2e
