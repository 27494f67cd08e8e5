#include "png_file.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform.h"

namespace zova::sheet {
namespace {

constexpr unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The caller reports the failure; libpng stays quiet.
[[noreturn]] void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

void writeBytes(png_structp png, png_bytep data, png_size_t size) {
  const auto file = *static_cast<const platform::File*>(png_get_io_ptr(png));
  std::int32_t error = 0;
  if (!platform::write(file, data, size, error)) png_error(png, "write");
}

// zova's streams do not buffer the output file: there is nothing to flush.
void flushBytes(png_structp) {}

// Runs libpng on an open output. A libpng error jumps back to the setjmp:
// this frame holds nothing with a destructor, and nothing is read after the
// jump.
bool encode(platform::File file, int width, int height, Rows& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &file, writeBytes, flushBytes);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, rows.row(y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Found examine(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? Found::Nothing : Found::Other;
  // Not opened unless regular: opening a FIFO would wait for a writer.
  if (!S_ISREG(st.st_mode)) return Found::Other;
  const platform::File file = platform::openRead(path.c_str());
  if (file == platform::NoFile) return Found::Other;
  unsigned char head[sizeof Signature];
  std::size_t have = 0;
  while (have < sizeof head) {
    const std::ptrdiff_t n = platform::read(file, head + have, sizeof head - have);
    if (n <= 0) break;
    have += static_cast<std::size_t>(n);
  }
  platform::close(file);
  return have == sizeof head && std::memcmp(head, Signature, sizeof head) == 0 ? Found::Png
                                                                               : Found::Other;
}

namespace {

// The rows of a picture held whole.
class HeldRows final : public Rows {
 public:
  HeldRows(const std::uint8_t* rgb, int width) : rgb_(rgb), stride_(3 * static_cast<std::size_t>(width)) {}
  const std::uint8_t* row(int y) override { return rgb_ + static_cast<std::size_t>(y) * stride_; }

 private:
  const std::uint8_t* rgb_;
  std::size_t stride_;
};

}  // namespace

bool writePng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb) {
  if (width <= 0 || height <= 0 ||
      rgb.size() != 3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return false;
  HeldRows rows(rgb.data(), width);
  return writePng(path, width, height, rows);
}

bool writePng(const std::string& path, int width, int height, Rows& rows) {
  if (width <= 0 || height <= 0) return false;
  struct stat st {};
  const bool existed = lstat(path.c_str(), &st) == 0;
  const platform::File file = platform::createOutput(path.c_str());
  if (file == platform::NoFile) return false;
  if (encode(file, width, height, rows)) {
    std::int32_t error = 0;
    if (platform::commitOutput(file, path.c_str(), error)) return true;
  } else {
    platform::abandonOutput(file);
  }
  // What this call created goes; a device or a link it wrote through stays.
  if (!existed && lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
  return false;
}

}  // namespace zova::sheet
