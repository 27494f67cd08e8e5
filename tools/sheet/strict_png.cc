#include "strict_png.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace zova::test {
namespace {

struct Source {
  std::string bytes;
  std::size_t at = 0;
};

[[noreturn]] void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
[[noreturn]] void onWarning(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void readBytes(png_structp png, png_bytep to, png_size_t size) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (size > source->bytes.size() - source->at) png_error(png, "past the end of the file");
  std::memcpy(to, source->bytes.data() + source->at, size);
  source->at += size;
}

// The rows go into `rgb`, which the caller owns: after a jump nothing here
// needs to be destroyed.
bool decode(Source& source, DecodedPng& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  png_infop end = png_create_info_struct(png);
  if (info == nullptr || end == nullptr) {
    png_destroy_read_struct(&png, &info, &end);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, &end);
    return false;
  }
  png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  png_set_benign_errors(png, 0);
  png_set_read_fn(png, &source, readBytes);
  png_read_info(png, info);
  if (png_get_bit_depth(png, info) != 8 || png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB ||
      png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
    png_error(png, "not 8-bit RGB");
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  const std::size_t stride = png_get_rowbytes(png, info);
  if (stride != 3 * static_cast<std::size_t>(out.width)) png_error(png, "row size");
  out.rgb.resize(stride * static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y) png_read_row(png, out.rgb.data() + y * stride, nullptr);
  png_read_end(png, end);
  png_destroy_read_struct(&png, &info, &end);
  return source.at == source.bytes.size();
}

std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// True when the IDAT chunks' data, joined, is one zlib stream that ends
// exactly where they do: libpng stops reading at the stream's end and
// would take bytes after it, or a second stream, without a word. The chunks
// are known to be well formed by then.
bool oneZlibStream(const std::string& bytes) {
  std::string data;
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::uint32_t length = bigEndian(bytes, at);
    if (bytes.compare(at + 4, 4, "IDAT") == 0) data.append(bytes, at + 8, length);
    at += 12 + static_cast<std::size_t>(length);
  }
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  unsigned char sink[65536];
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = sink;
    z.avail_out = sizeof sink;
    status = inflate(&z, Z_NO_FLUSH);
  }
  const bool whole = status == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  return whole;
}

}  // namespace

std::optional<DecodedPng> decodeStrictly(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Source source;
  source.bytes.assign(std::istreambuf_iterator<char>(in), {});
  DecodedPng decoded;
  if (!decode(source, decoded) || !oneZlibStream(source.bytes)) return std::nullopt;
  return decoded;
}

}  // namespace zova::test
