#pragma once

// A doll read from an LZH archive: every file of it unpacked into memory,
// the doll's names looked up in the configuration's folder inside it
// without regard to case; the replacements are read from disk.

#include <cstdint>
#include <string>
#include <vector>

#include "doll/draw.h"
#include "platform.h"

namespace zova::dolltool {

// The most files an archive gives (the LZH reader's bound).
inline constexpr int MaxArchiveFiles = 4096;

class ArchiveFiles final : public doll::DollFiles {
 public:
  enum class Outcome {
    Read,
    CannotRead,    // the archive cannot be opened or read
    NotAnArchive,  // not an LZH archive
    Damaged,       // a file in it is damaged (`faultName`): the files before it are kept
    TooLarge,      // a file in it, or all, too large to unpack (`faultName`)
    EndsEarly,     // it ends inside a file header: the files before it are kept
    BadHeader,     // a file header in it is damaged: the files before it are kept
    UnknownMethod,  // a file in it (`faultName`) is packed in a way (`method`) not known
    TooMany,        // more files in it than a doll holds: `faultName` is the first past them
    NotRegular,     // it is a folder, a device or a FIFO: not read
    Unsupported,    // this zova-doll was built without LZH archives
  };

  // Unpacks the archive at `path`.
  Outcome read(const std::string& path);
  const std::string& faultName() const { return faultName_; }
  const char* method() const { return method_; }

  // The configuration named inside it (matched without regard to case), or
  // when `member` is empty its first ".cnf" in archive order; false when
  // there is none. Its folder is the doll's from then on.
  bool chooseConfiguration(const std::string& member);
  // The configuration's name as the archive gives it; open() takes this
  // very pointer as the configuration.
  const char* configuration() const { return cnf_.c_str(); }

  Source* open(const char* name, Origin origin) override;
  void close(Source* source) override;

 private:
  struct Entry {
    std::string name;
    std::vector<std::uint8_t> bytes;
  };
  class Bytes final : public Source {
   public:
    std::ptrdiff_t read(unsigned char* to, std::size_t size) override;
    const std::uint8_t* next = nullptr;
    const std::uint8_t* end = nullptr;
  };
  // The replacements: regular files only.
  class Disk final : public doll::PlatformDollFiles {
   public:
    doll::Problem why() const { return refusal(); }

   protected:
    platform::File openFile(const char* name, Origin origin) override;
  };

  const Entry* find(const std::string& name) const;

  std::vector<Entry> entries_;
  std::string faultName_;
  char method_[6] = {};
  std::string cnf_;
  std::string folder_;  // the configuration's, ending in '/', or empty
  Bytes bytes_;
  bool bytesOpen_ = false;
  Disk disk_;
};

}  // namespace zova::dolltool
