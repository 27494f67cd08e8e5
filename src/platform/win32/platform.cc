#include "platform.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

// Files go through the C runtime's descriptors, in binary mode: its error
// numbers are those the other builds report (28 for a full disk), and line
// ends are the console stream's to write.

namespace zova::platform {
namespace {

char temporary[MAX_PATH];
bool replacing = false;

int fd(File file) { return static_cast<int>(file); }

// True for an existing regular file with one link that this process may
// write: one that can be replaced. Sets `attributes` to its attributes.
bool replaceable(const char* name, DWORD& attributes) {
  attributes = GetFileAttributesA(name);
  constexpr DWORD NotPlain =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT;
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & NotPlain) != 0) return false;
  HANDLE probe = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool plain = GetFileInformationByHandle(probe, &info) && info.nNumberOfLinks == 1 &&
                     GetFileType(probe) == FILE_TYPE_DISK;
  CloseHandle(probe);
  return plain;
}

int openTemporary(const char* name) {
  const char* end = name;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/' || *p == ':') end = p + 1;
  }
  char dir[MAX_PATH];
  const auto size = static_cast<std::size_t>(end - name);
  if (size + 2 > sizeof dir) return -1;
  std::memcpy(dir, name, size);
  dir[size] = '\0';
  if (size == 0) std::strcpy(dir, ".");
  if (GetTempFileNameA(dir, "zov", 0, temporary) == 0) return -1;
  const int out = _open(temporary, _O_WRONLY | _O_BINARY | _O_TRUNC);
  if (out < 0) DeleteFileA(temporary);
  return out;
}

}  // namespace

File console() {
  _setmode(1, _O_BINARY);
  return 1;
}

File openRead(const char* name) {
  const int file = _open(name, _O_RDONLY | _O_BINARY);
  return file < 0 ? NoFile : file;
}

std::ptrdiff_t read(File file, void* to, std::size_t size) {
  const unsigned chunk = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
  return _read(fd(file), to, chunk);
}

bool write(File file, const void* from, std::size_t size, std::int32_t& error) {
  const auto* p = static_cast<const char*>(from);
  while (size > 0) {
    const unsigned chunk = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
    errno = 0;
    const int n = _write(fd(file), p, chunk);
    if (n <= 0) {
      error = errno;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void close(File file) { _close(fd(file)); }

File createOutput(const char* name) {
  replacing = false;
  DWORD attributes = 0;
  if (replaceable(name, attributes)) {
    const int out = openTemporary(name);
    if (out >= 0) {
      replacing = true;
      return out;
    }
  }
  const int out = _open(name, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
  return out < 0 ? NoFile : out;
}

bool commitOutput(File file, const char* name, std::int32_t& error) {
  errno = 0;
  if (_close(fd(file)) != 0) {
    error = errno;
    if (replacing) DeleteFileA(temporary);
    return false;
  }
  if (!replacing) return true;
  const DWORD attributes = GetFileAttributesA(name);
  // The system's own error code: the C runtime has no number for this step.
  if (!MoveFileExA(temporary, name, MOVEFILE_REPLACE_EXISTING)) {
    error = static_cast<std::int32_t>(GetLastError());
    DeleteFileA(temporary);
    return false;
  }
  if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(name, attributes);
  return true;
}

void abandonOutput(File file) {
  _close(fd(file));
  if (replacing) DeleteFileA(temporary);
}

}  // namespace zova::platform
