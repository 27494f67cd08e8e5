#pragma once

#include <cstdint>
#include <string>

namespace zova::test {

// A 32-byte "KiSS" header with zero reserved bytes.
std::string kcfHeader(std::uint8_t bits, std::uint16_t colors, std::uint16_t groups,
                      std::uint8_t mark = 0x10);

// The 12-bit record of the nibbles r, g, b.
std::string record12(unsigned r, unsigned g, unsigned b);

// `groups` x `colors` records whose values follow from (group, colour,
// variant), so that every record of a file differs from its neighbours.
std::string patternRecords(std::uint8_t bits, std::uint16_t colors, std::uint16_t groups,
                           unsigned variant = 0);

// Header and pattern records.
std::string kcfFile(std::uint8_t bits, std::uint16_t colors, std::uint16_t groups,
                    unsigned variant = 0);

}  // namespace zova::test
