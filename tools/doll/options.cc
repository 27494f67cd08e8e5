#include "options.h"

namespace zova::dolltool {
namespace {

bool endsWith(const std::string& name, const char (&tail)[5]) {
  if (name.size() < 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    char c = name[name.size() - 4 + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

bool isArchive(const std::string& name) { return endsWith(name, ".lzh") || endsWith(name, ".lha"); }

// A picture's name: ".png" after a name of at least one character.
bool isPicture(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t leaf = slash == std::string::npos ? name.size() : name.size() - slash - 1;
  return leaf > 4 && endsWith(name, ".png");
}

}  // namespace

Options readOptions(const std::vector<std::string>& args) {
  Options o;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--set" || a == "--group" || a == "--replace" || a == "--events" || a == "--after") {
      if (i + 1 == args.size()) return o;
      const std::string& value = args[++i];
      // A decimal number of at most `digits` digits, at most `most`; -1 for none.
      auto number = [&](std::size_t digits, std::int64_t most) -> std::int64_t {
        if (value.empty() || value.size() > digits) return -1;
        std::int64_t n = 0;
        for (const char c : value) {
          if (c < '0' || c > '9') return -1;
          n = n * 10 + (c - '0');
        }
        return n <= most ? n : -1;
      };
      if (a == "--set") {
        const std::int64_t n = number(1, 9);
        if (n < 0) {
          o.fault = "--set takes a set from 0 to 9, not \"" + value + "\".";
          return o;
        }
        o.set = static_cast<int>(n);
      } else if (a == "--group") {
        const std::int64_t n = number(3, 255);
        if (n < 0) {
          o.fault = "--group takes a palette group from 0 to 255, not \"" + value + "\".";
          return o;
        }
        o.group = static_cast<int>(n);
      } else if (a == "--after") {
        const std::int64_t n = number(8, MaxAfter);
        if (n < 0) {
          o.fault = "--after takes milliseconds from 0 to " + std::to_string(MaxAfter) +
                    ", not \"" + value + "\".";
          return o;
        }
        o.after = n;
      } else if (a == "--events") {
        if (value.empty()) return o;
        o.events = value;
      } else {
        const std::size_t eq = value.find('=');
        if (eq == std::string::npos || eq == 0 || eq + 1 == value.size()) return o;
        if (o.replacements.size() == 32) return o;
        o.replacements.emplace_back(value.substr(0, eq), value.substr(eq + 1));
      }
    } else if (a == "--") {
      names.insert(names.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    } else if (a.size() > 1 && a[0] == '-') {
      return o;
    } else {
      names.push_back(a);
    }
  }
  if (names.size() != 2 || !isPicture(names[1])) return o;
  o.cnf = names[0];
  const std::size_t hash = o.cnf.rfind('#');
  if (isArchive(o.cnf)) {
    o.archive = o.cnf;
  } else if (hash != std::string::npos && isArchive(o.cnf.substr(0, hash))) {
    if (hash + 1 == o.cnf.size()) return o;
    o.archive = o.cnf.substr(0, hash);
    o.member = o.cnf.substr(hash + 1);
  }
  o.output = names[1];
  o.valid = true;
  return o;
}

}  // namespace zova::dolltool
