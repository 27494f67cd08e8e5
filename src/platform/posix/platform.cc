#include "platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zova::platform {
namespace {

// The output's temporary, while one is in use; one output a run.
char temporary[4096];
bool replacing = false;

int fd(File file) { return static_cast<int>(file); }

// Opens a new temporary file beside `name`, with the permission bits of the
// file it will replace. -1 when the directory has no room for one.
int openTemporary(const char* name, mode_t mode) {
  const char* slash = std::strrchr(name, '/');
  const std::size_t dir = slash ? static_cast<std::size_t>(slash - name) + 1 : 0;
  static constexpr char Pattern[] = ".zova-XXXXXX";
  if (dir + sizeof Pattern > sizeof temporary) return -1;
  std::memcpy(temporary, name, dir);
  std::memcpy(temporary + dir, Pattern, sizeof Pattern);
  const int out = mkstemp(temporary);
  if (out < 0) return -1;
  if (fchmod(out, mode & 07777) != 0) {
    close(out);
    unlink(temporary);
    return -1;
  }
  return out;
}

}  // namespace

File console() { return STDOUT_FILENO; }

File openRead(const char* name) {
  const int file = open(name, O_RDONLY | O_NOCTTY);
  return file < 0 ? NoFile : file;
}

std::ptrdiff_t read(File file, void* to, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd(file), to, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool write(File file, const void* from, std::size_t size, std::int32_t& error) {
  const auto* p = static_cast<const char*>(from);
  while (size > 0) {
    const ssize_t n = ::write(fd(file), p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : 0;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void close(File file) { ::close(fd(file)); }

File createOutput(const char* name) {
  replacing = false;
  struct stat old;
  if (lstat(name, &old) == 0 && S_ISREG(old.st_mode) && old.st_nlink == 1) {
    // Whoever may not write the file may not replace it either.
    const int probe = open(name, O_WRONLY | O_NOCTTY);
    if (probe < 0) return NoFile;
    ::close(probe);
    const int out = openTemporary(name, old.st_mode);
    if (out >= 0) {
      replacing = true;
      return out;
    }
  }
  const int out = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY, 0666);
  return out < 0 ? NoFile : out;
}

bool commitOutput(File file, const char* name, std::int32_t& error) {
  if (::close(fd(file)) != 0) {
    error = errno;
    if (replacing) unlink(temporary);
    return false;
  }
  if (replacing && std::rename(temporary, name) != 0) {
    error = errno;
    unlink(temporary);
    return false;
  }
  return true;
}

void abandonOutput(File file) {
  ::close(fd(file));
  if (replacing) unlink(temporary);
}

}  // namespace zova::platform
