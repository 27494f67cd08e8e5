#include "doll/cel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doll_bytes.h"
#include "memory_streams.h"

namespace zova::doll {
namespace {

CelCheck check(const std::string& bytes, CelShape& shape) {
  test::StringIn in(bytes);
  return checkCel(in.stream(), shape);
}

TEST(CheckCel, Shapes) {
  struct Row {
    const char* name;
    std::string bytes;
    int bits, width, height, x, y;
    std::uint32_t dataOffset;
  };
  const std::vector<Row> rows = {
      {"4 bits, odd width", test::celFile(4, 3, 2, 5, -6, {1, 2, 3, 4, 5, 6}), 4, 3, 2, 5, -6, 32},
      {"8 bits", test::celFile(8, 2, 1, 0, 1, {200, 0}), 8, 2, 1, 0, 1, 32},
      {"32 bits", test::cel32File(1, 2, 0, 0, {{1, 2, 3, 4}, {5, 6, 7, 8}}), 32, 1, 2, 0, 0, 32},
      {"old, no header", test::oldCelFile(3, 1, {1, 2, 3}), 4, 3, 1, 0, 0, 4},
      {"bytes after the pixels", test::oldCelFile(1, 1, {1}) + "extra", 4, 1, 1, 0, 0, 4},
      {"empty", test::celFile(4, 0, 0, 0, 0, {}), 4, 0, 0, 0, 0, 32},
  };
  for (const Row& r : rows) {
    CelShape s;
    ASSERT_EQ(check(r.bytes, s), CelCheck::Ok) << r.name;
    EXPECT_TRUE(s.usable) << r.name;
    EXPECT_EQ(s.bits, r.bits) << r.name;
    EXPECT_EQ(s.width, r.width) << r.name;
    EXPECT_EQ(s.height, r.height) << r.name;
    EXPECT_EQ(s.xOffset, r.x) << r.name;
    EXPECT_EQ(s.yOffset, r.y) << r.name;
    EXPECT_EQ(s.dataOffset, r.dataOffset) << r.name;
  }
}

TEST(CheckCel, NotCels) {
  const std::string header = test::celFile(4, 0, 0, 0, 0, {});
  struct Row {
    const char* name;
    unsigned mark, bits;
  };
  for (const Row& r : std::vector<Row>{{"palette file", 0x10, 12},
                                       {"palette cel of 32 bits", 0x20, 32},
                                       {"palette cel of 24 bits", 0x20, 24},
                                       {"32-bit cel of 8 bits", 0x21, 8},
                                       {"unknown mark", 0x22, 4}}) {
    std::string bytes = header;
    bytes[4] = static_cast<char>(r.mark);
    bytes[5] = static_cast<char>(r.bits);
    CelShape s;
    EXPECT_EQ(check(bytes, s), CelCheck::NotACel) << r.name;
    EXPECT_FALSE(s.usable) << r.name;
  }
}

TEST(CheckCel, EveryShorterLengthIsShort) {
  const std::vector<std::string> files = {test::celFile(4, 3, 2, 0, 0, {1, 2, 3, 4, 5, 6}),
                                          test::celFile(8, 2, 2, 0, 0, {1, 2, 3, 4}),
                                          test::cel32File(2, 1, 0, 0, {{1, 2, 3, 4}, {5, 6, 7, 8}}),
                                          test::oldCelFile(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9})};
  for (const std::string& file : files) {
    for (std::size_t n = 0; n < file.size(); ++n) {
      CelShape s;
      EXPECT_EQ(check(file.substr(0, n), s), CelCheck::Short) << file.size() << " cut to " << n;
    }
  }
  // A size that a 32-bit count would wrap: 65535 x 65535 pixels of 4 bytes.
  CelShape s;
  EXPECT_EQ(check(test::cel32File(0xFFFF, 0xFFFF, 0, 0, {}), s), CelCheck::Short);
}

}  // namespace
}  // namespace zova::doll
