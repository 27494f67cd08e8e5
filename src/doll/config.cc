#include "doll/config.h"

namespace zova::doll {
namespace {

constexpr int EndOfFile = 0x1A;  // ^Z: DOS editors end a text with it

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return *a == *b;
}

// FKiSS 1 to 4's events; any other name is an action.
constexpr const char* Events[] = {"alarm",   "apart",      "begin",    "catch",      "col",
                                  "collide", "drop",       "end",      "fixcatch",   "fixdrop",
                                  "in",      "initialize", "keypress", "keyrelease", "label",
                                  "never",   "out",        "overflow", "press",      "release",
                                  "set",     "stillin",    "stillout", "unfix",      "version"};

bool isEvent(const char* name) {
  for (const char* e : Events) {
    if (same(name, e)) return true;
  }
  return false;
}

// Conditionals and jumps: what follows them in an event may not run.
bool isControl(const char* name) {
  return (name[0] == 'i' && name[1] == 'f') || (name[0] == 'e' && name[1] == 'l') ||
         same(name, "endif") || same(name, "goto") || same(name, "gosub") ||
         same(name, "exitevent");
}

std::int16_t clamp16(std::int32_t v) {
  return static_cast<std::int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// One argument of an FKiSS event or action.
struct Argument {
  enum Kind : std::uint8_t { Text, Object, Number, Word };
  Kind kind = Number;
  std::int32_t n = 0;
  char text[MaxNameSize] = {};
};

// The name of an event or action, folded to lower case; longer than any
// FKiSS name: cut, and so matched by none.
constexpr std::size_t WordSize = 24;

// The unread part of one line.
struct Cursor {
  const char* p;
  const char* end;

  bool atEnd() const { return p == end; }
  char peek() const { return p != end ? *p : '\0'; }
  bool take(char c) {
    if (p == end || *p != c) return false;
    ++p;
    return true;
  }
  void skipBlanks() {
    while (p != end && isBlank(*p)) ++p;
  }
  // A decimal number, with a sign where `sign`; false without a digit or
  // beyond +-999999 (never a size or position of a doll).
  bool number(std::int32_t& value, bool sign) {
    const bool negative = sign && take('-');
    if (!negative && sign) take('+');
    if (p == end || !isDigit(*p)) return false;
    std::int32_t n = 0;
    while (p != end && isDigit(*p)) {
      if (n > 99999) return false;
      n = n * 10 + (*p++ - '0');
    }
    value = negative ? -n : n;
    return true;
  }
  // A file name: the bytes up to a blank, ";" or the end. False when there
  // is none or it does not fit.
  // An FKiSS name: a letter, then letters and digits.
  bool word(char (&out)[WordSize]) {
    if (p == end || !isLetter(*p)) return false;
    std::size_t n = 0;
    while (p != end && (isLetter(*p) || isDigit(*p))) {
      if (n + 1 < WordSize) out[n++] = fold(*p);
      ++p;
    }
    out[n] = '\0';
    return true;
  }
  // An FKiSS argument: "text", #N, a number or a variable's name.
  bool argument(Argument& a) {
    skipBlanks();
    if (take('"')) {
      std::size_t n = 0;
      while (p != end && *p != '"') {
        if (n + 1 == MaxNameSize || *p == '\0') return false;
        a.text[n++] = *p++;
      }
      a.text[n] = '\0';
      a.kind = Argument::Text;
      return take('"');
    }
    if (take('#')) {
      a.kind = Argument::Object;
      return number(a.n, false);
    }
    if (isLetter(peek())) {
      a.kind = Argument::Word;
      while (p != end && (isLetter(*p) || isDigit(*p))) ++p;
      return true;
    }
    a.kind = Argument::Number;
    return number(a.n, true);
  }
  bool name(char (&out)[MaxNameSize]) {
    std::size_t n = 0;
    while (p != end && !isBlank(*p) && *p != ';') {
      if (n + 1 == MaxNameSize || *p == '\0') return false;
      out[n++] = *p++;
    }
    out[n] = '\0';
    return n != 0;
  }
};

class ConfigReader {
 public:
  ConfigReader(Config& config, Reports& reports, LineBuffer& scratch)
      : c_(config), reports_(reports), scratch_(scratch) {}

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
        if (at.p + 1 != at.end && at.p[1] == '@') fkiss(at);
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
    if (!at.name(entry.name)) {
      reports_.add(Problem::BadPaletteLine, line_);
      return;
    }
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

  // One ";@" line: events and actions, one after another.
  void fkiss(Cursor at) {
    at.p += 2;
    for (bool first = true;; first = false) {
      at.skipBlanks();
      if (at.atEnd() || at.peek() == ';') return;
      char name[WordSize];
      Argument args[3];
      int count = 0;
      bool ok = at.word(name);
      at.skipBlanks();
      if (ok && at.take('(')) {
        at.skipBlanks();
        if (!at.take(')')) {
          for (;;) {
            Argument ignored;
            ok = at.argument(count < 3 ? args[count] : ignored);
            ++count;
            at.skipBlanks();
            if (!ok || at.take(')')) break;
            ok = at.take(',');
            if (!ok) break;
          }
        }
      }
      if (!fkiss_) {
        // Before ";@EventHandler" a ";@" line means nothing.
        if (!first || !ok || !same(name, "eventhandler")) return;
        fkiss_ = true;
        continue;
      }
      if (!ok) {
        reports_.add(Problem::BadFkissLine, line_);
        return;
      }
      if (isEvent(name)) {
        event_ = same(name, "initialize") ? Initialize : same(name, "begin") ? Begin : Other;
        stopped_ = false;
        if (event_ == Other) reports_.add(Problem::FkissNotRun, 0, name, 0);
      } else if (event_ == Initialize || event_ == Begin) {
        action(name, args, count);
      }
    }
  }

  // An action of initialize() or begin().
  void action(const char* name, const Argument* args, int count) {
    if (stopped_) return;
    OpeningAction a;
    a.begin = event_ == Begin;
    a.line = line_;
    if (same(name, "map")) {
      a.kind = OpeningAction::Map;
    } else if (same(name, "unmap")) {
      a.kind = OpeningAction::Unmap;
    } else if (same(name, "altmap")) {
      a.kind = OpeningAction::Altmap;
    } else if (same(name, "transparent")) {
      a.kind = OpeningAction::Transparent;
    } else if (same(name, "move")) {
      a.kind = OpeningAction::Move;
    } else if (isControl(name)) {
      stopped_ = true;
      reports_.add(Problem::FkissStopped, line_, name, a.begin);
      return;
    } else {
      reports_.add(Problem::FkissNotRun, 0, name, 1);
      return;
    }
    const int wanted = a.kind == OpeningAction::Move          ? 3
                       : a.kind == OpeningAction::Transparent ? 2
                                                              : 1;
    bool ok =
        count == wanted && (args[0].kind == Argument::Text || args[0].kind == Argument::Object);
    for (int i = 1; ok && i < wanted; ++i) ok = args[i].kind == Argument::Number;
    if (ok && args[0].kind == Argument::Object) {
      ok = args[0].n < MaxObjects;
      a.byObject = true;
      a.object = static_cast<std::uint16_t>(ok ? args[0].n : 0);
    }
    if (!ok) {
      reports_.add(Problem::BadFkissAction, line_, name);
      return;
    }
    for (std::size_t i = 0; i < MaxNameSize; ++i) a.name[i] = args[0].text[i];
    if (wanted > 1) a.x = args[1].n;
    if (wanted > 2) a.y = args[2].n;
    if (scratch_.actionCount == MaxOpeningActions) {
      if (!overflowed_) reports_.add(Problem::TooManyActions, line_);
      overflowed_ = true;
      return;
    }
    scratch_.actions[scratch_.actionCount++] = a;
  }

  enum Event { NoEvent, Initialize, Begin, Other };

  Config& c_;
  Reports& reports_;
  LineBuffer& scratch_;
  bool fkiss_ = false;       // ";@EventHandler" read
  Event event_ = NoEvent;    // the event whose actions are being read
  bool stopped_ = false;     // it met a conditional or jump
  bool overflowed_ = false;  // more actions than the table holds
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

// The opening actions, initialize()'s and then begin()'s.
void runOpening(Config& c, const LineBuffer& scratch, Reports& reports) {
  for (const bool begin : {false, true}) {
    for (int i = 0; i < scratch.actionCount; ++i) {
      const OpeningAction& a = scratch.actions[i];
      if (a.begin != begin) continue;
      bool found = false;
      for (int k = 0; k < c.celCount; ++k) {
        CelEntry& cel = c.cels[k];
        if (a.byObject ? cel.object != a.object : !sameName(cel.name, a.name)) continue;
        found = true;
        switch (a.kind) {
          case OpeningAction::Map: cel.unmapped = false; break;
          case OpeningAction::Unmap: cel.unmapped = true; break;
          case OpeningAction::Altmap: cel.unmapped = !cel.unmapped; break;
          case OpeningAction::Transparent: {
            const std::int32_t t = cel.transparency + a.x;
            cel.transparency = static_cast<std::uint8_t>(t < 0 ? 0 : t > 255 ? 255 : t);
            break;
          }
          case OpeningAction::Move: {
            Position& at = c.sets[0].positions[cel.object];
            if (at.given) at = {clamp16(at.x + a.x), clamp16(at.y + a.y), true};
            k = c.celCount;  // the object once, however many cels it has
            break;
          }
        }
      }
      if (!found) reports.add(Problem::FkissNoCel, a.line, a.name, a.byObject ? a.object : -1);
    }
  }
}

}  // namespace

void readConfig(InStream& in, Config& config, LineBuffer& scratch, Reports& reports) {
  resetConfig(config);
  scratch.actionCount = 0;
  ConfigReader reader(config, reports, scratch);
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
  runOpening(config, scratch, reports);
}

void readConfig(const unsigned char* data, std::size_t size, Config& config, LineBuffer& scratch,
                Reports& reports) {
  InStream in(data, size);
  readConfig(in, config, scratch, reports);
}

bool sameName(const char* a, const char* b) {
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (fold(*a) != fold(*b)) return false;
  }
  return *a == *b;
}

}  // namespace zova::doll
