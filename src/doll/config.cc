#include "doll/config.h"

#include "doll/cursor.h"
#include "doll/fkiss.h"

namespace zova::doll {
namespace {

constexpr int EndOfFile = 0x1A;  // ^Z: DOS editors end a text with it

class ConfigReader {
 public:
  ConfigReader(Config& config, Reports& reports)
      : c_(config), reports_(reports), script_(config.script, reports) {
    script_.start();
  }

  // `start`: the line's first byte's place in the configuration.
  void line(Cursor at, std::uint32_t number, std::uint32_t start) {
    line_ = number;
    lineStart_ = start;
    lineText_ = at.p;
    const bool continues = continuing_;
    continuing_ = false;
    switch (at.peek()) {
      case '(': playfield(at); break;
      case '[': border(at); break;
      case '%': palette(at); break;
      case '#': cel(at); break;
      case '$': setLine(at); break;
      case ' ':
        if (continues) {
          continuing_ = true;
          positions(at);
        } else {
          at.skipBlanks();
          if (!at.atEnd() && at.peek() != ';') reports_.add(Problem::StrayContinuation, line_);
        }
        break;
      case ';':
        if (at.p + 1 != at.end && at.p[1] == '@') script_.line(at, line_);
        break;
      default: break;  // a line of no meaning for drawing
    }
  }

 private:
  void playfield(Cursor at) {
    at.take('(');
    std::int32_t w = 0, h = 0;
    at.skipBlanks();
    bool ok = at.number(w, false);
    at.skipBlanks();
    ok = ok && at.take(',');
    at.skipBlanks();
    ok = ok && at.number(h, false);
    at.skipBlanks();
    ok = ok && at.take(')');
    if (!ok || w < 1 || h < 1 || w > MaxPlayfieldSide || h > MaxPlayfieldSide) {
      reports_.add(Problem::BadPlayfield, line_);
      return;
    }
    c_.playfieldGiven = true;
    c_.width = w;
    c_.height = h;
  }

  void border(Cursor at) {
    at.take('[');
    at.skipBlanks();
    std::int32_t n = 0;
    if (!at.number(n, false) || n > 255) {
      reports_.add(Problem::BadBorder, line_);
      return;
    }
    c_.border = n;
  }

  void palette(Cursor at) {
    at.take('%');
    at.skipBlanks();
    PaletteEntry entry;
    entry.line = line_;
    const char* name = at.p;
    if (!at.name(entry.name)) {
      reports_.add(Problem::BadPaletteLine, line_);
      return;
    }
    entry.nameAt = lineStart_ + static_cast<std::uint32_t>(name - lineText_);
    entry.nameSize = static_cast<std::uint8_t>(at.p - name);
    if (c_.paletteCount == MaxPaletteFiles) {
      reports_.add(Problem::TooManyPalettes, line_, entry.name);
      return;
    }
    c_.palettes[c_.paletteCount++] = entry;
  }

  void cel(Cursor at) {
    at.take('#');
    CelEntry entry{};
    entry.line = line_;
    std::int32_t object = 0, fix = 0;
    bool ok = at.number(object, false);
    bool emptyFix = false;  // real sets write "#59." and then the name: FIX 0
    if (ok && at.take('.')) {
      emptyFix = !isDigit(at.peek());
      if (!emptyFix) ok = at.number(fix, false);
    }
    if (!ok || !isBlank(at.peek())) {
      reports_.add(Problem::BadCelLine, line_);
      return;
    }
    at.skipBlanks();
    if (!at.name(entry.name)) {
      reports_.add(Problem::BadCelLine, line_);
      return;
    }
    bool listed = false;  // a ":" seen
    bool stray = false;   // text after the set list that begins no ";" comment
    std::uint16_t sets = 0;
    for (;;) {
      at.skipBlanks();
      if (at.atEnd() || at.peek() == ';') break;
      std::int32_t n = 0;
      if (!listed && at.take('*') && at.number(n, false) && n <= 0xFFFF) {
        entry.palette = static_cast<std::uint16_t>(n);
      } else if (!listed && at.take(':')) {
        listed = true;
      } else if (listed && isDigit(at.peek())) {
        sets = static_cast<std::uint16_t>(sets | 1u << (*at.p++ - '0'));
      } else if (listed) {
        // Real sets begin a comment with ":" here: the sets end at it.
        stray = true;
        while (!at.atEnd() && at.peek() != ';') ++at.p;
        break;
      } else {
        reports_.add(Problem::BadCelLine, line_);
        return;
      }
    }
    entry.sets = listed ? sets : 0x3FF;
    if (at.take(';')) entry.transparency = transparency(at);
    if (object >= MaxObjects) {
      reports_.add(Problem::ObjectTooLarge, line_, entry.name, object);
      return;
    }
    entry.object = static_cast<std::uint16_t>(object);
    entry.fix = fix;
    if (emptyFix) reports_.add(Problem::EmptyFix, line_, entry.name);
    if (stray) reports_.add(Problem::TextAfterSets, line_, entry.name);
    if (listed && sets == 0) reports_.add(Problem::NoSetAfterColon, line_, entry.name);
    if (c_.celCount == MaxCels) {
      reports_.add(Problem::TooManyCels, line_, entry.name);
      return;
    }
    c_.cels[c_.celCount++] = entry;
  }

