#include "harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "console_text.h"
#include "dosbox.h"

extern char** environ;

namespace zova::e2e {
namespace {

// The binary under test and its launcher: as built in, unless the
// environment names others.
std::string setting(const char* name, const char* builtIn) {
  const char* v = std::getenv(name);
  return v ? v : builtIn;
}

std::string binary() { return setting("ZOVA_BINARY", ZOVA_E2E_BINARY); }
std::string launcher() { return setting("ZOVA_LAUNCHER", ZOVA_E2E_LAUNCHER); }

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  return {std::istream_iterator<std::string>(in), {}};
}

}  // namespace

bool win32() {
  const std::string b = binary();
  return b.size() > 4 && b.substr(b.size() - 4) == ".exe";
}

bool dos() {
  std::string b = binary();
  for (char& c : b) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return b.size() > 4 && b.substr(b.size() - 4) == ".COM";
}

bool web() {
  const std::string b = binary();
  return b.size() > 4 && b.substr(b.size() - 4) == ".mjs";
}

std::string console(std::string_view utf8) {
#ifdef ZOVA_E2E_MESSAGES_English
  constexpr Language language = Language::English;
#else
  constexpr Language language = Language::Japanese;
#endif
  const std::string bytes = test::consoleText(utf8, language);
  if (!win32() && !dos()) return bytes;
  std::string out;
  for (char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string analysing(const std::string& name) { return console(name + "を解析中...\n"); }
std::string skipped(const std::string& name) { return console(name + "をスキップします。\n"); }
std::string writing(const std::string& name) { return console(name + "に出力中...\n"); }
std::string info(unsigned groups, unsigned colors, unsigned bits) {
  return console(test::summaryText(groups, colors, bits));
}

Sandbox::Sandbox() {
  std::string templ = (std::filesystem::temp_directory_path() / "zova-e2e-XXXXXX").string();
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp");
  dir_ = templ;
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(dir_, ignored);
}

std::string Sandbox::path(std::string_view name) const {
  return dos() ? dosHostPath(dir_, name) : dir_ + "/" + std::string(name);
}

void Sandbox::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path(name));
}

std::string Sandbox::read(std::string_view name) const { return slurp(path(name)); }

bool Sandbox::exists(std::string_view name) const { return std::filesystem::exists(path(name)); }

