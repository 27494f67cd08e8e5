#include "platform.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/hosted/in_place_writer.h"

// Files go through the C runtime's descriptors, in binary mode: its error
// numbers are those the other builds report (28 for a full disk), and line
// ends are the console stream's to write.

namespace zova::platform {
namespace {

// The output's temporary while `replacing`. The console control handler
// runs on a thread of its own: `guard` keeps it and the main thread from
// touching the temporary at once.
char temporary[MAX_PATH];
bool replacing = false;
int temporaryFd = -1;
CRITICAL_SECTION guard;

// The output written in place over an existing disk file, while `placing`;
// the control handler gives it back its old length while `placedKept`.
// Its writes, commit and abandon hold `guard`.
class Descriptor final : public FileAccess {
 public:
  int fd = -1;
  std::int32_t writeAt(std::uint64_t at, const unsigned char* from, std::size_t size) override;
  std::int32_t readAt(std::uint64_t at, unsigned char* to, std::size_t size) override;
  std::int32_t resize(std::uint64_t size) override;
};
Descriptor placed;
InPlaceWriter placer;
unsigned char heldBytes[65536];  // the new bytes bound for the old file's extent
bool placing = false;
bool placedKept = false;

// The output that could not be made: its writes fail with `unmadeError`.
constexpr File Unmade = -2;
int unmadeError = 0;

// Which file a name opens: its volume and its index there.
struct FileId {
  DWORD volume = 0, high = 0, low = 0;
  bool operator==(const FileId&) const = default;
};
FileId oldFile;  // the file being replaced

int fd(File file) { return static_cast<int>(file); }

// Ctrl-C, Ctrl-Break and closing the console remove the temporary; the
// system's own handler then ends the program. The guard is never left: the
// main thread stops at its next step, and the temporary stays gone.
BOOL WINAPI onControl(DWORD) {
  EnterCriticalSection(&guard);
  if (replacing) {
    _close(temporaryFd);
    DeleteFileA(temporary);
    replacing = false;
  }
  if (placedKept) placer.takeBack();
  return FALSE;
}

void catchControl() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  InitializeCriticalSection(&guard);
  SetConsoleCtrlHandler(onControl, TRUE);
}

// GetFinalPathNameByHandleA came with Windows Vista, as symbolic links to
// files did; it is looked up, so that zova.exe still starts on Windows XP.
using FinalPathName = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);
FinalPathName finalPathName() {
  static const FinalPathName found = reinterpret_cast<FinalPathName>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFinalPathNameByHandleA")));
  return found;
}

// True when the file opened as `name` is found under that name: not through
// a symbolic link, which wine shows as the file it points to, with no
// reparse point. A name that the system spells otherwise (a short name, a
// mapped drive) counts as a link too, and is written in place. A system
// without symbolic links has no such names.
bool reachedByItsName(HANDLE file, const char* name) {
  const FinalPathName finalPath = finalPathName();
  if (finalPath == nullptr) return true;
  char full[MAX_PATH], found[MAX_PATH + 4];
  const DWORD fullSize = GetFullPathNameA(name, sizeof full, full, nullptr);
  const DWORD foundSize = finalPath(file, found, sizeof found, 0);
  if (fullSize == 0 || fullSize >= sizeof full || foundSize == 0 || foundSize >= sizeof found) {
    return false;
  }
  const char* path = std::strncmp(found, "\\\\?\\", 4) == 0 ? found + 4 : found;
  return lstrcmpiA(path, full) == 0;
}

// True when no other entry of the name's directory answers to the name:
// where case counts (wine, a case-sensitive directory), LD.KCF and ld.kcf
// both do, and once the old file has moved away for the replace the other
// one would take the new file's place.
bool answeredOnce(const char* name) {
  const char* base = name;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  }
  char pattern[MAX_PATH];
  const auto dir = static_cast<std::size_t>(base - name);
  if (dir + 2 > sizeof pattern) return false;
  std::memcpy(pattern, name, dir);
  std::strcpy(pattern + dir, "*");
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  int answering = 0;
  do {
    if (lstrcmpiA(found.cFileName, base) == 0) ++answering;
  } while (answering < 2 && FindNextFileA(search, &found));
  FindClose(search);
  return answering == 1;
}