  // "%tN" anywhere in a cel line's comment; 0 without one.
  static std::uint8_t transparency(Cursor at) {
    while (!at.atEnd()) {
      if (!at.take('%')) {
        ++at.p;
        continue;
      }
      std::int32_t n = 0;
      if (at.take('t') && at.number(n, false)) return static_cast<std::uint8_t>(n > 255 ? 255 : n);
    }
    return 0;
  }

  void setLine(Cursor at) {
    at.take('$');
    if (c_.setCount == MaxSets) {
      reports_.add(Problem::TooManySets, line_);
      return;
    }
    SetEntry& set = c_.sets[c_.setCount++];
    set.given = true;
    set.line = line_;
    nextObject_ = 0;
    broken_ = false;
    continuing_ = true;
    std::int32_t group = 0;
    const char* digits = at.p;
    if (!at.number(group, false) || group > 255) {
      reports_.add(Problem::BadSetLine, line_, nullptr, 0);
      broken_ = true;
      return;
    }
    set.group = static_cast<std::uint16_t>(group);
    set.groupAt = lineStart_ + static_cast<std::uint32_t>(digits - lineText_);
    set.groupDigits = static_cast<std::uint8_t>(at.p - digits);
    positions(at);
  }

  // Positions of the objects from nextObject_ on, into the last set read.
  void positions(Cursor at) {
    if (broken_) return;
    SetEntry& set = c_.sets[c_.setCount - 1];
    for (;;) {
      at.skipBlanks();
      if (at.atEnd() || at.peek() == ';') return;
      const int object = nextObject_++;
      if (at.take('*')) continue;
      std::int32_t x = 0, y = 0;
      bool ok = at.number(x, true);
      at.skipBlanks();
      ok = ok && at.take(',');
      at.skipBlanks();
      ok = ok && at.number(y, true);
      if (!ok || x < -32768 || x > 32767 || y < -32768 || y > 32767 ||
          !(at.atEnd() || isBlank(at.peek()) || at.peek() == ';')) {
        reports_.add(Problem::BadSetLine, line_, nullptr, object + 1);
        broken_ = true;
        return;
      }
      if (object < MaxObjects) {
        set.positions[object] = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), true};
      }
    }
  }

  Config& c_;
  Reports& reports_;
  ScriptReader script_;
  std::uint32_t line_ = 0;
  std::uint32_t lineStart_ = 0;
  const char* lineText_ = nullptr;
  bool continuing_ = false;  // the line before was a set line or its continuation
  bool broken_ = false;      // the set line being continued had a fault
  int nextObject_ = 0;
};

// In place: a Config is too large for a small stack.
void resetConfig(Config& c) {
  c.playfieldGiven = false;
  c.width = DefaultWidth;
  c.height = DefaultHeight;
  c.border = 0;
  c.paletteCount = 0;
  c.celCount = 0;
  c.setCount = 0;
  for (SetEntry& set : c.sets) {
    set.given = false;
    set.line = 0;
    set.group = 0;
    set.groupAt = 0;
    set.groupDigits = 0;
    for (Position& p : set.positions) p = Position{};
  }
}

}  // namespace

void readConfig(InStream& in, Config& config, LineBuffer& scratch, Reports& reports) {
  resetConfig(config);
  ConfigReader reader(config, reports);
  std::uint32_t number = 0;
  std::uint32_t offset = 0;  // of the byte in c, wrapping past 4 GiB
  auto next = [&in, &offset] {
    ++offset;
    return in.get();
  };
  int c = in.get();
  while (c != -1 && c != EndOfFile) {
    ++number;
    const std::uint32_t start = offset;
    std::size_t size = 0;
    bool longLine = false;
    while (c != -1 && c != EndOfFile && c != '\n' && c != '\r') {
      if (size + 1 < MaxLineSize) {
        scratch.text[size++] = static_cast<char>(c);
      } else {
        longLine = true;
      }
      c = next();
    }
    if (c == '\r') {
      c = next();
      if (c == '\n') c = next();
    } else if (c == '\n') {
      c = next();
    }
    if (longLine) reports.add(Problem::LineTooLong, number, nullptr, MaxLineSize - 1);
    reader.line(Cursor{scratch.text, scratch.text + size}, number, start);
  }
  if (!config.playfieldGiven) reports.add(Problem::NoPlayfield, 0);
}

void readConfig(const unsigned char* data, std::size_t size, Config& config, LineBuffer& scratch,
                Reports& reports) {
  InStream in(data, size);
  readConfig(in, config, scratch, reports);
}

bool sameName(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (fold(*a) != fold(*b)) return false;
  }
  return *a == *b;
}

}  // namespace zova::doll
