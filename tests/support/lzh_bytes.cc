#include "lzh_bytes.h"

#include <cstdint>

namespace zova::test {
namespace {

class Bits {
 public:
  void put(unsigned value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      byte_ = static_cast<std::uint8_t>(byte_ << 1 | (value >> i & 1));
      if (++used_ == 8) {
        out_ += static_cast<char>(byte_);
        byte_ = 0;
        used_ = 0;
      }
    }
  }
  std::string finish() {
    if (used_ != 0) put(0, 8 - used_);
    return out_;
  }

 private:
  std::string out_;
  std::uint8_t byte_ = 0;
  int used_ = 0;
};

unsigned crc16(const std::string& bytes) {
  unsigned crc = 0;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

void le(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

}  // namespace

std::string lh5Literals(const std::string& bytes) {
  Bits bits;
  for (std::size_t start = 0; start < bytes.size(); start += 65535) {
    const std::size_t count = bytes.size() - start < 65535 ? bytes.size() - start : 65535;
    bits.put(static_cast<unsigned>(count), 16);
    // The code-length code: one symbol, 10 (a length of 8), of no bits.
    bits.put(0, 5);
    bits.put(10, 5);
    // 256 literal codes of length 8: literal b is coded as b itself.
    bits.put(256, 9);
    // The offset code: one symbol, never used.
    bits.put(0, 4);
    bits.put(0, 4);
    for (std::size_t i = start; i < start + count; ++i)
      bits.put(static_cast<unsigned char>(bytes[i]), 8);
  }
  return bits.finish();
}

std::string lzhArchive(const std::vector<LzhFile>& files, bool compressed) {
  std::string out;
  for (const LzhFile& f : files) {
    const std::string data = compressed ? lh5Literals(f.bytes) : f.bytes;
    std::string header = compressed ? "-lh5-" : "-lh0-";
    le(header, static_cast<std::uint32_t>(data.size()), 4);
    le(header, static_cast<std::uint32_t>(f.bytes.size()), 4);
    le(header, 0x5A8C6000, 4);  // 2025-04-12 12:00, DOS time
    header += '\x20';           // attribute: archive
    header += '\0';             // header level 0
    header += static_cast<char>(f.name.size());
    header += f.name;
    le(header, crc16(f.bytes), 2);
    unsigned sum = 0;
    for (unsigned char c : header) sum += c;
    out += static_cast<char>(header.size());
    out += static_cast<char>(sum & 0xFF);
    out += header;
    out += data;
  }
  out += '\0';
  return out;
}

}  // namespace zova::test
