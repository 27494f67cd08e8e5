#include "stream.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_streams.h"
#include "messages/console.h"

namespace zova {
namespace {

using test::MemorySink;
using test::StringIn;
using test::StringOut;

std::string bytesOf(const unsigned char* p, std::size_t n) {
  return std::string(reinterpret_cast<const char*>(p), n);
}

TEST(InStream, ReadsSkipsAndGoesBackOverSmallPieces) {
  std::string data;
  for (int i = 0; i < 100; ++i) data += static_cast<char>(i);
  StringIn in(data);  // 7 bytes a read into a 40-byte buffer
  InStream& s = in.stream();
  unsigned char got[32];
  ASSERT_EQ(s.read(got, 32), 32u);
  EXPECT_EQ(bytesOf(got, 32), data.substr(0, 32));
  EXPECT_EQ(s.tell(), 32u);
  ASSERT_TRUE(s.seek(0));  // the first bytes are still buffered
  EXPECT_EQ(s.get(), 0);
  EXPECT_EQ(s.skip(60), 60u);
  EXPECT_EQ(s.get(), 61);
  EXPECT_FALSE(s.seek(0));  // long gone
  EXPECT_EQ(s.skip(100), 38u);
  EXPECT_FALSE(s.good());
  EXPECT_EQ(s.get(), -1);
}

TEST(InStream, ADeviceErrorEndsTheStream) {
  StringIn in("abcdefghij", 5);
  unsigned char got[10];
  EXPECT_EQ(in.stream().read(got, 10), 5u);
  EXPECT_FALSE(in.stream().good());
  EXPECT_EQ(in.stream().get(), -1);
}

TEST(InStream, OverMemory) {
  const unsigned char data[] = {1, 2, 3};
  InStream s(data, sizeof data);
  EXPECT_EQ(s.get(), 1);
  EXPECT_EQ(s.skip(5), 2u);
  EXPECT_FALSE(s.good());
  ASSERT_TRUE(s.seek(1));
  EXPECT_TRUE(s.good());
  EXPECT_EQ(s.get(), 2);
}

TEST(OutStream, KeepsTheFirstFailureAndDropsTheRest) {
  StringOut out(70);  // 64-byte buffer: the second drain fails
  for (int i = 0; i < 200; ++i) out.stream().put(static_cast<unsigned char>(i));
  EXPECT_FALSE(out.stream().flush());
  EXPECT_EQ(out.stream().error(), 28);
  EXPECT_EQ(out.str().size(), 70u);
}

TEST(Console, NumbersAndAConsoleThatFails) {
  MemorySink sink(9);
  unsigned char buffer[16];
  OutStream out(sink, buffer, sizeof buffer);
  Console console(out);
  console << std::int32_t{INT32_MIN} << " ";  // 12 bytes: more than the sink takes
  console.endLine();
  EXPECT_EQ(sink.bytes, "-21474836");
  EXPECT_TRUE(out.good());  // forgotten: the next line is written again
  sink.bytes.clear();
  console << std::uint32_t{4294967295u} << std::int32_t{0};
  console.flush();
  EXPECT_EQ(sink.bytes, "429496729");
}

}  // namespace
}  // namespace zova
