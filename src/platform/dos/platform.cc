#include "platform.h"

#include <cstddef>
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
constexpr std::uint16_t ReadOnly = 0x01, Hidden = 0x02, System = 0x04, Directory = 0x10,
                        Archive = 0x20;

void remove(const char* name) {
  Registers r{.ax = 0x4100, .dx = at(name)};
  dos(r);
}

bool isDevice(File file) {
  Registers r{.ax = 0x4400, .bx = handle(file)};
  return dos(r) && (r.dx & 0x80) != 0;
}

}  // namespace

// The output that goes to a temporary until commitOutput, while `pending`:
// at most one at a time. The temporary's name is its directory, then the
// name that createTemporary makes in the 13 bytes after it. The Ctrl-C handler
// below reads it by these offsets.
struct Replacement {
  bool pending;
  File file;
  char temporary[160];
};
static_assert(offsetof(Replacement, file) == 4 && offsetof(Replacement, temporary) == 8);
extern "C" {
constinit Replacement zova_replacement{};
}

// Ctrl-C and Ctrl-Break (int 23h) while a temporary is pending: it is
// closed and removed, then DOS ends the program (RETF with the carry set).
// DS is DOS's own on entry.
asm(R"(
        .pushsection .text.zova_on_break, "ax", @progbits
zova_on_break:
        pushw   %ds
        pushw   %ax
        pushw   %bx
        pushw   %dx
        movw    %cs, %ax
        movw    %ax, %ds
        cmpb    $0, zova_replacement
        je      1f
        movb    $0, zova_replacement
        movw    zova_replacement+4, %bx
        movb    $0x3E, %ah
        int     $0x21
        movw    $zova_replacement+8, %dx
        movb    $0x41, %ah
        int     $0x21
1:      popw    %dx
        popw    %bx
        popw    %ax
        popw    %ds
        stc
        lretw
        .popsection
)");
extern "C" void zova_on_break();

namespace {

// The output that could not be made: its writes fail with `unmadeError`.
constexpr File Unmade = -2;
constinit std::uint16_t unmadeError = 0;

// A new file in the directory of `name`, with `attributes`; NoFile when
// none can be made.
File createTemporary(const char* name, std::uint16_t attributes) {
  const char* end = name;  // past the directory part, its last \, / or :
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/' || *p == ':') end = p + 1;
  }
  char* to = zova_replacement.temporary;
  // Room for the directory, a ".\" and the 13 bytes of the name.
  if (end - name > static_cast<std::ptrdiff_t>(sizeof zova_replacement.temporary) - 15) {
    unmadeError = 3;  // path not found: too long for DOS as well
    return NoFile;
  }
  for (const char* p = name; p != end; ++p) *to++ = *p;
  // Given a name without a directory, some DOSes look in the root rather
  // than the current directory.
  if (end == name || end[-1] == ':') {
    *to++ = '.';
    *to++ = '\\';
  }
  // AH=5Bh with names of our own rather than AH=5Ah: it gives the file its
  // attributes as it creates it, where dosbox takes them from neither AH=5Ah
  // nor AX=4301h.
  Registers clock{.ax = 0x2C00};
  dos(clock);
  std::uint16_t n = clock.cx ^ clock.dx;
  constexpr char Digits[] = "0123456789ABCDEF";
  constexpr std::uint16_t FileExists = 80;
  for (int tries = 0; tries < 64; ++tries, n = static_cast<std::uint16_t>(n + 0x9E3B)) {
    char* p = to;
    for (const char* c = "ZOVA"; *c != '\0'; ++c) *p++ = *c;
    for (int shift = 12; shift >= 0; shift -= 4) *p++ = Digits[(n >> shift) & 0xF];
    for (const char* c = ".TMP"; *c != '\0'; ++c) *p++ = *c;
    *p = '\0';
    Registers r{.ax = 0x5B00, .cx = attributes, .dx = at(zova_replacement.temporary)};
    if (dos(r)) return r.ax;
    if (r.ax != FileExists) {
      unmadeError = r.ax;
      return NoFile;
    }
  }
  unmadeError = FileExists;
  return NoFile;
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
  if (file == Unmade) {
    error = unmadeError;
    return false;
  }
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

bool isExistingFile(const char* name) {
  // A pattern names no one file.
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p == '*' || *p == '?') return false;
  }
  Registers attributes{.ax = 0x4300, .dx = at(name)};
  if (!dos(attributes) || (attributes.cx & Directory) != 0) return false;
  const File existing = openRead(name);
  if (existing == NoFile) return false;
  const bool device = isDevice(existing);
  close(existing);
  return !device;
}

File createOutput(const char* name) {
  // DOS takes * and ? as a pattern: a delete would remove every match.
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p == '*' || *p == '?') return NoFile;
  }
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
        // A full root directory and a directory closed to new files give
        // the same error: the old file is never put at risk.
        Registers breaking{
            .ax = 0x2523,
            .dx = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(&zova_on_break))};
        dos(breaking);
        // The new file keeps the old one's hidden, system and archive
        // attributes.
        const File temporary = createTemporary(name, attributes.cx & (Hidden | System | Archive));
        if (temporary == NoFile) return Unmade;
        zova_replacement.file = temporary;
        zova_replacement.pending = true;
        return temporary;
      }
    }
  }
  Registers create{.ax = 0x3C00, .cx = 0, .dx = at(name)};
  return dos(create) ? create.ax : NoFile;
}

bool commitOutput(File file, const char* name, std::int32_t& error) {
  if (file == Unmade) {
    error = unmadeError;
    return false;
  }
  Registers closing{.ax = 0x3E00, .bx = handle(file)};
  const bool closed = dos(closing);
  if (!closed) error = closing.ax;
  if (!zova_replacement.pending || file != zova_replacement.file) return closed;
  zova_replacement.pending = false;
  if (closed) {
    Registers removing{.ax = 0x4100, .dx = at(name)};
    if (dos(removing)) {
      Registers renaming{.ax = 0x5600, .dx = at(zova_replacement.temporary), .di = at(name)};
      if (dos(renaming)) return true;
      // The old file is gone: the temporary, complete, is all there is.
      error = renaming.ax;
      return false;
    }
    error = removing.ax;
  }
  remove(zova_replacement.temporary);
  return false;
}

void abandonOutput(File file) {
  if (file == Unmade) return;
  close(file);
  if (zova_replacement.pending && file == zova_replacement.file) {
    zova_replacement.pending = false;
    remove(zova_replacement.temporary);
  }
}

namespace {

// The canonical name of `name` (AH=60h, TRUENAME): its drive, its full path
// from the root, in upper case, into 128 bytes. False when DOS refuses it.
bool canonicalName(const char* name, char (&to)[128]) {
  std::uint16_t ax = 0x6000;
  bool carry;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(carry)
               : "S"(at(name)), "D"(at(to))
               : "memory");
  return !carry;
}

}  // namespace

bool sameFile(const char* a, const char* b) {
  char ca[128];
  char cb[128];
  if (!canonicalName(a, ca) || !canonicalName(b, cb)) return false;
  for (std::size_t i = 0; i < sizeof ca; ++i) {
    if (ca[i] != cb[i]) return false;
    if (ca[i] == '\0') return true;
  }
  return true;
}

bool exists(const char* name) {
  Registers r{.ax = 0x4300, .dx = at(name)};
  return dos(r);
}

bool removeFile(const char* name) {
  Registers r{.ax = 0x4100, .dx = at(name)};
  return dos(r);
}

}  // namespace zova::platform
