#pragma once

// Fixed-width numbers of the binary formats, by shifts in unsigned types.
// The readers fail with EndsEarly when the stream runs out.

#include <cstdint>

#include "exchange/problem.h"
#include "stream.h"

namespace zova::exchange {

std::uint8_t readByte(InStream& in, Report& report);
std::uint16_t readBe16(InStream& in, Report& report);
std::uint32_t readBe32(InStream& in, Report& report);
std::uint16_t readLe16(InStream& in, Report& report);
std::uint32_t readLe32(InStream& in, Report& report);

void putBe16(OutStream& out, std::uint16_t n);
void putBe32(OutStream& out, std::uint32_t n);
void putLe16(OutStream& out, std::uint16_t n);
void putLe32(OutStream& out, std::uint32_t n);

}  // namespace zova::exchange
