#include "archive_files.h"

#include <cstring>

#include "folder_files.h"
#include "lzh_unpack.h"

namespace zova::dolltool {
namespace {

static_assert(MaxArchiveFiles == lzh::MaxFiles);

bool isCnf(const std::string& name) {
  if (name.size() < 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    char c = name[name.size() - 4 + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ".cnf"[i]) return false;
  }
  return true;
}

std::string slashes(std::string name) {
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

struct Collect final : lzh::Visitor {
  explicit Collect(std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& to) : to(to) {}
  void file(const char* name, const unsigned char* bytes, std::size_t size) override {
    to.emplace_back(name, std::vector<std::uint8_t>(bytes, bytes + size));
  }
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& to;
};

}  // namespace

ArchiveFiles::Outcome ArchiveFiles::read(const std::string& path) {
  doll::Problem why = doll::Problem::FileOpen;
  std::uint64_t size = 0;
  const platform::File file = openRegular(path.c_str(), why, size);
  if (file == platform::NoFile) {
    return why == doll::Problem::NotRegularFile ? Outcome::NotRegular : Outcome::CannotRead;
  }
  // Read whole, up to one byte past what any archive within the bounds
  // needs: more is too large without a look, whether its size says so
  // before it is read or it grows while it is.
  constexpr std::size_t Limit = lzh::MaxTotalSize + (std::size_t{1} << 20);
  if (size > Limit) {
    platform::close(file);
    faultName_.clear();
    return Outcome::TooLarge;
  }
  std::vector<unsigned char> archive;
  for (;;) {
    const std::size_t have = archive.size();
    if (have > Limit) break;
    archive.resize(have + 65536);
    const std::ptrdiff_t n = platform::read(file, archive.data() + have, 65536);
    if (n < 0) {
      platform::close(file);
      return Outcome::CannotRead;
    }
    archive.resize(have + static_cast<std::size_t>(n));
    if (n == 0) break;
  }
  platform::close(file);
  if (archive.size() > Limit) {
    faultName_.clear();
    return Outcome::TooLarge;
  }
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
  Collect collect(files);
  char fault[256];
  const lzh::Fault result =
      lzh::unpack(archive.data(), archive.size(), collect, fault, sizeof fault, &method_);
  for (auto& [name, bytes] : files) entries_.push_back({slashes(name), std::move(bytes)});
  faultName_ = fault;
  switch (result) {
    case lzh::Fault::None: return Outcome::Read;
    case lzh::Fault::NotAnArchive: return Outcome::NotAnArchive;
    case lzh::Fault::Damaged: return Outcome::Damaged;
    case lzh::Fault::TooLarge:
    case lzh::Fault::NoMemory: return Outcome::TooLarge;
    case lzh::Fault::EndsEarly: return Outcome::EndsEarly;
    case lzh::Fault::BadHeader: return Outcome::BadHeader;
    case lzh::Fault::UnknownMethod: return Outcome::UnknownMethod;
    case lzh::Fault::TooMany: return Outcome::TooMany;
  }
  return Outcome::Damaged;
}

const ArchiveFiles::Entry* ArchiveFiles::find(const std::string& name) const {
  for (const Entry& e : entries_) {
    if (doll::sameName(e.name.c_str(), name.c_str())) return &e;
  }
  return nullptr;
}

bool ArchiveFiles::chooseConfiguration(const std::string& member) {
  const Entry* chosen = nullptr;
  if (!member.empty()) {
    chosen = find(slashes(member));
  } else {
    for (const Entry& e : entries_) {
      if (isCnf(e.name)) {
        chosen = &e;
        break;
      }
    }
  }
  if (chosen == nullptr) return false;
  cnf_ = chosen->name;
  const std::size_t slash = cnf_.rfind('/');
  folder_ = slash == std::string::npos ? std::string() : cnf_.substr(0, slash + 1);
  return true;
}

Source* ArchiveFiles::open(const char* name, Origin origin) {
  refusal_ = doll::Problem::FileOpen;
  if (origin == Origin::Caller && name != cnf_.c_str()) {
    Source* source = disk_.open(name, origin);
    refusal_ = disk_.why();
    return source;
  }
  if (bytesOpen_) return nullptr;
  const Entry* entry = name == cnf_.c_str() ? find(cnf_) : find(folder_ + slashes(name));
  if (entry == nullptr) return nullptr;
  bytes_.next = entry->bytes.data();
  bytes_.end = entry->bytes.data() + entry->bytes.size();
  bytesOpen_ = true;
  return &bytes_;
}

void ArchiveFiles::close(Source* source) {
  if (source == &bytes_) {
    bytesOpen_ = false;
  } else {
    disk_.close(source);
  }
}

platform::File ArchiveFiles::Disk::openFile(const char* name, Origin) {
  return openRegular(name, refusal_);
}

std::ptrdiff_t ArchiveFiles::Bytes::read(unsigned char* to, std::size_t size) {
  const std::size_t left = static_cast<std::size_t>(end - next);
  if (size > left) size = left;
  if (size != 0) std::memcpy(to, next, size);
  next += size;
  return static_cast<std::ptrdiff_t>(size);
}

}  // namespace zova::dolltool
