#include "platform.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/hosted/in_place_writer.h"

namespace zova::platform {
namespace {

// The output's temporary, while `replacing`; one output a run.
char temporary[4096];
bool replacing = false;
int temporaryFd = -1;
struct stat old;  // the file being replaced

// The output written in place over an existing regular file, while
// `placing`.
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

// The temporary's bytes, kept as they are written (its mode may let nobody
// open it by name) for a write in place should the rename be refused.
unsigned char bytes[65536];  // more than the largest palette file
std::size_t byteCount = 0;
bool bytesLost = false;  // more came than `bytes` holds

// The output that could not be made: its writes fail with `unmadeError`.
constexpr File Unmade = -2;
int unmadeError = 0;

// An output that may turn out to be the old file's very bytes: they are
// kept in `bytes` and compared with the old file's at the commit, and the
// temporary is made only when they differ (or outgrow `bytes` or the old
// file). An unchanged file is then left as it is, its times renewed.
// Signals are held only from the temporary on.
constexpr File Deferred = -3;
bool deferred = false;   // the output is Deferred and nothing made yet
int deferredFd = -1;     // what a Deferred output became: a descriptor, or Unmade
char deferredName[4096];

// The signals whose default action ends the run and that come from outside
// it. SIGPIPE and SIGXFSZ stay ignored where main ignores them.
constexpr int Signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGTERM,   SIGALRM, SIGUSR1, SIGUSR2,
    SIGPIPE,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// The set of them, real-time signals included, which end the run too.
sigset_t caughtSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : Signals) sigaddset(&set, s);
#ifdef SIGRTMIN
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&set, s);
#endif
  return set;
}

int fd(File file) { return static_cast<int>(file); }

// The room ran out: the old file must not be touched.
bool noRoom(int error) { return error == ENOSPC || error == EDQUOT; }

// While an old file is at stake (a temporary beside it, or its bytes being
// rewritten) the signals above are held off: one that comes meanwhile waits
// until the old file is safe again, the temporary gone or in place, and then
// ends the run as it would have. Two calls, however many signals there are.
sigset_t unheld;
bool holding = false;
std::size_t heldWrites = 0;  // bytes written to the output while holding

void holdSignals() {
  if (holding) return;
  const sigset_t set = caughtSet();
  holding = sigprocmask(SIG_BLOCK, &set, &unheld) == 0;
  heldWrites = 0;
}

void releaseSignals() {
  if (!holding) return;
  holding = false;
  sigprocmask(SIG_SETMASK, &unheld, nullptr);
}

// True when a held signal will end the run once released: one that came
// and is not ignored (PIPE and XFSZ, and whatever nohup left ignored).
bool endingSignalWaits() {
  sigset_t waiting;
  if (!holding || sigpending(&waiting) != 0) return false;
  const sigset_t caught = caughtSet();
  for (int s = 1; s < NSIG; ++s) {
    struct sigaction action {};
    if (sigismember(&waiting, s) == 1 && sigismember(&caught, s) == 1 &&
        sigaction(s, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) {
      return true;
    }
  }
  return false;
}

// True when a new file of this process can have the owner and group of
// `st`: root can give any, another user only itself and one of its groups.
bool canOwnAs(const struct stat& st) {
  if (geteuid() == 0) return true;
  if (st.st_uid != geteuid()) return false;
  if (st.st_gid == getegid()) return true;
  static gid_t groups[64];
  const int n = getgroups(64, groups);
  if (n < 0) return true;  // more groups than listed: fchown will tell
  for (int i = 0; i < n; ++i) {
    if (groups[i] == st.st_gid) return true;
  }
  return false;
}

// Opens a new temporary file beside `name`: its descriptor, or -1 with
// errno set.
int openTemporary(const char* name) {
  const char* slash = std::strrchr(name, '/');
  const std::size_t dir = slash ? static_cast<std::size_t>(slash - name) + 1 : 0;
  static constexpr char Pattern[] = ".zova-XXXXXX";
  if (dir + sizeof Pattern > sizeof temporary) {
    errno = ENAMETOOLONG;
    return -1;
  }
  holdSignals();
  std::memcpy(temporary, name, dir);
  std::memcpy(temporary + dir, Pattern, sizeof Pattern);
  // mkstemp's mode 0600 opens the temporary to its owner alone while it is
  // written: under a directory's default ACL it also sets the ACL's mask
  // to nothing, so no inherited entry grants anyone access. (Mode 0 would
  // keep the owner itself from setting its user. attributes.)
  const int out = mkstemp(temporary);
  if (out >= 0) {
    replacing = true;
    temporaryFd = out;
    byteCount = 0;
    bytesLost = false;
  } else {
    const int error = errno;
    releaseSignals();
    errno = error;
  }
  return out;
}

void removeTemporary() {
  unlink(temporary);
  replacing = false;
  temporaryFd = -1;
}

// True when the list of attribute names `list` (`size` bytes, each name
// ended by a NUL) holds `name`.
bool listed(const char* list, ssize_t size, const char* name) {
  for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(list + at)) + 1) {
    if (std::strcmp(list + at, name) == 0) return true;
  }
  return false;
}

