/*
 * Opens files for reading only when they are regular, and holds the names a doll's configuration
 * gives to the doll's folder. A caller's path goes straight to openRegular; another name is tried
 * as spelled, then by a search of its folder without regard to case, both through openInside. The
 * reason for a failure is kept in refusal_, which also decides whether the search is made.
 */
#include "folder_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

namespace zova::dolltool {
namespace {

namespace fs = std::filesystem;

// The real path of an open file: from /proc where it is mounted (what was
// opened, whatever has been renamed since), else of its name.
std::string realPathOf(int fd, const char* path) {
  char link[PATH_MAX];
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = readlink(proc.c_str(), link, sizeof link - 1);
  if (n > 0 && link[0] == '/') return std::string(link, static_cast<std::size_t>(n));
  char* real = realpath(path, nullptr);
  if (real == nullptr) return {};
  std::string out = real;
  std::free(real);
  return out;
}

}  // namespace

platform::File openRegular(const char* path, doll::Problem& why) {
  std::uint64_t size = 0;
  return openRegular(path, why, size);
}

platform::File openRegular(const char* path, doll::Problem& why, std::uint64_t& size) {
  why = doll::Problem::FileOpen;
  size = 0;
  // Looked at before it is opened: opening a device may do something.
  struct stat st {};
  if (stat(path, &st) != 0) return platform::NoFile;
  if (!S_ISREG(st.st_mode)) {
    why = doll::Problem::NotRegularFile;
    return platform::NoFile;
  }
  // Not waiting, should it have become a FIFO since.
  const int fd = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return platform::NoFile;
  // The name may lead elsewhere by now, so the open file itself is checked. If fstat fails, st
  // still holds the regular file seen before, and `why` stays FileOpen.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (!S_ISREG(st.st_mode)) why = doll::Problem::NotRegularFile;
    ::close(fd);
    return platform::NoFile;
  }
  size = static_cast<std::uint64_t>(st.st_size);
  return fd;
}

platform::File FolderFiles::openInside(const std::string& path) {
  const platform::File file = openRegular(path.c_str(), refusal_);
  if (file == platform::NoFile) return file;
  if (real_.empty()) {
    char* real = realpath(directory_.empty() ? "." : directory_.c_str(), nullptr);
    if (real != nullptr) {
      real_ = real;
      std::free(real);
    }
  }
  const std::string at = realPathOf(static_cast<int>(file), path.c_str());
  // The character after the prefix must be a slash: with /d/kiss as the folder, /d/kiss/a.cel
  // passes and /d/kiss2/a.cel does not. A real_ that itself ends in a slash, as the root does,
  // needs no second one.
  const bool inside = !real_.empty() && at.size() > real_.size() &&
                      at.compare(0, real_.size(), real_) == 0 &&
                      (real_.back() == '/' || at[real_.size()] == '/');
  if (inside) return file;
  platform::close(file);
  refusal_ = real_.empty() || at.empty() ? doll::Problem::FileOpen : doll::Problem::OutsideDoll;
  return platform::NoFile;
}

platform::File FolderFiles::openFile(const char* name, Origin origin) {
  if (origin == Origin::Caller) return openRegular(name, refusal_);
  std::string relative = name;
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  const fs::path exact = fs::path(directory_) / relative;
  platform::File file = openInside(exact.string());
  // Only a plain failure to open goes on to the search; a name that is no regular file or leads
  // outside is refused at once.
  if (file != platform::NoFile || refusal_ != doll::Problem::FileOpen) return file;
  std::error_code error;
  const fs::path folder = exact.parent_path();
  const std::string leaf = exact.filename().string();
  // Only the last part of the name is matched without case; the folders before it are used as
  // spelled. A folder that cannot be opened for listing gives no entries, and refusal_ stays
  // FileOpen.
  for (const auto& entry : fs::directory_iterator(folder.empty() ? "." : folder, error)) {
    if (doll::sameName(entry.path().filename().c_str(), leaf.c_str())) {
      return openInside(entry.path().string());
    }
  }
  return platform::NoFile;
}

}  // namespace zova::dolltool
