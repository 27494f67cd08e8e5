#include "palette/header.h"

#include <gtest/gtest.h>

namespace zova {
namespace {

TEST(KcfHeader, DecodesLittleEndianFieldsAndEncodesThemBack) {
  const HeaderBytes bytes = {
      'K',  'i',  'S',  'S',   // magic
      0x10,                    // mark
      24,                      // bitsPerColor
      0x01, 0x80,              // reserved1
      0x00, 0x01,              // colorCount 256
      0x20, 0x00,              // groupCount 32
      0x34, 0x12,              // reserved2
      0xFF, 0xFF,              // reserved3
      0x01, 0x02, 0x03, 0x04,  // reserved4[0]
      0x00, 0x00, 0x00, 0x80,  // reserved4[1]
      0x00, 0x00, 0x00, 0x00,  // reserved4[2]
      0xEF, 0xBE, 0xAD, 0xDE,  // reserved4[3]
  };
  const KcfHeader h = KcfHeader::decode(bytes);
  EXPECT_TRUE(h.hasMagic());
  EXPECT_EQ(h.mark, 0x10);
  EXPECT_EQ(h.bitsPerColor, 24);
  EXPECT_EQ(h.reserved1, 0x8001);
  EXPECT_EQ(h.colorCount, 256);
  EXPECT_EQ(h.groupCount, 32);
  EXPECT_EQ(h.reserved2, 0x1234);
  EXPECT_EQ(h.reserved3, 0xFFFF);
  EXPECT_EQ(h.reserved4[0], 0x04030201u);
  EXPECT_EQ(h.reserved4[1], 0x80000000u);
  EXPECT_EQ(h.reserved4[2], 0u);
  EXPECT_EQ(h.reserved4[3], 0xDEADBEEFu);
  EXPECT_FALSE(h.reservedIsZero());
  EXPECT_EQ(h.encode(), bytes);
}

TEST(KcfHeader, EachReservedByteCounts) {
  for (std::size_t at : {6u, 7u, 12u, 13u, 14u, 15u, 16u, 20u, 27u, 31u}) {
    HeaderBytes bytes{};
    bytes[at] = 0x01;
    EXPECT_FALSE(KcfHeader::decode(bytes).reservedIsZero()) << "byte " << at;
  }
  EXPECT_TRUE(KcfHeader::decode(HeaderBytes{}).reservedIsZero());
}

}  // namespace
}  // namespace zova
