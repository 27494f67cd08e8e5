// zova-doll built without liblhasa: archives are refused.
#include "archive_files.h"

namespace zova::dolltool {

ArchiveFiles::Outcome ArchiveFiles::read(const std::string&) { return Outcome::Unsupported; }
bool ArchiveFiles::chooseConfiguration(const std::string&) { return false; }
Source* ArchiveFiles::open(const char*, Origin) { return nullptr; }
void ArchiveFiles::close(Source*) {}
const ArchiveFiles::Entry* ArchiveFiles::find(const std::string&) const { return nullptr; }
std::ptrdiff_t ArchiveFiles::Bytes::read(unsigned char*, std::size_t) { return 0; }
platform::File ArchiveFiles::Disk::openFile(const char*, Origin) { return platform::NoFile; }

}  // namespace zova::dolltool
