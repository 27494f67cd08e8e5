// The README and the READMEs of the Windows and DOS packages list every
// message in Japanese and in English.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "console_text.h"

namespace zova {
namespace {

std::string source(const std::string& path) {
  std::ifstream in(std::string(ZOVA_SOURCE_DIR) + "/" + path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), {}};
}

// Markdown tables write a | inside code as \|.
std::string unescaped(std::string text) {
  for (std::size_t at = 0; (at = text.find("\\|", at)) != std::string::npos; ++at) {
    text.erase(at, 1);
  }
  return text;
}

TEST(Documented, EveryMessageInBothLanguages) {
  const struct {
    const char* path;
    std::string text;
  } docs[] = {
      {"README.md", unescaped(source("README.md"))},
      {"packaging/README-Windows.txt", source("packaging/README-Windows.txt")},
      {"packaging/README-DOS.txt", source("packaging/README-DOS.txt")},
  };
  for (const auto& doc : docs) {
    for (const auto& t : test::translations()) {
      EXPECT_NE(doc.text.find(t.japanese), std::string::npos) << doc.path << ": " << t.japanese;
      EXPECT_NE(doc.text.find(t.english), std::string::npos) << doc.path << ": " << t.english;
    }
  }
}

}  // namespace
}  // namespace zova
