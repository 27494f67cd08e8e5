#pragma once

// A doll's files in memory, by name, found without regard to case.

#include <map>
#include <memory>
#include <string>

#include "doll/draw.h"
#include "memory_streams.h"

namespace zova::test {

class MemoryFiles final : public doll::DollFiles {
 public:
  explicit MemoryFiles(std::map<std::string, std::string> files) {
    for (auto& [name, bytes] : files) files_[fold(name)] = std::move(bytes);
  }
  Source* open(const char* name, Origin) override {
    ++opened[fold(name)];
    const auto found = files_.find(fold(name));
    if (found == files_.end() || source_) return nullptr;
    source_ = std::make_unique<test::MemorySource>(found->second);
    return source_.get();
  }
  void close(Source*) override { source_.reset(); }
  bool closed() const { return !source_; }
  std::map<std::string, int> opened;  // by name in lower case

 private:
  static std::string fold(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
  }
  std::map<std::string, std::string> files_;
  std::unique_ptr<test::MemorySource> source_;
};

}  // namespace zova::test
