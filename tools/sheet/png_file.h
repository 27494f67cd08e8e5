#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zova::sheet {

// What stands at a path, as far as a picture may be written there.
enum class Found {
  Nothing,  // no file: the path, or a directory on it, does not exist
  Png,      // a regular file that begins with the PNG signature
  Other,    // anything else, a file that cannot be read included
};

// Looks at path (through a link) without changing anything there.
Found examine(const std::string& path);

// Writes an 8-bit RGB picture (3 bytes a pixel, rows top to bottom, no
// padding) to path as a PNG file, creating it or replacing it as zova
// replaces its output (platform::createOutput): an existing regular file
// only once the new one is complete. Returns false when the picture is
// empty or rgb is not width x height x 3 bytes (nothing is written then), or
// when the file cannot be opened, written or closed; a file being replaced
// then stays as it was, and a file this call created is removed.
bool writePng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb);

// The rows of a picture made while it is written: row(y) is asked for each
// y from 0 to height - 1 in turn, and gives width x 3 bytes that stay valid
// until the next call. It must not throw.
class Rows {
 public:
  virtual const std::uint8_t* row(int y) = 0;

 protected:
  ~Rows() = default;
};

// As writePng above, the picture's rows from `rows`.
bool writePng(const std::string& path, int width, int height, Rows& rows);

}  // namespace zova::sheet
