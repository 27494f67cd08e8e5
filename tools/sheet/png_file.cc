#include "png_file.h"

#include <png.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdio>

namespace zova::sheet {
namespace {

// The caller reports the failure; libpng stays quiet.
[[noreturn]] void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

// Runs libpng on an open file. A libpng error jumps back to the setjmp: this
// frame holds nothing with a destructor, and nothing is read after the jump.
bool encode(std::FILE* file, int width, int height, const std::uint8_t* rgb) {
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
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::size_t stride = 3 * static_cast<std::size_t>(width);
  for (int y = 0; y < height; ++y) png_write_row(png, rgb + y * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writePng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb) {
  if (width <= 0 || height <= 0 ||
      rgb.size() != 3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  // Only a regular file is removed on failure: never a device or a pipe.
  struct stat st {};
  const bool regular = fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
  bool ok = encode(file, width, height, rgb.data());
  ok = std::fclose(file) == 0 && ok;
  if (!ok && regular) std::remove(path.c_str());
  return ok;
}

}  // namespace zova::sheet