// True for an existing regular file with one link that this process may
// write: one that can be replaced. Links and reparse points are written in
// place.
bool replaceable(const char* name) {
  const DWORD attributes = GetFileAttributesA(name);
  constexpr DWORD NotPlain =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT;
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & NotPlain) != 0) return false;
  HANDLE probe = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool plain = GetFileInformationByHandle(probe, &info) && info.nNumberOfLinks == 1 &&
                     GetFileType(probe) == FILE_TYPE_DISK && reachedByItsName(probe, name);
  CloseHandle(probe);
  if (plain) {
    oldFile = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  }
  return plain && answeredOnce(name);
}

// True when `name` is the file that replaceable() found.
bool isOldFile(const char* name) {
  HANDLE file = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool same =
      GetFileInformationByHandle(file, &info) &&
      FileId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow} == oldFile;
  CloseHandle(file);
  return same;
}

// A new temporary file beside `name`, named by the system: its descriptor,
// or -1 with errno set.
int openTemporary(const char* name) {
  const char* end = name;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/' || *p == ':') end = p + 1;
  }
  char dir[MAX_PATH];
  const auto size = static_cast<std::size_t>(end - name);
  if (size + 2 > sizeof dir) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(dir, name, size);
  dir[size] = '\0';
  if (size == 0) std::strcpy(dir, ".");
  catchControl();
  EnterCriticalSection(&guard);
  // Given a number, GetTempFileNameA only forms the name: the C runtime
  // creates the file, and says why it could not.
  int out = -1;
  for (UINT n = GetTickCount() ^ GetCurrentProcessId(), tries = 0; tries < 64; ++n, ++tries) {
    if (GetTempFileNameA(dir, "zov", (n & 0xFFFF) | 1, temporary) == 0) break;
    out = _open(temporary, _O_WRONLY | _O_BINARY | _O_CREAT | _O_EXCL, _S_IREAD | _S_IWRITE);
    if (out >= 0 || errno != EEXIST) break;
  }
  replacing = out >= 0;
  temporaryFd = out;
  LeaveCriticalSection(&guard);
  return out;
}

