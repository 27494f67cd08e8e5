#pragma once

// Small LZH archives made in the tests, so that no archiver is needed:
// files stored as they are (-lh0-), or coded (-lh5-) as literal bytes of one
// complete 8-bit code, blocks of at most 65535 bytes.

#include <string>
#include <vector>

namespace zova::test {

struct LzhFile {
  std::string name;  // with '\\' between folders, as level 0 headers have it
  std::string bytes;
};

// A level 0 archive of the files, in order, ending in the 0 byte.
std::string lzhArchive(const std::vector<LzhFile>& files, bool compressed);

// The -lh5- coding of `bytes` alone.
std::string lh5Literals(const std::string& bytes);

}  // namespace zova::test
