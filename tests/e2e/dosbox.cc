#include "dosbox.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

extern char** environ;

namespace zova::e2e {
namespace {

namespace fs = std::filesystem;

// A character a DOS name may hold; * and ? make a pattern.
bool nameCharacter(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$&'()-@^_`{}~*?").find(c) != std::string_view::npos;
}

// One name of a path: at most 8 characters, then at most 3 after a dot.
bool shortName(std::string_view part) {
  if (part == "." || part == "..") return true;
  const std::size_t dot = part.find('.');
  const std::string_view base = part.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? "" : part.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  for (char c : base) {
    if (!nameCharacter(c)) return false;
  }
  for (char c : ext) {
    if (!nameCharacter(c)) return false;
  }
  return true;
}

// A drive, then names separated by \ or /.
bool dosPath(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') path.remove_prefix(2);
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) path.remove_prefix(1);
  while (true) {
    const std::size_t end = path.find_first_of("\\/");
    if (!shortName(path.substr(0, end))) return false;
    if (end == std::string_view::npos) return true;
    path.remove_prefix(end + 1);
  }
}

bool plainSwitch(std::string_view arg) {
  return !arg.empty() && arg.find_first_of(" \t\"%<>|") == std::string_view::npos;
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string dosConfiguration(const DosRun& run, const fs::path& work) {
  std::ostringstream conf;
  conf << "[cpu]\ncycles=max\n"
          "[mixer]\nnosound=true\n"
          "[midi]\nmpu401=none\nmididevice=none\n"
          "[sblaster]\nsbtype=none\n"
          "[speaker]\npcspeaker=false\n"
          "[autoexec]\n"
          "@echo off\n"
       << "mount c \"" << run.sandbox << "\"\n"
       << "mount y \"" << fs::absolute(run.binary).parent_path().string() << "\"\n"
       << "mount x \"" << work.string() << "\"\n";
  if (!run.image.empty()) conf << "imgmount d \"" << run.image << "\" -t floppy\n";
  // The status ladder is too long for [autoexec]: it runs from a batch file.
  conf << "c:\ncall x:\\RUN.BAT\nexit\n";
  return conf.str();
}

// `if errorlevel N` is true for a status of N or more: the last line that
// sets RC sets it to the status.
std::string dosBatch(const DosRun& run) {
  std::string bat = "@echo off\r\ny:\\" + fs::path(run.binary).filename().string() + run.tail +
                    " > x:\\OUT.TXT\r\nset RC=0\r\n";
  for (int n = 1; n <= 255; ++n) {
    bat += "if errorlevel " + std::to_string(n) + " set RC=" + std::to_string(n) + "\r\n";
  }
  return bat + "echo %RC%>x:\\RC.TXT\r\n";
}

}  // namespace

std::optional<std::string> dosTail(const std::vector<std::string>& args) {
  std::string tail;
  for (const std::string& arg : args) {
    const bool isSwitch = (arg.starts_with('/') || arg.starts_with('-')) && !arg.starts_with("--");
    bool ok;
    if (!isSwitch) {
      ok = dosPath(arg.starts_with("--") ? std::string_view(arg).substr(1) : arg);
    } else if (arg.size() >= 2 && (arg[1] == 'o' || arg[1] == 'O')) {
      ok = arg.size() == 2 || dosPath(std::string_view(arg).substr(2));
    } else {
      ok = plainSwitch(arg);
    }
    if (!ok) {
      ADD_FAILURE() << "not an argument for DOS (8.3 names, no blanks or quotes): \"" << arg
                    << "\"";
      return std::nullopt;
    }
    tail += ' ' + arg;
  }
  return tail;
}

Result runDos(const DosRun& run) {
  Result r;
  if (run.tail.size() > 126) {
    ADD_FAILURE() << "a DOS command line holds at most 126 bytes, not " << run.tail.size() << ": "
                  << run.tail;
    return r;
  }
  if (run.tail.find_first_of("%<>|") != std::string::npos) {
    ADD_FAILURE() << "the DOS shell would take %, <, > or | for itself: " << run.tail;
    return r;
  }

  // Beside the sandbox, so that the run sees only the test's files.
  const fs::path work = run.sandbox + ".dos";
  fs::create_directory(work);
  put(work / "DOSBOX.CNF", dosConfiguration(run, work));
  put(work / "RUN.BAT", dosBatch(run));

  std::vector<std::string> command = {
      "timeout", "-k", "5", "30", run.dosbox, "-conf", (work / "DOSBOX.CNF").string()};
  std::vector<char*> argv;
  for (std::string& a : command) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const std::string log = (work / "DOSBOX.LOG").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  int wstatus = 0;
  if (started == 0) waitpid(pid, &wstatus, 0);

  const std::string status = slurp(work / "RC.TXT");
  if (started != 0 || !WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0 || status.empty()) {
    const std::string output = slurp(log);
    ADD_FAILURE() << "dosbox did not finish the run (" << run.tail
                  << "): " << output.substr(output.size() > 2000 ? output.size() - 2000 : 0);
  } else {
    r.status = std::stoi(status);
    r.out = slurp(work / "OUT.TXT");
  }
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return r;
}

std::string dosHostPath(const std::string& dir, std::string_view name) {
  fs::path path = dir;
  for (const fs::path& part : fs::path(name)) {
    fs::path next = path / part;
    if (!fs::exists(next) && fs::is_directory(path)) {
      for (const auto& entry : fs::directory_iterator(path)) {
        const std::string a = entry.path().filename().string(), b = part.string();
        if (std::equal(a.begin(), a.end(), b.begin(), b.end(),
                       [](unsigned char x, unsigned char y) {
                         return std::toupper(x) == std::toupper(y);
                       })) {
          next = entry.path();
          break;
        }
      }
    }
    path = next;
  }
  return path.string();
}

}  // namespace zova::e2e
