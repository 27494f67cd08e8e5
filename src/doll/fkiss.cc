/*
 * Turns the ";@" lines of a configuration into a compact script: handlers, each owning a run of
 * actions, with texts and variables kept once and referred to by index. Two tables pair each name
 * with its code and argument pattern. For each item, ScriptReader::line() reads the arguments raw,
 * looks up the name, checks them against the pattern and only then appends a handler or an action.
 * start() must come before the first line, since state carries over from line to line. opName()
 * and eventName() lead back from codes to names.
 */
#include "doll/fkiss.h"

namespace zova::doll {
namespace {

// Argument forms: 'c' a cel or an object, 'n' a number or a variable, 'v'
// a variable, '*' any arguments at all.
struct Form {
  const char* name;
  std::uint8_t code;
  const char* args;
};

constexpr Form Events[] = {
    {"initialize", std::uint8_t(Event::Initialize), ""},
    {"begin", std::uint8_t(Event::Begin), ""},
    {"end", std::uint8_t(Event::End), ""},
    {"never", std::uint8_t(Event::Never), ""},
    {"press", std::uint8_t(Event::Press), "c"},
    {"release", std::uint8_t(Event::Release), "c"},
    {"catch", std::uint8_t(Event::Catch), "c"},
    {"drop", std::uint8_t(Event::Drop), "c"},
    {"fixcatch", std::uint8_t(Event::Fixcatch), "c"},
    {"fixdrop", std::uint8_t(Event::Fixdrop), "c"},
    {"unfix", std::uint8_t(Event::Unfix), "c"},
    {"set", std::uint8_t(Event::Set), "n"},
    {"col", std::uint8_t(Event::Col), "n"},
    {"alarm", std::uint8_t(Event::Alarm), "n"},
    {"label", std::uint8_t(Event::Label), "n"},
    {"collide", std::uint8_t(Event::Collide), "cc"},
    {"apart", std::uint8_t(Event::Apart), "cc"},
    {"in", std::uint8_t(Event::In), "cc"},
    {"out", std::uint8_t(Event::Out), "cc"},
    {"stillin", std::uint8_t(Event::Stillin), "cc"},
    {"stillout", std::uint8_t(Event::Stillout), "cc"},
};

// FKiSS events that are not run.
constexpr const char* OtherEvents[] = {"keypress", "keyrelease", "overflow", "version"};

// The four names under Op::Quiet become the same action, so they cannot be told apart once stored.
constexpr Form Actions[] = {
    {"map", std::uint8_t(Op::Map), "c"},
    {"unmap", std::uint8_t(Op::Unmap), "c"},
    {"altmap", std::uint8_t(Op::Altmap), "c"},
    {"changeset", std::uint8_t(Op::Changeset), "n"},
    {"changecol", std::uint8_t(Op::Changecol), "n"},
    {"move", std::uint8_t(Op::Move), "cnn"},
    {"moveto", std::uint8_t(Op::Moveto), "cnn"},
    {"movebyx", std::uint8_t(Op::Movebyx), "ccn"},
    {"movebyy", std::uint8_t(Op::Movebyy), "ccn"},
    {"moverandx", std::uint8_t(Op::Moverandx), "cnn"},
    {"moverandy", std::uint8_t(Op::Moverandy), "cnn"},
    {"transparent", std::uint8_t(Op::Transparent), "cn"},
    {"setfix", std::uint8_t(Op::Setfix), "cn"},
    {"timer", std::uint8_t(Op::Timer), "nn"},
    {"randomtimer", std::uint8_t(Op::Randomtimer), "nnn"},
    {"nop", std::uint8_t(Op::Nop), ""},
    {"notify", std::uint8_t(Op::Notify), "*"},
    {"sound", std::uint8_t(Op::Quiet), "*"},
    {"music", std::uint8_t(Op::Quiet), "*"},
    {"viewport", std::uint8_t(Op::Quiet), "*"},
    {"windowsize", std::uint8_t(Op::Quiet), "*"},
    {"let", std::uint8_t(Op::Let), "vn"},
    {"add", std::uint8_t(Op::Add), "vnn"},
    {"sub", std::uint8_t(Op::Sub), "vnn"},
    {"mul", std::uint8_t(Op::Mul), "vnn"},
    {"div", std::uint8_t(Op::Div), "vnn"},
    {"mod", std::uint8_t(Op::Mod), "vnn"},
    {"random", std::uint8_t(Op::Random), "vnn"},
    {"letfix", std::uint8_t(Op::Letfix), "vc"},
    {"letobjectx", std::uint8_t(Op::Letobjectx), "vc"},
    {"letobjecty", std::uint8_t(Op::Letobjecty), "vc"},
    {"letset", std::uint8_t(Op::Letset), "v"},
    {"letpal", std::uint8_t(Op::Letpal), "v"},
    {"ifequal", std::uint8_t(Op::Ifequal), "nn"},
    {"ifnotequal", std::uint8_t(Op::Ifnotequal), "nn"},
    {"ifgreaterthan", std::uint8_t(Op::Ifgreaterthan), "nn"},
    {"iflessthan", std::uint8_t(Op::Iflessthan), "nn"},
    {"else", std::uint8_t(Op::Else), ""},
    {"endif", std::uint8_t(Op::Endif), ""},
    {"ifmapped", std::uint8_t(Op::Ifmapped), "cnn"},
    {"ifnotmapped", std::uint8_t(Op::Ifnotmapped), "cnn"},
    {"iffixed", std::uint8_t(Op::Iffixed), "cnn"},
    {"ifnotfixed", std::uint8_t(Op::Ifnotfixed), "cnn"},
    {"goto", std::uint8_t(Op::Goto), "n"},
    {"gosub", std::uint8_t(Op::Gosub), "n"},
    {"exitevent", std::uint8_t(Op::Exitevent), ""},
};

template <std::size_t N>
const Form* find(const Form (&forms)[N], const char* name) {
  for (const Form& f : forms) {
    if (sameText(f.name, name)) return &f;
  }
  return nullptr;
}

// One argument as written, before its text or variable is kept.
struct Raw {
  Argument::Kind kind = Argument::Number;
  std::int32_t n = 0;
  // Points into the line being read, so the bytes must be copied before line() returns; text() and
  // variable() do that.
  const char* from = nullptr;  // Text, Variable: its bytes
  const char* to = nullptr;
};

// The first character decides the kind: a quote, "#", a letter, or else a number. False leaves the
// cursor wherever reading stopped, so the caller has to give up the item.
bool argument(Cursor& at, Raw& a) {
  at.skipBlanks();
  if (at.take('"')) {
    a.kind = Argument::Text;
    a.from = at.p;
    while (!at.atEnd() && at.peek() != '"') {
      // Keeps a text to MaxNameSize - 1 bytes, leaving room for the closing zero that text()
      // counts on, as it copies without a bound of its own. Were the size 16, the 15th byte would
      // pass and the 16th fail.
      if (at.peek() == '\0' || at.p - a.from + 1 >= static_cast<std::ptrdiff_t>(MaxNameSize)) {
        return false;
      }
      ++at.p;
    }
    a.to = at.p;
    return at.take('"');
  }
  if (at.take('#')) {
    a.kind = Argument::Object;
    return at.number(a.n, false) && a.n < MaxObjects;
  }
  if (isAlpha(at.peek())) {
    a.kind = Argument::Variable;
    a.from = at.p;
    while (!at.atEnd() && isNameChar(at.peek())) ++at.p;
    a.to = at.p;
    return true;
  }
  a.kind = Argument::Number;
  return at.number(a.n, true);
}

// Walks pattern and arguments together. For "cnn", two arguments fail at the third letter and four
// fail at the final comparison. In an event "n" takes a number alone, so alarm(x) is refused while
// timer(x,5) is accepted.
bool fits(const char* form, const Raw* args, int count, bool event) {
  if (form[0] == '*') return true;
  int i = 0;
  for (; form[i] != '\0'; ++i) {
    if (i == count) return false;
    const Argument::Kind k = args[i].kind;
    switch (form[i]) {
      case 'c':
        if (k != Argument::Text && k != Argument::Object) return false;
        break;
      case 'v':
        if (k != Argument::Variable) return false;
        break;
      default:
        if (k != Argument::Number && (event || k != Argument::Variable)) return false;
        break;
    }
  }
  return i == count;
}

constexpr int MaxRaw = 8;  // arguments read of one item; more make it unreadable

}  // namespace

// The tables keep their old contents, which counts of 0 put out of use. skipping_ starts true
// because no handler exists yet that could take actions.
void ScriptReader::start() {
  s_.seen = false;
  s_.handlerCount = s_.actionCount = s_.textCount = s_.variableCount = 0;
  s_.full = false;
  skipping_ = true;
}

// Gives equal texts one index. False means that the text is new and the table full; a known text
// is still found then.
bool ScriptReader::text(const char* from, const char* to, Argument& a) {
  char name[MaxNameSize] = {};
  for (std::size_t i = 0; from + i != to; ++i) name[i] = from[i];
  for (int t = 0; t < s_.textCount; ++t) {
    if (sameText(s_.texts[t], name)) {
      a.n = t;
      return true;
    }
  }
  if (s_.textCount == MaxTexts) return false;
  for (std::size_t i = 0; i < MaxNameSize; ++i) s_.texts[s_.textCount][i] = name[i];
  a.n = s_.textCount++;
  return true;
}

// name must be a whole buffer of WordSize bytes, since all of it is copied and not just up to the
// zero.
bool ScriptReader::variable(const char* name, Argument& a) {
  for (int v = 0; v < s_.variableCount; ++v) {
    if (sameText(s_.variables[v], name)) {
      a.n = v;
      return true;
    }
  }
  if (s_.variableCount == MaxVariables) return false;
  for (std::size_t i = 0; i < WordSize; ++i) s_.variables[s_.variableCount][i] = name[i];
  a.n = s_.variableCount++;
  return true;
}

// The caller must pass a line that begins with ";@", as two bytes are skipped without a look.
// Items follow one another until the line's end or a ";" comment, and skipping_ says whether
// actions have a handler to join.
void ScriptReader::line(Cursor at, std::uint32_t number) {
  line_ = number;
  at.p += 2;  // ";@"
  bool reported = false;  // the table's end, once a line
  for (bool first = true;; first = false) {
    at.skipBlanks();
    if (at.atEnd() || at.peek() == ';') return;
    char name[WordSize];
    Raw raw[MaxRaw];
    int count = 0;
    bool ok = at.word(name);
    at.skipBlanks();
    if (ok && at.take('(')) {
      at.skipBlanks();
      if (!at.take(')')) {
        for (;;) {
          ok = count < MaxRaw && argument(at, raw[count]);
          ++count;
          at.skipBlanks();
          if (!ok || at.take(')')) break;
          ok = at.take(',');
          if (!ok) break;
        }
      }
    }
    if (!s_.seen) {
      // Before ";@EventHandler" a ";@" line means nothing.
      if (!first || !ok || !sameText(name, "eventhandler")) return;
      s_.seen = true;
      continue;
    }
    if (!ok) {
      // After an unreadable item the cursor's place means nothing, so the rest of the line is
      // dropped. The current handler stays open for later lines.
      reports_.add(Problem::BadFkissLine, line_);
      return;
    }
    // Texts and variables kept by their index.
    Argument args[MaxArguments];
    bool kept = true;
    for (int i = 0; i < count && i < MaxArguments; ++i) {
      args[i].kind = raw[i].kind;
      args[i].n = raw[i].n;
      if (raw[i].kind == Argument::Text) kept = kept && text(raw[i].from, raw[i].to, args[i]);
      if (raw[i].kind == Argument::Variable) {
        char word[WordSize] = {};
        Cursor v{raw[i].from, raw[i].to};
        v.word(word);
        kept = kept && variable(word, args[i]);
      }
    }
    const Form* event = find(Events, name);
    const Form* action = event == nullptr ? find(Actions, name) : nullptr;
    bool other = false;
    for (const char* e : OtherEvents) other = other || sameText(e, name);
    if (other || sameText(name, "eventhandler")) {
      if (!other) continue;
      reports_.add(Problem::FkissNotRun, 0, name, 0);
      // Closes the handler before it; otherwise this event's actions would be added to that one.
      skipping_ = true;
      continue;
    }
    if (event == nullptr && skipping_) continue;
    if (event == nullptr && action == nullptr) {
      reports_.add(Problem::FkissNotRun, 0, name, 1);
      continue;
    }
    const Form* form = event != nullptr ? event : action;
    if (!fits(form->args, raw, count, event != nullptr)) {
      reports_.add(Problem::BadFkissAction, line_, name, event != nullptr ? 0 : 1);
      // A bad event takes its actions with it, while a bad action is left out alone.
      if (event != nullptr) skipping_ = true;
      continue;
    }
    const bool room = kept && (event != nullptr ? s_.handlerCount < MaxHandlers
                                                : s_.actionCount < MaxScriptActions);
    if (!room) {
      // full stays set until start(), so the table's end is reported once per script, however many
      // items are lost.
      if (!s_.full && !reported) reports_.add(Problem::TooManyActions, line_);
      s_.full = true;
      reported = true;
      if (event != nullptr) skipping_ = true;
      continue;
    }
    if (action != nullptr && (sameText(name, "sound") || sameText(name, "music"))) {
      reports_.add(Problem::FkissNotRun, 0, name, 1);  // not played; the handler goes on
    }
    const int n = count < MaxArguments ? count : MaxArguments;
    if (event != nullptr) {
      Handler& h = s_.handlers[s_.handlerCount++];
      h = Handler{};
      h.event = static_cast<Event>(event->code);
      h.count = static_cast<std::uint8_t>(n);
      h.line = line_;
      for (int i = 0; i < n && i < 2; ++i) h.args[i] = args[i];
      // The handler's run begins at the next free action. With 4 actions stored, first is 4, and
      // two more actions fill places 4 and 5. The run stays unbroken because actions are only ever
      // appended to the latest handler.
      h.first = static_cast<std::uint32_t>(s_.actionCount);
      skipping_ = false;
    } else {
      Action& a = s_.actions[s_.actionCount++];
      a.op = static_cast<Op>(action->code);
      a.count = static_cast<std::uint8_t>(n);
      a.line = line_;
      // Arguments past count keep whatever the slot held, so readers must go by count.
      for (int i = 0; i < n; ++i) a.args[i] = args[i];
      // A handler is sure to exist, because skipping_ turns false only once one is stored.
      ++s_.handlers[s_.handlerCount - 1].actions;
    }
  }
}

// The first row with the code wins, so Op::Quiet comes out as "sound" whichever name was written.
// An unlisted code gives an empty string.
const char* opName(Op op) {
  for (const Form& f : Actions) {
    if (f.code == std::uint8_t(op)) return f.name;
  }
  return "";
}

const char* eventName(Event event) {
  for (const Form& f : Events) {
    if (f.code == std::uint8_t(event)) return f.name;
  }
  return "";
}

}  // namespace zova::doll
