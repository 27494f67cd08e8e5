#pragma once

// The one door to the system. Each target implements these in its own
// directory under platform/; nothing else in zova includes a system header.

#include <cstddef>
#include <cstdint>

namespace zova::platform {

// An open file: a descriptor, a handle or a DOS file handle.
using File = std::intptr_t;
inline constexpr File NoFile = -1;

// Standard output.
File console();

// Opens an existing file for binary reading; NoFile when it cannot be.
File openRead(const char* name);

// Reads up to `size` bytes into `to`. Returns the count, 0 at the end of the
// file, or -1 on an error.
std::ptrdiff_t read(File file, void* to, std::size_t size);

// Writes all `size` bytes, waiting while a non-blocking file has no room.
// False when fewer were written, with `error` set to the system's error
// number, or 0 where the system gave none.
bool write(File file, const void* from, std::size_t size, std::int32_t& error);

// Closes a file opened by openRead; console() is never closed.
void close(File file);

// True when `name` names an existing regular file (not a directory, a
// device or a pipe), by whatever link or name.
bool isExistingFile(const char* name);

// Opens the output file `name` for binary writing. A new file, a device, a
// link or anything but an existing regular file with one link is written
// in place, and so is a file whose owner and group this process cannot
// give a new file, or one in a directory closed to new files. An existing
// file written in place is not truncated: the new bytes beyond its old
// length are written first, and a failed write (no room, a file-size limit)
// or a signal that ends the run gives it back its old length and bytes;
// commitOutput then puts the rest in and gives it the new length. (A file
// that may be written but not read, over 64 KiB, with a new file as long,
// is overwritten as the bytes come instead.) Any other existing file is
// left alone: the bytes go to a new temporary file in its directory, which
// commitOutput puts in its place. Where the
// temporary cannot be made for want of room (a full disk or directory, a
// quota), the old file stays untouched and the first write, or the commit,
// fails with the system's number. NoFile when the output cannot be opened,
// or the file may not be written; a name with "*" or "?" on a system that
// takes them for patterns.
//
// While a temporary exists, a signal or console event that ends the run
// (every signal sent from outside whose default action ends a process and
// that is not ignored: interrupt, termination, hang-up, quit, alarms, the
// user and real-time signals and the rest of that kind; Ctrl-C,
// Ctrl-Break, a closed console) removes it first, or waits until it is in
// place, and the run then ends as that signal or event ends it.
File createOutput(const char* name);

// Closes the output and, for a temporary, gives it everything the old file
// has that the system keeps (owner, group, permission bits, attributes,
// extended attributes and ACLs, security), and nothing more: what the
// temporary inherited and the old file lacks (a directory's default ACL) is
// removed. Then it is put in place of `name`.
// Where something of that cannot be carried over, or the name refuses the
// new file though the old one may be written (a sticky directory, a mount
// point), the temporary is removed and its bytes are written in place.
// False with `error` set (0 where unknown) when any of it fails; a
// temporary is then removed and the old file stays as it was.
bool commitOutput(File file, const char* name, std::int32_t& error);

// Closes the output after a failure. A temporary is removed, so that a file
// being replaced stays as it was; an existing file written in place gets
// its old length and bytes back; a new file keeps the bytes written.
void abandonOutput(File file);

// True when `a` and `b` open one file, whatever names they give it: the
// same device and file number (POSIX), volume and file index (Win32), or
// canonical name (DOS, where a name need not exist to have one). False
// when either cannot be looked at.
bool sameFile(const char* a, const char* b);

// True when there is something by the name `name` (a file, a directory, a
// device, a link that leads nowhere).
bool exists(const char* name);

// Removes the file `name`; false when it cannot be removed.
bool removeFile(const char* name);

}  // namespace zova::platform
