#include "platform.h"

#include <cstdint>

namespace zova::platform {
namespace {

// The registers of an int 21h call: in before, out after.
struct Registers {
  std::uint16_t ax, bx = 0, cx = 0, dx = 0, di = 0;
};

// Calls int 21h. False when DOS sets the carry flag: AX is then the error.
bool dos(Registers& r) {
  bool carry;
  asm volatile("int $0x21"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+D"(r.di), "=@ccc"(carry)
               :
               : "memory");
  return !carry;
}

// An offset in the program's one segment.
std::uint16_t at(const void* p) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p));
}

std::uint16_t handle(File file) { return static_cast<std::uint16_t>(file); }

// File attributes.
constexpr std::uint16_t ReadOnly = 0x01, Directory = 0x10;

void remove(const char* name) {
  Registers r{.ax = 0x4100, .dx = at(name)};
  dos(r);
}

bool isDevice(File file) {
  Registers r{.ax = 0x4400, .bx = handle(file)};
  return dos(r) && (r.dx & 0x80) != 0;
}

// The output that goes to a temporary until commitOutput, while `pending`:
// at most one at a time. The temporary's name is its directory, then the
// name that DOS makes (AH=5Ah) in the 13 bytes after it.
struct Replacement {
  bool pending;
  File file;
  char temporary[160];
};
constinit Replacement replacement{};

// A new file in the directory of `name`; NoFile when none can be made.
File createTemporary(const char* name) {
  const char* end = name;  // past the directory part, its last \, / or :
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/' || *p == ':') end = p + 1;
  }
  char* to = replacement.temporary;
  // Room for the directory, a ".\" and the 13 bytes of the name.
  if (end - name > static_cast<std::ptrdiff_t>(sizeof replacement.temporary) - 15) return NoFile;
  for (const char* p = name; p != end; ++p) *to++ = *p;
  // AH=5Ah takes a path that ends with its directory's separator; given
  // none, some DOSes use the root rather than the current directory.
  if (end == name || end[-1] == ':') {
    *to++ = '.';
    *to++ = '\\';
  }
  *to = '\0';
  Registers r{.ax = 0x5A00, .cx = 0, .dx = at(replacement.temporary)};
  return dos(r) ? r.ax : NoFile;
}

}  // namespace

File console() { return 1; }

File openRead(const char* name) {
  Registers r{.ax = 0x3D00, .dx = at(name)};
  return dos(r) ? r.ax : NoFile;
}

// The most bytes one read or write of DOS moves.
constexpr std::size_t MaxTransfer = 0xFFF0;

std::ptrdiff_t read(File file, void* to, std::size_t size) {
  const auto n = static_cast<std::uint16_t>(size < MaxTransfer ? size : MaxTransfer);
  Registers r{.ax = 0x3F00, .bx = handle(file), .cx = n, .dx = at(to)};
  return dos(r) ? r.ax : -1;
}

bool write(File file, const void* from, std::size_t size, std::int32_t& error) {
  // A write of 0 bytes would cut the file at its position: none is made.
  for (const auto* p = static_cast<const unsigned char*>(from); size > 0;) {
    const auto n = static_cast<std::uint16_t>(size < MaxTransfer ? size : MaxTransfer);
    Registers r{.ax = 0x4000, .bx = handle(file), .cx = n, .dx = at(p)};
    if (!dos(r)) {
      error = r.ax;
      return false;
    }
    // A full disk takes fewer bytes and reports nothing.
    if (r.ax != n) {
      error = 0;
      return false;
    }
    p += n;
    size -= n;
  }
  return true;
}

void close(File file) {
  Registers r{.ax = 0x3E00, .bx = handle(file)};
  dos(r);
}

File createOutput(const char* name) {
  Registers attributes{.ax = 0x4300, .dx = at(name)};
  if (dos(attributes)) {
    // Creating over either fails, and over a directory some DOSes leave a
    // file entry of the same name behind.
    if ((attributes.cx & (ReadOnly | Directory)) != 0) return NoFile;
    const File existing = openRead(name);
    if (existing != NoFile) {
      const bool device = isDevice(existing);
      close(existing);
      if (!device) {
        const File temporary = createTemporary(name);
        if (temporary != NoFile) {
          replacement.pending = true;
          replacement.file = temporary;
          return temporary;
        }
      }
    }
  }
  Registers create{.ax = 0x3C00, .cx = 0, .dx = at(name)};
  return dos(create) ? create.ax : NoFile;
}

bool commitOutput(File file, const char* name, std::int32_t& error) {
  Registers closing{.ax = 0x3E00, .bx = handle(file)};
  const bool closed = dos(closing);
  if (!closed) error = closing.ax;
  if (!replacement.pending || file != replacement.file) return closed;
  replacement.pending = false;
  if (closed) {
    Registers removing{.ax = 0x4100, .dx = at(name)};
    if (dos(removing)) {
      Registers renaming{.ax = 0x5600, .dx = at(replacement.temporary), .di = at(name)};
      if (dos(renaming)) return true;
      // The old file is gone: the temporary, complete, is all there is.
      error = renaming.ax;
      return false;
    }
    error = removing.ax;
  }
  remove(replacement.temporary);
  return false;
}

void abandonOutput(File file) {
  close(file);
  if (replacement.pending && file == replacement.file) {
    replacement.pending = false;
    remove(replacement.temporary);
  }
}

}  // namespace zova::platform
