#pragma once

// Writing a new file over an existing one through the same file, so that
// the old bytes stay whole until the new ones are known to fit.

#include <cstddef>
#include <cstdint>

namespace zova::platform {

// A regular file opened for writing (and reading, where the writer is told
// so). Each call is all or nothing as far as its result says: 0, or the
// system's error number.
class FileAccess {
 public:
  // Writes `size` bytes at offset `at`, growing the file as needed.
  virtual std::int32_t writeAt(std::uint64_t at, const unsigned char* from, std::size_t size) = 0;
  // Reads exactly `size` bytes at offset `at`.
  virtual std::int32_t readAt(std::uint64_t at, unsigned char* to, std::size_t size) = 0;
  // Sets the file's length.
  virtual std::int32_t resize(std::uint64_t size) = 0;

 protected:
  ~FileAccess() = default;
};

// Puts a stream of new bytes into a file of `old` bytes without truncating
// it first. Bytes bound for the old file's extent are held in `buffer`;
// those beyond it go to their place at once, so a want of room shows
// before an old byte is touched, and the file needs no more room than the
// new bytes themselves. A stream whose part within the old extent outgrows
// the buffer is written after the old bytes instead and copied down at the
// end, where the file can be read back; where it cannot, the writer falls
// back to overwriting in place, and the old file is lost on a failure.
// Allocates nothing.
class InPlaceWriter {
 public:
  void begin(FileAccess& file, std::uint64_t old, bool readable, unsigned char* buffer,
             std::size_t bufferSize);

  // Adds bytes to the new stream. 0, or the error number: the old file
  // then has its old length and bytes again wherever keepsOldFile() was
  // true, and every later call fails with the same number.
  std::int32_t write(const unsigned char* from, std::size_t size);

  // Puts the new bytes in place of the old ones and gives the file their
  // length. 0, or the error number.
  std::int32_t finish();

  // Gives the file back its old length, dropping the new bytes, when the
  // old bytes are still whole. 0, or the error number.
  std::int32_t takeBack();

  // True while a failure, an abandoned run or a signal can still give the
  // old file back: nothing of its extent is overwritten yet.
  bool keepsOldFile() const { return mode_ != Mode::Over; }

 private:
  enum class Mode {
    Held,      // bytes below `old_` in the buffer, the rest in place
    Appended,  // the new stream at `old_` onwards, copied down by finish()
    Over,      // the new stream in place, the old bytes overwritten
  };
  std::int32_t fail(std::int32_t error);
  std::int32_t outgrow(std::size_t held);

  FileAccess* file_ = nullptr;
  std::uint64_t old_ = 0;
  std::uint64_t size_ = 0;  // new bytes so far
  bool readable_ = false;
  unsigned char* buffer_ = nullptr;
  std::size_t bufferSize_ = 0;
  Mode mode_ = Mode::Held;
  std::int32_t failed_ = 0;
};

}  // namespace zova::platform