bool writeAll(int fd, const void* from, std::size_t size, std::int32_t& error) {
  const auto* p = static_cast<const char*>(from);
  while (size > 0) {
    const unsigned chunk = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
    errno = 0;
    const int n = _write(fd, p, chunk);
    if (n <= 0) {
      error = errno;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::int32_t Descriptor::writeAt(std::uint64_t at, const unsigned char* from, std::size_t size) {
  errno = 0;
  if (_lseeki64(fd, static_cast<__int64>(at), SEEK_SET) < 0) return errno;
  std::int32_t error = 0;
  return writeAll(fd, from, size, error) ? 0 : error;
}

std::int32_t Descriptor::readAt(std::uint64_t at, unsigned char* to, std::size_t size) {
  errno = 0;
  if (_lseeki64(fd, static_cast<__int64>(at), SEEK_SET) < 0) return errno;
  while (size > 0) {
    const unsigned chunk = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
    const int n = _read(fd, to, chunk);
    if (n <= 0) return n < 0 ? errno : EIO;
    to += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// _chsize_s came after Windows XP's C runtime; _chsize takes a long.
std::int32_t Descriptor::resize(std::uint64_t size) {
  if (size > LONG_MAX) return EFBIG;
  errno = 0;
  return _chsize(fd, static_cast<long>(size)) == 0 ? 0 : errno;
}

// Opens `name` to be written in place: a descriptor, or -1 with errno set.
// An existing disk file is not truncated: its new bytes go through
// `placer`, which keeps the old ones until the new ones fit. Anything else
// (a new file, a device) takes the bytes as they come.
int openInPlace(const char* name) {
  placing = false;
  placedKept = false;
  const DWORD attributes = GetFileAttributesA(name);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0) {
    bool readable = true;
    int out = _open(name, _O_RDWR | _O_BINARY);
    if (out < 0 && errno == EACCES) {
      readable = false;
      out = _open(name, _O_WRONLY | _O_BINARY);
    }
    if (out >= 0) {
      const __int64 size = _filelengthi64(out);
      if (size >= 0 &&
          GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(out))) == FILE_TYPE_DISK) {
        catchControl();
        EnterCriticalSection(&guard);
        placed.fd = out;
        placer.begin(placed, static_cast<std::uint64_t>(size), readable, heldBytes,
                     sizeof heldBytes);
        placing = true;
        placedKept = true;
        LeaveCriticalSection(&guard);
      }
      return out;
    }
    if (errno != ENOENT) return -1;
  }
  return _open(name, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
}

// Ends the write in place: the new bytes take the old ones' place, or, with
// `keep`, the old file gets its length back. 0, or the error number; after
// a failed write, that write's.
std::int32_t endPlacing(bool keep) {
  if (!placing) return 0;
  EnterCriticalSection(&guard);
  const std::int32_t error = keep ? placer.takeBack() : placer.finish();
  placing = false;
  placedKept = false;
  LeaveCriticalSection(&guard);
  return error;
}

// Why the complete temporary could not take the old file's place: reasons
// of the name, not of the bytes, leave the file to be written in place.
bool replaceRefused(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
         error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_NOT_SAME_DEVICE;
}

// Writes the temporary's bytes to `name` in place, the temporary removed
// first: its room is then free for them. 0, or the error number.
std::int32_t writeInPlace(const char* name) {
  static unsigned char bytes[65536];  // more than the largest palette file
  const int in = _open(temporary, _O_RDONLY | _O_BINARY);
  if (in < 0) return errno;
  std::size_t size = 0;
  int n = 0;
  while (size < sizeof bytes &&
         (n = _read(in, bytes + size, static_cast<unsigned>(sizeof bytes - size))) > 0) {
    size += static_cast<std::size_t>(n);
  }
  _close(in);
  if (n < 0) return errno;
  if (size == sizeof bytes) return EFBIG;
  DeleteFileA(temporary);
  replacing = false;
  const int out = openInPlace(name);
  if (out < 0) return errno;
  std::int32_t error = 0;
  bool written = write(out, bytes, size, error);
  if (written) {
    error = endPlacing(false);
    written = error == 0;
  } else {
    endPlacing(true);
  }
  errno = 0;
  if (_close(out) != 0 && written) return errno;
  return written ? 0 : error;
}

// A new empty file named like the temporary, with `prefix`: the backup
// name for ReplaceFileA, ours alone. False when none could be made.
bool makeBackup(char (&backup)[MAX_PATH]) {
  char dir[MAX_PATH];
  std::strcpy(dir, temporary);
  char* end = dir;
  for (char* p = dir; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/' || *p == ':') end = p + 1;
  }
  *end = '\0';
  for (UINT n = GetTickCount() ^ GetCurrentProcessId(), tries = 0; tries < 64; ++n, ++tries) {
    if (GetTempFileNameA(dir, "zob", (n & 0xFFFF) | 1, backup) == 0) return false;
    const int made =
        _open(backup, _O_WRONLY | _O_BINARY | _O_CREAT | _O_EXCL, _S_IREAD | _S_IWRITE);
    if (made >= 0) {
      _close(made);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// Puts the closed temporary in the place of `name` with ReplaceFileA, which
// keeps the old file's attributes and security. It needs full paths, and is
// given a backup name of ours: without one, wine leaves a file of its own
// behind when the replace is refused. 0, or the system's error code.
DWORD replace(const char* name) {
  char target[MAX_PATH], source[MAX_PATH], backup[MAX_PATH], backupPath[MAX_PATH];
  if (!makeBackup(backup)) return GetLastError() != 0 ? GetLastError() : ERROR_CANNOT_MAKE;
  const DWORD targetSize = GetFullPathNameA(name, sizeof target, target, nullptr);
  const DWORD sourceSize = GetFullPathNameA(temporary, sizeof source, source, nullptr);
  const DWORD backupSize = GetFullPathNameA(backup, sizeof backupPath, backupPath, nullptr);
  DWORD error = ERROR_FILENAME_EXCED_RANGE;
  if (targetSize != 0 && targetSize < sizeof target && sourceSize != 0 &&
      sourceSize < sizeof source && backupSize != 0 && backupSize < sizeof backupPath) {
    const DWORD attributes = GetFileAttributesA(name);
    if (ReplaceFileA(target, source, backupPath, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                     nullptr)) {
      // wine drops the hidden and system attributes.
      if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(name, attributes);
      DeleteFileA(backup);
      return 0;
    }
    error = GetLastError();
  }
  // A replace that stopped halfway may leave the old file under the backup
  // name, whether or not something else now answers to its own: it goes
  // back, or stays there rather than be lost. Only the empty backup of ours
  // is removed.
  // A file system that numbers no file leaves only the old test: the old
  // file is away when its name no longer answers.
  const bool numbered = oldFile.high != 0 || oldFile.low != 0;
  if (numbered ? isOldFile(backup) : GetFileAttributesA(name) == INVALID_FILE_ATTRIBUTES) {
    if (!MoveFileExA(backup, name, 0)) return error;
  } else {
    DeleteFileA(backup);
  }
  return error;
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
  if (file == Unmade) {
    error = unmadeError;
    return false;
  }
  if (placing && fd(file) == placed.fd) {
    EnterCriticalSection(&guard);
    error = placer.write(static_cast<const unsigned char*>(from), size);
    placedKept = placer.keepsOldFile();
    LeaveCriticalSection(&guard);
    return error == 0;
  }
  return writeAll(fd(file), from, size, error);
}

void close(File file) { _close(fd(file)); }

bool isExistingFile(const char* name) {
  // A pattern names no one file.
  if (std::strpbrk(name, "*?") != nullptr) return false;
  const DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return false;
  }
  HANDLE file = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool disk = GetFileType(file) == FILE_TYPE_DISK;
  CloseHandle(file);
  return disk;
}

File createOutput(const char* name) {
  // A pattern would name whatever files match it.
  if (std::strpbrk(name, "*?") != nullptr) return NoFile;
  if (replaceable(name)) {
    const int out = openTemporary(name);
    if (out >= 0) return out;
    // Only a directory closed to new files sends the output in place.
    if (errno != EACCES) {
      unmadeError = errno;
      return Unmade;
    }
  }
  const int out = openInPlace(name);
  return out < 0 ? NoFile : out;
}

bool commitOutput(File file, const char* name, std::int32_t& error) {
  if (file == Unmade) {
    error = unmadeError;
    return false;
  }
  if (!replacing) {
    const std::int32_t ended = endPlacing(false);
    errno = 0;
    const std::int32_t closed = _close(fd(file)) == 0 ? 0 : errno;
    error = ended != 0 ? ended : closed;
    return error == 0;
  }
  EnterCriticalSection(&guard);
  errno = 0;
  bool done = _close(fd(file)) == 0;
  if (!done) {
    error = errno;
  } else if (const DWORD failed = replace(name); failed == 0) {
    replacing = false;
  } else if (replaceRefused(failed)) {
    error = writeInPlace(name);
    done = error == 0;
  } else {
    // The system's own error code: the C runtime has no number for this step.
    error = static_cast<std::int32_t>(failed);
    done = false;
  }
  if (replacing) DeleteFileA(temporary);
  replacing = false;
  LeaveCriticalSection(&guard);
  return done;
}

void abandonOutput(File file) {
  if (file == Unmade) return;
  if (!replacing) {
    endPlacing(true);
    _close(fd(file));
    return;
  }
  EnterCriticalSection(&guard);
  _close(fd(file));
  if (replacing) DeleteFileA(temporary);
  replacing = false;
  LeaveCriticalSection(&guard);
}

bool sameFile(const char* a, const char* b) {
  FileId ids[2];
  const char* names[2] = {a, b};
  for (int i = 0; i < 2; ++i) {
    // No access asked: only the file's identity is read, and a directory
    // opens too.
    HANDLE file = CreateFileA(names[i], 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (!known) return false;
    ids[i] = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  }
  return ids[0] == ids[1];
}

bool exists(const char* name) { return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES; }

bool removeFile(const char* name) { return DeleteFileA(name) != 0; }

}  // namespace zova::platform
