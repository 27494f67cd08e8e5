// Checks the DOS command tail and its arguments. Input: byte 0 picks the text
// room (0: ample, n: n - 1 bytes), byte 1 the entries (0: ample, n: n - 1),
// byte 2 seeds the bytes after the tail's text; then the 128-byte area at
// PSP 80h (missing bytes are 0); then a listing, entries separated by "\n",
// each a flags byte and a name up to any NUL. Flags: bit 0 ordinary; the
// entry matches a pattern of n bytes when bit 1 + n % 4 is set; bit 5 writes
// it bare in the round trip, bit 6 with no blank after it, bit 7 with a tab.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos_command_line.h"
#include "support.h"

namespace {

using fuzz::check;

struct Entry {
  std::uint8_t flags;
  std::string name;
};

bool matches(const Entry& entry, const std::string& pattern) {
  return (entry.flags & 1) != 0 && (entry.flags >> (1 + pattern.size() % 4) & 1) != 0;
}

// The system's search over the listing: ordinary entries only. Every name is
// freed by the next call, and the pattern must stay as it was through the
// search.
class FakeLister final : public zova::PatternLister {
 public:
  explicit FakeLister(const std::vector<Entry>* listing) : listing_(listing) {}

  const char* first(const char* pattern) override {
    check(listing_ != nullptr);
    pattern_ = pattern;
    typed_ = pattern;
    asked.push_back(typed_);
    at_ = 0;
    return find();
  }
  const char* next() override {
    check(pattern_ != nullptr && typed_ == pattern_);
    return find();
  }

  std::vector<std::string> asked;

 private:
  const char* find() {
    name_.reset();
    for (; at_ < listing_->size(); ++at_) {
      const Entry& entry = (*listing_)[at_];
      if (!matches(entry, typed_)) continue;
      ++at_;
      name_ = std::make_unique<char[]>(entry.name.size() + 1);
      std::memcpy(name_.get(), entry.name.c_str(), entry.name.size() + 1);
      return name_.get();
    }
    pattern_ = nullptr;
    return nullptr;
  }

