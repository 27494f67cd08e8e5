#include "win32_command_line.h"

namespace zova {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Zova's own switch test on the first characters of an argument.
bool readAsSwitch(std::string_view text) {
  return text.starts_with('/') || (text.starts_with('-') && !text.starts_with("--"));
}

}  // namespace

std::vector<Word> splitCommandLine(std::string_view line) {
  std::vector<Word> words;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size()) return words;
    Word word;
    bool quoted = false;
    for (; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
        word.text += '"';
        ++i;
      } else if (c == '"') {
        quoted = !quoted;
      } else if (!quoted && isBlank(c)) {
        break;
      } else {
        if (!quoted && (c == '*' || c == '?')) word.pattern = true;
        word.text += c;
      }
    }
    words.push_back(std::move(word));
  }
}

std::string_view directoryPart(std::string_view pattern) {
  const std::size_t last = pattern.find_last_of("/\\:");
  return last == std::string_view::npos ? std::string_view{} : pattern.substr(0, last + 1);
}

std::vector<std::string> expandArguments(const std::vector<Word>& words, const ListMatches& list) {
  std::vector<std::string> args;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const Word& word = words[i];
    const std::size_t before = args.size();
    if (i > 0 && word.pattern && !readAsSwitch(word.text)) {
      const std::string pattern = word.text.starts_with("--") ? word.text.substr(1) : word.text;
      const std::string_view prefix = directoryPart(pattern);
      for (const DirEntry& entry : list(pattern)) {
        if (!entry.ordinary) continue;
        std::string name = std::string(prefix) + entry.name;
        if (name.starts_with('-')) name.insert(0, 1, '-');
        args.push_back(std::move(name));
      }
    }
    if (args.size() == before) args.push_back(word.text);
  }
  return args;
}

}  // namespace zova
