#include "platform/hosted/in_place_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace zova::platform {
namespace {

// A file in memory that can grow to `room` bytes, as a full disk lets it:
// a write past that puts in what fits and fails with ENOSPC.
class MemoryFile final : public FileAccess {
 public:
  MemoryFile(std::string bytes, std::size_t room, bool readable)
      : bytes(std::move(bytes)), room_(room), readable_(readable) {}

  std::int32_t writeAt(std::uint64_t at, const unsigned char* from, std::size_t size) override {
    const std::size_t fits = at >= room_ ? 0 : std::min<std::size_t>(size, room_ - at);
    if (bytes.size() < at + fits) bytes.resize(at + fits);
    bytes.replace(at, fits, reinterpret_cast<const char*>(from), fits);
    return fits == size ? 0 : 28;
  }
  std::int32_t readAt(std::uint64_t at, unsigned char* to, std::size_t size) override {
    if (!readable_) return 9;  // EBADF: opened for writing only
    if (at + size > bytes.size()) return 5;
    bytes.copy(reinterpret_cast<char*>(to), size, at);
    return 0;
  }
  std::int32_t resize(std::uint64_t size) override {
    bytes.resize(size);
    return 0;
  }

  std::string bytes;

 private:
  std::size_t room_;
  bool readable_;
};

TEST(InPlaceWriter, TheOldBytesStayUntilTheNewOnesAllFit) {
  const std::string old10 = "abcdefghij";
  const std::string new12 = "0123456789AB";
  const struct {
    const char* label;
    std::string old;
    std::string next;
    std::size_t chunk;   // bytes a write
    std::size_t buffer;  // the writer's buffer
    bool readable;
    std::size_t room;  // the most the file can hold
    bool abandon;      // taken back instead of finished
    std::int32_t error;
    std::string after;
  } rows[] = {
      {"longer, exactly the room it needs", "abc", "0123456789", 4, 16, true, 10, false, 0,
       "0123456789"},
      {"longer, a byte short of room", "abc", "0123456789", 4, 16, true, 9, false, 28, "abc"},
      {"shorter, in a full file", old10, "0123", 3, 16, true, 10, false, 0, "0123"},
      {"the same length", "abcd", "0123", 1, 16, false, 4, false, 0, "0123"},
      {"an empty old file", "", "0123", 4, 16, true, 3, false, 28, ""},
      {"an empty new stream", old10, "", 4, 16, true, 10, false, 0, ""},
      {"abandoned after growing", "abc", "0123456789", 4, 16, true, 64, true, 0, "abc"},
      {"old file beyond the buffer: after the old bytes, then copied down", old10, new12, 3, 4,
       true, 22, false, 0, new12},
      {"old file beyond the buffer: copied down in pieces, the last one partial", old10,
       "0123456789ABCD", 3, 4, true, 24, false, 0, "0123456789ABCD"},
      {"old file beyond the buffer, a byte short of room", old10, new12, 3, 4, true, 21, false, 28,
       old10},
      {"old file beyond the buffer, abandoned", old10, new12, 3, 4, true, 64, true, 0, old10},
      {"old file beyond the buffer, the new stream within it", old10, "012", 2, 4, false, 10, false,
       0, "012"},
      {"write-only, beyond the buffer: overwritten as it comes", old10, new12, 3, 4, false, 12,
       false, 0, new12},
      {"write-only, beyond the buffer, short of room: lost", old10, new12, 3, 4, false, 11, false,
       28, new12.substr(0, 11)},
  };
  for (const auto& row : rows) {
    MemoryFile file(row.old, row.room, row.readable);
    unsigned char buffer[16];
    InPlaceWriter writer;
    writer.begin(file, row.old.size(), row.readable, buffer, row.buffer);
    std::int32_t error = 0;
    for (std::size_t at = 0; at < row.next.size() && error == 0; at += row.chunk) {
      const std::string piece = row.next.substr(at, row.chunk);
      error = writer.write(reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
    }
    if (error == 0) error = row.abandon ? writer.takeBack() : writer.finish();
    EXPECT_EQ(error, row.error) << row.label;
    EXPECT_EQ(file.bytes, row.after) << row.label;
    if (error != 0) {
      // A failed writer stays failed.
      EXPECT_EQ(writer.write(buffer, 1), row.error) << row.label;
      EXPECT_EQ(writer.finish(), row.error) << row.label;
      EXPECT_EQ(file.bytes, row.after) << row.label;
    }
  }
}

}  // namespace
}  // namespace zova::platform
