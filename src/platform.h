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

// Writes all `size` bytes. False when fewer were written, with `error` set to
// the system's error number, or 0 where the system gave none.
bool write(File file, const void* from, std::size_t size, std::int32_t& error);

// Closes a file opened by openRead; console() is never closed.
void close(File file);

// Opens the output file `name` for binary writing. A new file, a device, a
// link or anything but an existing regular file with one link is created or
// truncated in place. An existing regular file is left alone: the bytes go
// to a new temporary file in its directory, with its permissions, which
// commitOutput puts in its place (in place after all where no temporary can
// be made). NoFile when the output cannot be opened or the file written.
File createOutput(const char* name);

// Closes the output and, for a temporary, puts it in place of `name`. False
// with `error` set (0 where unknown) when either fails; a temporary is then
// removed and the old file stays as it was.
bool commitOutput(File file, const char* name, std::int32_t& error);

// Closes the output after a failure. A temporary is removed, so that a file
// being replaced stays as it was; bytes written in place stay.
void abandonOutput(File file);

}  // namespace zova::platform