// Gives the complete temporary the old file's owner, group, extended
// attributes (ACLs among them) and permission bits, after its last write,
// which would have cleared set-user-ID bits and capabilities. What the
// temporary has and the old file lacks (a directory's default ACL, which it
// inherited) is removed: it ends with exactly the old file's attributes.
// 0, or the error number of the step that failed.
int carryOver(int out, const char* name) {
  if (fchown(out, old.st_uid, old.st_gid) != 0) return errno;
  static char names[65536];
  static char value[65536];
  ssize_t oldSize = llistxattr(name, names, sizeof names);
  if (oldSize < 0 && errno != ENOTSUP) return errno;
  if (oldSize < 0) oldSize = 0;
  for (ssize_t at = 0; at < oldSize; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    const ssize_t n = lgetxattr(name, names + at, value, sizeof value);
    if (n < 0 || fsetxattr(out, names + at, value, static_cast<std::size_t>(n), 0) != 0) {
      return errno;
    }
  }
  static char own[65536];
  const ssize_t ownSize = flistxattr(out, own, sizeof own);
  if (ownSize < 0 && errno != ENOTSUP) return errno;
  for (ssize_t at = 0; at < ownSize; at += static_cast<ssize_t>(std::strlen(own + at)) + 1) {
    if (!listed(names, oldSize, own + at) && fremovexattr(out, own + at) != 0) return errno;
  }
  return fchmod(out, old.st_mode & 07777) == 0 ? 0 : errno;
}

