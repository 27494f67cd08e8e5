#include "image_bytes.h"

#include <bit>
#include <cstdlib>

#ifdef ZOVA_TEST_ZLIB
#include <zlib.h>
#endif

namespace zova::test {

std::string be16(unsigned n) {
  return {static_cast<char>(n >> 8 & 0xFF), static_cast<char>(n & 0xFF)};
}

std::string be32(std::uint32_t n) { return be16(n >> 16) + be16(n & 0xFFFF); }

namespace {

std::uint32_t crc32(const std::string& bytes) {
  static std::uint32_t table[256];
  if (table[1] == 0) {
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
  }
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char b : bytes) c = table[(c ^ static_cast<unsigned char>(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

}  // namespace

std::string pngChunk(const std::string& type, const std::string& data) {
  return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crc32(type + data));
}

std::string pngHeader(std::uint32_t width, std::uint32_t height, int depth, int colorType,
                      int interlace) {
  std::string data = be32(width) + be32(height);
  for (const int b : {depth, colorType, 0, 0, interlace}) data += static_cast<char>(b);
  return pngChunk("IHDR", data);
}

std::string pngFile(const std::vector<std::string>& chunks) {
  std::string file = "\x89PNG\r\n\x1A\n";
  for (const std::string& c : chunks) file += c;
  return file + pngChunk("IEND", "");
}

std::string zlibOf(const std::string& raw) {
#ifdef ZOVA_TEST_ZLIB
  uLongf size = compressBound(raw.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9);
  out.resize(size);
  return out;
#else
  std::string out = "\x78\x01";
  std::size_t at = 0;
  do {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    out += static_cast<char>(at + n == raw.size() ? 1 : 0);
    out += static_cast<char>(n & 0xFF);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(~n & 0xFF);
    out += static_cast<char>(~n >> 8 & 0xFF);
    out += raw.substr(at, n);
    at += n;
  } while (at < raw.size());
  std::uint32_t a = 1, b = 0;
  for (const char c : raw) {
    a = (a + static_cast<unsigned char>(c)) % 65521;
    b = (b + a) % 65521;
  }
  return out + be32(b << 16 | a);
#endif
}

std::string filteredRows(const std::vector<std::string>& rows, unsigned bpp) {
  std::string out;
  std::string prev(rows.empty() ? 0 : rows[0].size(), '\0');
  for (std::size_t y = 0; y < rows.size(); ++y) {
    const std::string& row = rows[y];
    const unsigned filter = y % 5;
    out += static_cast<char>(filter);
    for (std::size_t i = 0; i < row.size(); ++i) {
      const int a = i >= bpp ? static_cast<unsigned char>(row[i - bpp]) : 0;
      const int b = static_cast<unsigned char>(prev[i]);
      const int c = i >= bpp ? static_cast<unsigned char>(prev[i - bpp]) : 0;
      int predict = 0;
      if (filter == 1) predict = a;
      if (filter == 2) predict = b;
      if (filter == 3) predict = (a + b) / 2;
      if (filter == 4) {
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        predict = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out += static_cast<char>(static_cast<unsigned char>(row[i]) - predict);
    }
    prev = row;
  }
  return out;
}

std::string rgbPng(const std::vector<std::uint32_t>& colors, unsigned across, unsigned side,
                   bool alpha) {
  const unsigned down = static_cast<unsigned>((colors.size() + across - 1) / across);
  const unsigned bpp = alpha ? 4 : 3;
  std::vector<std::string> rows;
  for (unsigned y = 0; y < down * side; ++y) {
    std::string row;
    for (unsigned x = 0; x < across * side; ++x) {
      const std::uint32_t c = colors[(y / side) * across + x / side];
      row += static_cast<char>(c >> 16 & 0xFF);
      row += static_cast<char>(c >> 8 & 0xFF);
      row += static_cast<char>(c & 0xFF);
      if (alpha) row += '\xFF';
    }
    rows.push_back(row);
  }
  return pngFile({pngHeader(across * side, down * side, 8, alpha ? 6 : 2),
                  pngChunk("IDAT", zlibOf(filteredRows(rows, bpp)))});
}

std::string aseName(const std::u16string& name) {
  std::string s = be16(static_cast<unsigned>(name.size() + 1));
  for (const char16_t u : name) s += be16(u);
  return s + be16(0);
}

std::string aseColor(const std::u16string& name, const std::string& model,
                     const std::vector<float>& values) {
  std::string body = aseName(name) + model;
  for (const float v : values) body += be32(std::bit_cast<std::uint32_t>(v));
  body += be16(2);
  return be16(0x0001) + be32(static_cast<std::uint32_t>(body.size())) + body;
}

std::string aseGroup(const std::u16string& name) {
  const std::string body = aseName(name);
  return be16(0xC001) + be32(static_cast<std::uint32_t>(body.size())) + body;
}

std::string aseGroupEnd() { return be16(0xC002) + be32(0); }

std::string aseFile(std::uint32_t blocks, const std::string& body) {
  return "ASEF" + be16(1) + be16(0) + be32(blocks) + body;
}

}  // namespace zova::test