  const std::vector<Entry>* listing_;
  const char* pattern_ = nullptr;
  std::string typed_;
  std::size_t at_ = 0;
  std::unique_ptr<char[]> name_;
};

struct Typed {
  std::string text;
  bool pattern;
};

bool wild(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// What zova reads as a switch: "/", or "-" without a second "-".
bool switchLike(std::string_view s) {
  const std::string_view head = s.substr(0, 2);
  return head.starts_with('/') || head == "-" ||
         (head.size() == 2 && head[0] == '-' && head[1] != '-');
}

// The tail's arguments as typed; checks the room they are documented to take,
// and that an argument is a pattern exactly when it is typed bare, without a
// backslash-quote, holds "*" or "?" and is no switch.
std::vector<Typed> typedArguments(std::string_view tail) {
  std::vector<Typed> out;
  std::vector<char> text(tail.size() + 1);
  std::size_t bytes = 0;
  zova::DosArgument argument;
  for (std::size_t at = 0, before = 0; zova::nextDosArgument(tail, at, text.data(), argument);
       before = at) {
    check(at > before && at <= tail.size() && argument.size <= at - before);
    const std::string_view word(text.data(), argument.size);
    check(word.find('\0') == std::string_view::npos);
    check(!argument.pattern || (wild(word) && !switchLike(word)));
    // Quoted when its first byte as typed is a double quote; a double quote
    // in its text can only come from a backslash-quote.
    const std::size_t start = tail.find_first_not_of(std::string_view(" \t\0", 3), before);
    const bool quoted = start < at && tail[start] == '"';
    const bool escaped = word.find('"') != std::string_view::npos;
    check(argument.pattern == (!quoted && !escaped && wild(word) && !switchLike(word)));
    out.push_back({std::string(word), argument.pattern});
    bytes += argument.size + 1;
  }
  check(bytes <= tail.size() + 1 && out.size() <= (tail.size() + 1) / 2);
  return out;
}

// formDosArguments in the room given, into buffers of exactly that size.
std::vector<std::string> form(std::string_view tail, FakeLister& lister, std::size_t textSize,
                              std::size_t maxArgs, bool& fitted) {
  auto text = std::make_unique<char[]>(textSize);
  auto args = std::make_unique<const char*[]>(maxArgs);
  const char* const program = "ZOVA";
  const std::size_t count =
      zova::formDosArguments(tail, program, lister, {text.get(), textSize, args.get(), maxArgs});
  fitted = count != 0;
  check(count <= maxArgs);
  std::vector<std::string> out;
  if (count == 0) return out;
  check(args[0] == program);
  for (std::size_t i = 1; i < count; ++i) {
    check(args[i] >= text.get() && args[i] < text.get() + textSize);
    const std::size_t room = text.get() + textSize - args[i];
    const std::size_t size = strnlen(args[i], room);
    check(size < room);
    out.emplace_back(args[i], size);
  }
  return out;
}

std::string directoryPart(const std::string& pattern) {
  const std::size_t last = pattern.find_last_of("/\\:");
  return last == std::string::npos ? "" : pattern.substr(0, last + 1);
}

// What a pattern is searched for: "--" patterns without their first "-".
std::string searchedFor(const std::string& pattern) {
  return pattern.size() >= 2 && pattern[0] == '-' && pattern[1] == '-' ? pattern.substr(1)
                                                                       : pattern;
}

// The names a pattern gives, all of them: each match with the searched
// pattern's directory part, and one more "-" before a name that begins with
// "-".
std::vector<std::string> namesOf(const std::string& pattern, const std::vector<Entry>& listing) {
  const std::string searched = searchedFor(pattern);
  std::vector<std::string> names;
  for (const Entry& entry : listing)
    if (matches(entry, searched)) {
      const std::string name = directoryPart(searched) + entry.name;
      names.push_back(!name.empty() && name[0] == '-' ? "-" + name : name);
    }
  return names;
}

// Each typed argument as itself, each pattern as names of its matches in
// listing order; with `exact`, each pattern as all of them. A pattern cut
// short, or without matches, follows its names as typed. A name may equal a
// pattern, so every reading of `got` is tried (each state once).
class ExpansionCheck {
 public:
  ExpansionCheck(const std::vector<Typed>& typed, const std::vector<Entry>& listing,
                 const std::vector<std::string>& got, bool exact)
      : typed_(typed), got_(got), exact_(exact), seen_((typed.size() + 1) * (got.size() + 1)) {
    for (const Typed& word : typed)
      names_.push_back(word.pattern ? namesOf(word.text, listing) : std::vector<std::string>{});
  }

  bool holds(std::size_t word = 0, std::size_t at = 0) {
    if (word == typed_.size()) return at == got_.size();
    char& seen = seen_[word * (got_.size() + 1) + at];
    if (seen != 0) return false;
    seen = 1;
    const auto typedHere = [&](std::size_t i) {
      return i < got_.size() && got_[i] == typed_[word].text;
    };
    if (!typed_[word].pattern) return typedHere(at) && holds(word + 1, at + 1);
    const std::vector<std::string>& names = names_[word];
    for (std::size_t taken = 0;; ++taken) {
      if (taken == names.size()) {
        if (taken > 0) return holds(word + 1, at + taken);
        return typedHere(at) && holds(word + 1, at + 1);
      }
      if (!exact_ && typedHere(at + taken) && holds(word + 1, at + taken + 1)) return true;
      if (at + taken == got_.size() || got_[at + taken] != names[taken]) return false;
    }
  }

 private:
  const std::vector<Typed>& typed_;
  const std::vector<std::string>& got_;
  bool exact_;
  std::vector<std::vector<std::string>> names_;
  std::vector<char> seen_;
};

// A line of `words` in a form that splits back into them: bare where allowed
// and asked for, else in double quotes with a quote inside as backslash-quote.
// Words that cannot be written (a quoted one ending in a backslash) and words
// that would take the line past `limit` are left out. Blanks are left out
// where asked for and the rule allows: after a quoted word; after a bare one
// that does not end in a backslash, before a quoted one that reads the same
// unquoted (its opening quote ends the bare word, its closing quote ends it).
std::string writeLine(std::vector<Entry>& words, std::size_t limit) {
  const auto plain = [](const std::string& w, std::string_view also) {
    return w.find_first_of(std::string(" \t*?", 4) + std::string(also)) == std::string::npos;
  };
  struct Written {
    Entry word;
    bool bare;
    std::string text;
  };
  std::vector<Written> kept;
  std::size_t size = 0;
  for (const Entry& word : words) {
    const std::string& w = word.name;
    const bool bare = (word.flags & 0x20) != 0 && !w.empty() && plain(w, "\"");
    if (!bare && !w.empty() && w.back() == '\\') continue;
    std::string text = bare ? w : "\"";
    if (!bare) {
      for (char c : w) text += c == '"' ? std::string("\\\"") : std::string(1, c);
      text += '"';
    }
    if (size + text.size() + 1 > limit) continue;
    size += text.size() + 1;
    kept.push_back({word, bare, text});
  }
  std::string line;
  words.clear();
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const Written& k = kept[i];
    line += k.text;
    words.push_back(k.word);
    const bool joinable =
        !k.bare || (k.text.back() != '\\' && i + 1 < kept.size() && !kept[i + 1].bare &&
                    !kept[i + 1].word.name.empty() && plain(kept[i + 1].word.name, ""));
    if ((k.word.flags & 0x40) == 0 || !joinable) line += (k.word.flags & 0x80) != 0 ? '\t' : ' ';
  }
  return line;
}

bool same(const std::vector<std::string>& got, const std::vector<Entry>& words) {
  if (got.size() != words.size()) return false;
  for (std::size_t i = 0; i < got.size(); ++i)
    if (got[i] != words[i].name) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t textChoice = data[0], argsChoice = data[1];
  const std::uint8_t noise = data[2];
  unsigned char area[128] = {};
  std::memcpy(area, data + 3, std::min<std::size_t>(size - 3, 128));
  std::vector<Entry> listing;
  if (size > 131) {
    const std::string rest(reinterpret_cast<const char*>(data) + 131, size - 131);
    for (std::size_t from = 0; from < rest.size();) {
      std::size_t end = rest.find('\n', from);
      if (end == std::string::npos) end = rest.size();
      if (end > from) {
        // A name is a C string.
        std::string name = rest.substr(from + 1, end - from - 1);
        listing.push_back({std::uint8_t(rest[from]), name.substr(0, name.find('\0'))});
      }
      from = end + 1;
    }
  }

  // The tail by its length byte, never past the area, up to the first CR; and
  // what lies after its text changes nothing.
  auto exact = std::make_unique<unsigned char[]>(128);
  std::memcpy(exact.get(), area, 128);
  const auto& area1 = *reinterpret_cast<const unsigned char(*)[128]>(exact.get());
  const std::string_view tail = zova::dosCommandTail(area1);
  const std::size_t limit = std::min<std::size_t>(area[0], 127);
  const void* cr = std::memchr(area + 1, '\r', limit);
  check(static_cast<const void*>(tail.data()) == exact.get() + 1);
  check(tail.size() ==
        (cr != nullptr ? static_cast<const unsigned char*>(cr) - (area + 1) : limit));
  unsigned char other[128];
  std::memcpy(other, area, 128);
  for (std::size_t i = 1 + tail.size(); i < 128; ++i) other[i] = std::uint8_t(noise + i * 131u);
  if (1 + tail.size() < 128 && tail.size() < limit) other[1 + tail.size()] = '\r';
  const std::string_view tail2 = zova::dosCommandTail(other);
  check(tail2 == tail);

  // Expansion, in the room the input picks and in ample room.
  const std::vector<Typed> typed = typedArguments(tail);
  std::size_t typedText = 0, fullText = 0, fullArgs = 1;
  for (const Typed& word : typed) {
    typedText += word.text.size() + 1;
    const std::vector<std::string> names =
        word.pattern ? namesOf(word.text, listing) : std::vector<std::string>{};
    for (const std::string& name : names) fullText += name.size() + 1;
    if (names.empty()) fullText += word.text.size() + 1;
    fullArgs += names.empty() ? 1 : names.size();
  }
  std::vector<std::string> patterns;
  for (const Typed& word : typed)
    if (word.pattern) patterns.push_back(searchedFor(word.text));
  const std::size_t textSize = textChoice == 0 ? fullText + zova::MaxTailText : textChoice - 1;
  const std::size_t maxArgs = argsChoice == 0 ? fullArgs + 1 : argsChoice - 1;
  bool fitted = false;
  FakeLister lister(&listing);
  const std::vector<std::string> got = form(tail, lister, textSize, maxArgs, fitted);
  check(fitted == (typedText <= textSize && typed.size() + 1 <= maxArgs));
  if (fitted) {
    check(ExpansionCheck(typed, listing, got, textChoice == 0 && argsChoice == 0).holds());
    check(lister.asked == patterns);
  }
  FakeLister lister2(&listing);
  bool fitted2 = false;
  check(form(tail2, lister2, textSize, maxArgs, fitted2) == got && fitted2 == fitted);

  // The typed arguments, written back in double quotes, split back into
  // themselves, and nothing is searched for.
  std::vector<Entry> again;
  for (const Typed& word : typed) again.push_back({0, word.text});
  const std::string line = writeLine(again, std::string::npos);
  FakeLister never(nullptr);
  check(same(form(line, never, line.size() + 1, again.size() + 1, fitted), again) && fitted);

  // Words of the listing written back, bare or quoted, through an area with
  // its 126 bytes at most and a CR: the same words.
  std::vector<Entry> words;
  for (const Entry& entry : listing) {
    std::string w;
    for (char c : entry.name)
      if (c != '\r') w += c;
    words.push_back({entry.flags, w});
  }
  const std::string written = writeLine(words, 126);
  unsigned char area3[128];
  std::memset(area3, noise, sizeof area3);
  area3[0] = std::uint8_t(written.size() + (noise & 1));
  std::memcpy(area3 + 1, written.data(), written.size());
  area3[1 + written.size()] = '\r';
  const std::string_view tail3 = zova::dosCommandTail(area3);
  check(tail3 == written);
  check(same(form(tail3, never, zova::MaxTailText, zova::MaxTailArgs + 1, fitted), words) &&
        fitted);
  return 0;
}
