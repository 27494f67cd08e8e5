#include "memory_streams.h"

#include <algorithm>

namespace zova::test {

bool MemorySink::write(const unsigned char* from, std::size_t size, std::int32_t& error) {
  const std::size_t n = std::min(size, room_ - std::min(room_, bytes.size()));
  bytes.append(reinterpret_cast<const char*>(from), n);
  if (n == size) return true;
  error = error_;
  return false;
}

std::ptrdiff_t MemorySource::read(unsigned char* to, std::size_t size) {
  if (at_ >= good_ && at_ < data_.size()) return -1;
  const std::size_t n = std::min({size, chunk_, data_.size() - at_, good_ - std::min(good_, at_)});
  std::copy_n(data_.data() + at_, n, to);
  at_ += n;
  return static_cast<std::ptrdiff_t>(n);
}

}  // namespace zova::test
