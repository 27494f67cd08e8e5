#include "exchange/bytes.h"

namespace zova::exchange {

std::uint8_t readByte(InStream& in, Report& report) {
  const int c = in.get();
  if (c < 0) fail(report, Problem::EndsEarly);
  return static_cast<std::uint8_t>(c);
}

std::uint16_t readBe16(InStream& in, Report& report) {
  const std::uint16_t high = readByte(in, report);
  return static_cast<std::uint16_t>(high << 8 | readByte(in, report));
}

std::uint32_t readBe32(InStream& in, Report& report) {
  const std::uint32_t high = readBe16(in, report);
  return high << 16 | readBe16(in, report);
}

std::uint16_t readLe16(InStream& in, Report& report) {
  const std::uint16_t low = readByte(in, report);
  return static_cast<std::uint16_t>(low | readByte(in, report) << 8);
}

std::uint32_t readLe32(InStream& in, Report& report) {
  const std::uint32_t low = readLe16(in, report);
  return low | std::uint32_t{readLe16(in, report)} << 16;
}

void putBe16(OutStream& out, std::uint16_t n) {
  out.put(static_cast<unsigned char>(n >> 8));
  out.put(static_cast<unsigned char>(n));
}

void putBe32(OutStream& out, std::uint32_t n) {
  putBe16(out, static_cast<std::uint16_t>(n >> 16));
  putBe16(out, static_cast<std::uint16_t>(n));
}

void putLe16(OutStream& out, std::uint16_t n) {
  out.put(static_cast<unsigned char>(n));
  out.put(static_cast<unsigned char>(n >> 8));
}

void putLe32(OutStream& out, std::uint32_t n) {
  putLe16(out, static_cast<std::uint16_t>(n));
  putLe16(out, static_cast<std::uint16_t>(n >> 16));
}

}  // namespace zova::exchange