// Writes all of `size` bytes to `out`; false, with `error` set, when it
// cannot.
bool writeAll(int out, const void* from, std::size_t size, std::int32_t& error) {
  const auto* p = static_cast<const char*>(from);
  while (size > 0) {
    const ssize_t n = ::write(out, p, size);
    if (n < 0 && errno == EINTR) continue;
    // A standard output left non-blocking by whoever shares it: wait for
    // room rather than lose the line.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{out, POLLOUT, 0};
      poll(&ready, 1, -1);
      continue;
    }
    if (n <= 0) {
      error = n < 0 ? errno : 0;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// A rename refused for the name, not for the bytes: a sticky directory, a
// mount point, a name on another file system.
bool renameRefused(int error) {
  return error == EPERM || error == EACCES || error == EBUSY || error == EXDEV;
}

std::int32_t Descriptor::writeAt(std::uint64_t at, const unsigned char* from, std::size_t size) {
  while (size > 0) {
    const ssize_t n = pwrite(fd, from, size, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    from += n;
    at += static_cast<std::uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

std::int32_t Descriptor::readAt(std::uint64_t at, unsigned char* to, std::size_t size) {
  while (size > 0) {
    const ssize_t n = pread(fd, to, size, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    to += n;
    at += static_cast<std::uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

std::int32_t Descriptor::resize(std::uint64_t size) {
  return ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

// Opens `name` to be written in place: a descriptor, or -1 with errno set.
// An existing regular file is not truncated: its new bytes go through
// `placer`, which keeps the old ones until the new ones fit. Anything else
// (a new file, a device, a pipe) takes the bytes as they come.
int openInPlace(const char* name) {
  placing = false;
  struct stat st;
  if (stat(name, &st) == 0 && S_ISREG(st.st_mode)) {
    bool readable = true;
    int out = open(name, O_RDWR | O_NOCTTY);
    if (out < 0 && errno == EACCES) {
      // A mode that lets this process write the file but not read it.
      readable = false;
      out = open(name, O_WRONLY | O_NOCTTY);
    }
    if (out >= 0) {
      if (fstat(out, &st) == 0 && S_ISREG(st.st_mode)) {
        holdSignals();
        placed.fd = out;
        placer.begin(placed, static_cast<std::uint64_t>(st.st_size), readable, heldBytes,
                     sizeof heldBytes);
        placing = true;
      }
      return out;
    }
    if (errno != ENOENT) return -1;
  }
  return open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY, 0666);
}

// Ends the write in place: the new bytes take the old ones' place, or, with
// `keep` or a signal waiting to end the run, the old file gets its length
// back. 0, or the error number; after a failed write, that write's.
std::int32_t endPlacing(bool keep) {
  if (!placing) return 0;
  if (!keep && endingSignalWaits() && placer.keepsOldFile()) keep = true;
  const std::int32_t error = keep ? placer.takeBack() : placer.finish();
  placing = false;
  return error;
}

// Writes the temporary's bytes to `name` in place, the temporary removed
// first: its room is then free for them. Bytes beyond what `bytes` kept are
// read from the removed temporary, still open. 0, or the error number.
int writeInPlace(const char* name) {
  const int kept = bytesLost ? open(temporary, O_RDONLY | O_NOCTTY) : -1;
  removeTemporary();
  if (bytesLost && kept < 0) return EFBIG;
  const int out = openInPlace(name);
  if (out < 0) {
    const int error = errno;
    if (kept >= 0) ::close(kept);
    return error;
  }
  std::int32_t error = 0;
  bool written = true;
  if (kept < 0) {
    written = write(out, bytes, byteCount, error);
  } else {
    for (ssize_t n; written && (n = ::read(kept, bytes, sizeof bytes)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = errno;
        written = false;
      } else {
        written = write(out, bytes, static_cast<std::size_t>(n), error);
      }
    }
    ::close(kept);
  }
  if (written) {
    error = endPlacing(false);
    written = error == 0;
  } else {
    endPlacing(true);
  }
  if (::close(out) != 0 && written) return errno;
  return written ? 0 : error;
}

// Opens the output of a replaceable old file: the temporary, the file in
// place where its directory refuses new files, Unmade, or NoFile with errno
// set when the file cannot be opened in place.
File openReplacement(const char* name) {
  const int out = openTemporary(name);
  if (out >= 0) return out;
  // Only a directory closed to new files, or a path with no room for the
  // temporary's name, sends the output in place.
  if (errno != EACCES && errno != EPERM && errno != EROFS && errno != ENAMETOOLONG) {
    unmadeError = errno;
    return Unmade;
  }
  const int placedOut = openInPlace(name);
  return placedOut < 0 ? NoFile : placedOut;
}

// The deferred output's descriptor, made now with the bytes kept so far.
File undefer() {
  if (!deferred) return deferredFd;
  deferred = false;
  const std::size_t kept = byteCount;
  deferredFd = openReplacement(deferredName);
  if (deferredFd == NoFile) {
    unmadeError = errno;
    deferredFd = Unmade;
  }
  if (deferredFd == Unmade) return Unmade;
  std::int32_t error = 0;
  if (replacing) {
    // Its bytes are in `bytes` already.
    byteCount = kept;
    if (!writeAll(fd(deferredFd), bytes, kept, error)) {
      unmadeError = error;
      ::close(fd(deferredFd));
      removeTemporary();
      deferredFd = Unmade;
    }
  } else if (!write(deferredFd, bytes, kept, error)) {
    endPlacing(true);
    unmadeError = error;
    ::close(fd(deferredFd));
    deferredFd = Unmade;
  }
  return deferredFd;
}

// True when the old file, still the one createOutput found, holds exactly
// the deferred bytes; its times are then renewed, as a write would. A file
// that could not be written (append-only, immutable) is never unchanged: it
// is refused whatever the bytes, as the write would refuse it.
bool unchanged(const char* name) {
  if (static_cast<std::uint64_t>(old.st_size) != byteCount) return false;
  const int in = open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (in < 0) return false;
  struct stat st;
  int flags = 0;
  const bool fixed =
      ioctl(in, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
  bool same = !fixed && fstat(in, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == old.st_dev &&
              st.st_ino == old.st_ino && static_cast<std::uint64_t>(st.st_size) == byteCount;
  std::size_t got = 0;
  while (same && got < byteCount) {
    const ssize_t n = ::read(in, heldBytes + got, byteCount - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) same = false;
    else got += static_cast<std::size_t>(n);
  }
  same = same && std::memcmp(heldBytes, bytes, byteCount) == 0 && futimens(in, nullptr) == 0;
  ::close(in);
  return same;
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
  if (file == Deferred) {
    if (deferred && size <= sizeof bytes - byteCount &&
        byteCount + size <= static_cast<std::uint64_t>(old.st_size)) {
      std::memcpy(bytes + byteCount, from, size);
      byteCount += size;
      return true;
    }
    file = undefer();
  }
  if (file == Unmade) {
    error = unmadeError;
    return false;
  }
  // A long output (a picture drawn as it is written) does not keep a
  // signal waiting until its end: past the size of any palette, each write
  // looks for one first, and fails so that the run is abandoned and ends.
  if (holding && fd(file) != STDOUT_FILENO) {
    heldWrites += size;
    if (heldWrites > sizeof bytes && endingSignalWaits()) {
      error = EINTR;
      return false;
    }
  }
  if (placing && fd(file) == placed.fd) {
    error = placer.write(static_cast<const unsigned char*>(from), size);
    return error == 0;
  }
  if (replacing && fd(file) == temporaryFd) {
    if (size <= sizeof bytes - byteCount) {
      std::memcpy(bytes + byteCount, from, size);
      byteCount += size;
    } else {
      bytesLost = true;
    }
  }
  return writeAll(fd(file), from, size, error);
}

void close(File file) {
  if (file == Deferred) file = undefer();
  if (file >= 0) ::close(fd(file));
}

bool isExistingFile(const char* name) {
  struct stat st;
  return stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// commitOutput's work, with the signals still held.
bool commit(File file, const char* name, std::int32_t& error) {
  if (file == Deferred) {
    if (deferred && unchanged(name)) {
      deferred = false;
      return true;
    }
    file = undefer();
  }
  if (file == Unmade) {
    error = unmadeError;
    return false;
  }
  if (!replacing) {
    const std::int32_t ended = endPlacing(false);
    const std::int32_t closed = ::close(fd(file)) == 0 ? 0 : errno;
    error = ended != 0 ? ended : closed;
    return error == 0;
  }
  const int carried = carryOver(fd(file), name);
  const int closed = ::close(fd(file)) == 0 ? 0 : errno;
  if (closed != 0 || noRoom(carried)) {
    error = closed != 0 ? closed : carried;
    removeTemporary();
    return false;
  }
  if (endingSignalWaits()) {
    // The run is to end: the old file stays as it was.
    removeTemporary();
    error = EINTR;
    return false;
  }
  if (carried == 0) {
    if (std::rename(temporary, name) == 0) {
      replacing = false;
      return true;
    }
    const int refused = errno;
    if (!renameRefused(refused)) {
      error = refused;
      removeTemporary();
      return false;
    }
  }
  // What cannot be carried over, or a name that cannot be replaced, leaves
  // the file to be written in place.
  error = writeInPlace(name);
  if (replacing) removeTemporary();
  return error == 0;
}

}  // namespace

File createOutput(const char* name) {
  replacing = false;
  if (lstat(name, &old) == 0 && S_ISREG(old.st_mode) && old.st_nlink == 1) {
    // Whoever may not write the file may not replace it either.
    if (faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0) return NoFile;
    if (canOwnAs(old)) {
      const std::size_t length = std::strlen(name);
      if (static_cast<std::uint64_t>(old.st_size) <= sizeof bytes && length < sizeof deferredName) {
        // Nothing is at stake until the temporary is made: a signal meanwhile
        // ends the run at once, however long the bytes take to come.
        std::memcpy(deferredName, name, length + 1);
        deferred = true;
        deferredFd = -1;
        byteCount = 0;
        bytesLost = false;
        return Deferred;
      }
      return openReplacement(name);
    }
  }
  const int out = openInPlace(name);
  return out < 0 ? NoFile : out;
}

bool commitOutput(File file, const char* name, std::int32_t& error) {
  const bool done = commit(file, name, error);
  // A signal that waited ends the run here, the old file safe or replaced.
  releaseSignals();
  return done;
}

void abandonOutput(File file) {
  if (file == Deferred) {
    file = deferred ? Unmade : deferredFd;
    deferred = false;
  }
  if (file != Unmade) {
    endPlacing(true);
    ::close(fd(file));
    if (replacing) removeTemporary();
  }
  releaseSignals();
}

bool sameFile(const char* a, const char* b) {
  struct stat sa;
  struct stat sb;
  return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool exists(const char* name) {
  struct stat st;
  return lstat(name, &st) == 0;
}

bool removeFile(const char* name) { return unlink(name) == 0; }

}  // namespace zova::platform
