#pragma once

// Unpacking an LZH archive held in memory, through liblhasa: every file of
// it, in archive order, checked against the length and CRC-16 its header
// gives. Shared by zova-doll and the page's LZH module, so it allocates
// with malloc only (no C++ library, no exceptions).

#include <cstddef>

namespace zova::lzh {

// Receives each file that unpacked whole. `name` is the path inside the
// archive, directories separated by '/'; both pointers are valid only
// during the call.
class Visitor {
 public:
  virtual void file(const char* name, const unsigned char* bytes, std::size_t size) = 0;

 protected:
  ~Visitor() = default;
};

enum class Fault {
  None,
  NotAnArchive,  // not one file header could be read
  Damaged,       // a file shorter than its header says, or its CRC wrong
  TooLarge,      // a file over MaxFileSize, or the files over MaxTotalSize
  NoMemory,
  EndsEarly,      // the archive ends inside a file header
  UnknownMethod,  // a file packed with a method there is no unpacker for
  BadHeader,      // a file header that cannot be read
  TooMany,        // more than MaxFiles files: the one past them is named
};

inline constexpr std::size_t MaxFileSize = std::size_t{16} << 20;
inline constexpr std::size_t MaxTotalSize = std::size_t{64} << 20;
// Four times the cels a doll's configuration holds.
inline constexpr int MaxFiles = 4096;

// Unpacks `size` bytes of archive. Stops at the first fault, after giving
// the visitor every file before it; `faultName` then names the file at
// fault (empty when there is none, as for EndsEarly and BadHeader), up to
// `faultNameSize` - 1 characters. For UnknownMethod, `method` (where not
// null) receives the header's five-character method, "-lh9-" say, with
// every byte outside printable ASCII as '?'.
Fault unpack(const unsigned char* data, std::size_t size, Visitor& visitor, char* faultName,
             std::size_t faultNameSize, char (*method)[6] = nullptr);

// CRC-16 as LZH archives use it (polynomial 0xA001 reflected, start 0).
unsigned crc16(const unsigned char* bytes, std::size_t size, unsigned crc = 0);

}  // namespace zova::lzh