Result Sandbox::run(const std::vector<std::string>& args, Stdout to, User user,
                    Limits limits) const {
  if (dos()) {
    if (to != Stdout::File || user != User::Same || limits.stackBytes != 0 ||
        limits.fileBytes != 0 || limits.openFiles != 0 || !limits.inject.empty() ||
        !limits.trace.empty() || limits.closedStdin) {
      ADD_FAILURE() << "DOS runs write standard output to a file, as this user, with no limits";
      return {};
    }
    const std::optional<std::string> tail = dosTail(args);
    return tail ? runDos({launcher(), binary(), dir_, *tail, ""}) : Result{};
  }
  std::vector<std::string> command;
  const bool traced = !limits.inject.empty() || !limits.trace.empty();
  if (limits.fileBytes != 0 && win32()) {
    // A Windows program knows no SIGXFSZ, and wine leaves it at its default,
    // which would end the run: ignored, a write past the limit just fails.
    command.insert(command.end(), {"sh", "-c", "trap '' XFSZ; exec \"$@\"", "sh"});
  }
  if (limits.stackBytes != 0 || limits.fileBytes != 0 || limits.openFiles != 0 || traced) {
    // The arguments and the environment count against a stack limit: the
    // run gets none of the environment.
    if (limits.stackBytes != 0) command.insert(command.end(), {"env", "-i"});
    command.push_back("prlimit");
    if (limits.stackBytes != 0) command.push_back("--stack=" + std::to_string(limits.stackBytes));
    if (limits.fileBytes != 0) command.push_back("--fsize=" + std::to_string(limits.fileBytes));
    if (limits.openFiles != 0) command.push_back("--nofile=" + std::to_string(limits.openFiles));
    if (traced) command.push_back("--core=0");
    command.push_back("--");
  }
  if (traced) {
    // strace ends as the run does: with its status, or by its signal. A
    // binary built with AddressSanitizer cannot look for leaks under it.
    // It follows the processes the run starts: the wine server among them,
    // when none runs yet.
    // Under wine, with its server, only the calls of the rule stop the run
    // (--seccomp-bpf), which then goes at nearly its own speed. Elsewhere it
    // would keep strace from delivering the signals that rules inject.
    command.insert(command.end(), {"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f"});
    if (win32()) command.push_back("--seccomp-bpf");
    command.push_back("-o");
    if (limits.inject.empty()) {
      command.insert(command.end(), {limits.trace, "-e", "trace=open,openat,close"});
    } else {
      command.insert(command.end(), {"/dev/null", "-e",
                                     "trace=" + limits.inject.substr(0, limits.inject.find(':')),
                                     "-e", "inject=" + limits.inject});
    }
  }
  std::string program = binary();
  if (user != User::Same && geteuid() == 0) {
    namespace fs = std::filesystem;
    fs::permissions(dir_, fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
    // The build tree may be closed to other users: run a copy from here.
    program = path(fs::path(program).filename().string());
    fs::copy_file(binary(), program, fs::copy_options::overwrite_existing);
    if (web()) {
      // The launcher loads the module and its API from beside itself.
      for (const char* file : {"zova.js", "zova.wasm"}) {
        fs::copy_file(fs::path(binary()).parent_path() / file, path(file),
                      fs::copy_options::overwrite_existing);
      }
    }
    command.insert(command.end(),
                   {"setpriv", "--reuid=65534", "--regid=65534",
                    user == User::Unprivileged ? "--clear-groups" : "--groups=1", "--"});
    if (!launcher().empty()) {
      // wine runs only in a prefix that its user owns.
      command.insert(command.end(), {"env", "HOME=" ZOVA_E2E_UNPRIVILEGED_WINE,
                                     "WINEPREFIX=" ZOVA_E2E_UNPRIVILEGED_WINE "/prefix"});
    }
  }
  if (limits.closedStdin) command.insert(command.end(), {"sh", "-c", "exec \"$0\" \"$@\" 0<&-"});
  for (std::string& w : words(launcher())) command.push_back(w);
  command.push_back(program);
  command.insert(command.end(), args.begin(), args.end());
  return spawn(std::move(command), {}, to);
}

Result Sandbox::runCommandLine(const std::string& arguments, const std::string& image) const {
  if (dos()) return runDos({launcher(), binary(), dir_, " " + arguments, image});
  // cmd expands the variable into its own command line and runs it as it
  // stands; wine would re-quote arguments handed over one by one.
  std::string exe = "Z:" + std::filesystem::absolute(binary()).string();
  for (char& c : exe) {
    if (c == '/') c = '\\';
  }
  std::vector<std::string> command = words(launcher());
  command.insert(command.end(), {"cmd", "/c", "%ZOVA_CMDLINE%"});
  return spawn(std::move(command), {"ZOVA_CMDLINE=" + exe + " " + arguments}, Stdout::File);
}

Result Sandbox::spawn(std::vector<std::string> command, std::vector<std::string> extraEnv,
                      Stdout to, bool retried) const {
  std::vector<char*> argv;
  for (std::string& a : command) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Kept beside the sandbox, so that the run sees only its own files.
  const std::string outPath = dir_ + ".stdout";
  const std::string errPath = dir_ + ".stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  int pipeFds[2] = {-1, -1};
  if (to == Stdout::File) {
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  } else if (to == Stdout::DevFull) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
  } else {
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    if (to == Stdout::ClosedPipe) {
      close(pipeFds[0]);  // nobody reads: every write to the pipe fails
      pipeFds[0] = -1;
    } else {
      posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
      fcntl(pipeFds[1], F_SETPIPE_SZ, 4096);
      fcntl(pipeFds[1], F_SETFL, O_NONBLOCK);
    }
  }
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);

  // Under wine: the suite's own prefix, and none of wine's chatter.
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
  envStrings.insert(envStrings.end(), extraEnv.begin(), extraEnv.end());
  if (!launcher().empty()) {
    if (!std::getenv("WINEPREFIX")) envStrings.push_back("WINEPREFIX=" ZOVA_E2E_WINEPREFIX);
    if (!std::getenv("WINEDEBUG")) envStrings.push_back("WINEDEBUG=-all");
  }
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (pipeFds[1] >= 0) close(pipeFds[1]);
  if (rc != 0) throw std::runtime_error("cannot start " + command.front());
  Result r;
  if (pipeFds[0] >= 0) {
    char block[256];
    for (ssize_t n; (n = ::read(pipeFds[0], block, sizeof block)) > 0;) {
      r.out.append(block, static_cast<std::size_t>(n));
      usleep(1000);
    }
    close(pipeFds[0]);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);

  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  r.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  if (to == Stdout::File) r.out = slurp(outPath);
  r.err = slurp(errPath);
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  // A wine client that meets a server just ending (it waits a few seconds
  // after its last client, then goes) fails before the program starts.
  // The program never ran: run it again, once.
  if (!launcher().empty() && !retried && r.out.empty() &&
      r.err.find("wine client error") != std::string::npos) {
    usleep(500000);
    return spawn(std::move(command), std::move(extraEnv), to, true);
  }
  EXPECT_EQ(r.err, "") << "standard error of " << command.front();
  return r;
}

}  // namespace zova::e2e
