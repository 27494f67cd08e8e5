#include "doll/report.h"

#include "doll/fkiss.h"

namespace zova::doll {
namespace {

// A report's line: a Name goes through printName, the rest as it is.
struct Name {
  const char* text;
};

struct Line {
  Console& console;
  Line& operator<<(Name n) {
    printName(console, n.text);
    return *this;
  }
  template <typename T>
  Line& operator<<(const T& value) {
    console << value;
    return *this;
  }
};

}  // namespace

void printName(Console& console, const char* name) {
  static constexpr char Hex[] = "0123456789abcdef";
  const char* run = name;
  for (const char* p = name;; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c != 0 && c >= 0x20 && c != 0x7F) continue;
    console << std::string_view(run, static_cast<std::size_t>(p - run));
    if (c == 0) return;
    const char escaped[4] = {'\\', 'x', Hex[c >> 4], Hex[c & 15]};
    console << std::string_view(escaped, sizeof escaped);
    run = p + 1;
  }
}

void Reports::add(Problem problem, std::uint32_t line, const char* name, std::int32_t a,
                  std::int32_t b, std::int32_t c, std::int32_t d) {
  Report r{problem, line, a, b, c, d, {}};
  if (name != nullptr) {
    for (std::size_t i = 0; i + 1 < MaxNameSize && name[i] != '\0'; ++i) r.name[i] = name[i];
  }
  // Each fault once, however many drawings meet it.
  for (int i = 0; i < count_; ++i) {
    const Report& o = list_[i];
    if (o.problem == r.problem && o.line == r.line && o.a == r.a && o.b == r.b && o.c == r.c &&
        o.d == r.d && sameText(o.name, r.name)) {
      return;
    }
  }
  if (count_ == Capacity) {
    ++dropped_;
    return;
  }
  list_[count_++] = r;
}

void printReport(Console& console, const char* cnf, const Report& r) {
  printName(console, cnf);
  if (r.line != 0) console << ":" << r.line;
  console << ": ";
  Line line{console};
  const Name name{r.name};
  switch (r.problem) {
    case Problem::CnfOpen: line << "cannot be opened or read"; break;
    case Problem::LineTooLong:
      line << "line longer than " << r.a << " bytes: the rest is ignored";
      break;
    case Problem::BadPlayfield: line << "the playfield size (W,H) cannot be read"; break;
    case Problem::BadBorder: line << "the border colour [N cannot be read"; break;
    case Problem::BadPaletteLine:
      line << "the palette line names no file that can be read";
      break;
    case Problem::BadCelLine: line << "the cel line cannot be read"; break;
    case Problem::BadSetLine:
      if (r.a == 0) {
        line << "the palette group of the set line cannot be read: group 0 used";
      } else {
        line << "position " << r.a << " of the set line cannot be read: the rest is ignored";
      }
      break;
    case Problem::StrayContinuation:
      line << "a line beginning with a blank follows no set line: ignored";
      break;
    case Problem::TooManyPalettes:
      line << "more than " << MaxPaletteFiles << " palette files: " << name << " is ignored";
      break;
    case Problem::TooManyCels:
      line << "more than " << MaxCels << " cels: " << name << " is ignored";
      break;
    case Problem::TooManySets: line << "more than 10 set lines: ignored"; break;
    case Problem::ObjectTooLarge:
      line << "object number " << r.a << " is " << MaxObjects << " or more: the cel is ignored";
      break;
    case Problem::NoSetAfterColon:
      line << name << ": a colon with no set after it: the cel is in no set";
      break;
    case Problem::EmptyFix:
      line << name << ": no FIX after the object number's \".\": read as FIX 0";
      break;
    case Problem::TextAfterSets:
      line << name << ": text after the set list begins no \";\" comment: ignored";
      break;
    case Problem::NoPlayfield:
      line << "no playfield size (W,H): " << DefaultWidth << " x " << DefaultHeight << " used";
      break;
    case Problem::FileOpen: line << name << " cannot be opened"; break;
    case Problem::CelShort: line << name << " ends before its pixels do: not drawn"; break;
    case Problem::NotACel: line << name << " is not a cel: not drawn"; break;
    case Problem::PaletteRejected:
      line << name
              << (r.a == 3 ? " ends before its colours do" : " is not a palette file zova reads");
      break;
    case Problem::PaletteBeyond:
      line << name << " uses palette file " << r.a << " of " << r.b
              << ": drawn with palette file 0";
      break;
    case Problem::FewerGroups:
      line << name << " has " << r.a << (r.a == 1 ? " group" : " groups")
              << (r.c == 0 ? ", the set uses group " : ", group ") << r.b
              << (r.c == 0 ? "" : " was asked for") << ": its group 0 is drawn";
      break;
    case Problem::NoPosition:
      line << "object " << r.a << " has no position in set " << r.b << ": drawn at 0,0";
      break;
    case Problem::CelOutside: line << name << " lies outside the playfield"; break;
    case Problem::CelPartlyOutside: line << name << " lies partly outside the playfield"; break;
    case Problem::ColorBeyond:
      line << name << " uses colour " << r.a << " beyond the " << r.b
              << " colours of its palette: drawn black";
      break;
    case Problem::NoSetLine:
      line << "set " << r.a << " has no set line" << (r.b == 0 ? ": group 0 used" : "");
      break;
    case Problem::PlayfieldTooLarge:
      line << "the playfield " << r.a << " x " << r.b << " is too large to draw";
      break;
    case Problem::NoPaletteFile: line << "no palette file: drawn in black"; break;
    case Problem::UnusedReplacement:
      line << name << " is not a palette file of the configuration: not replaced";
      break;
    case Problem::OutsideDoll:
      line << name << " lies outside the doll's folder: not read";
      break;
    case Problem::NotRegularFile: line << name << " is not a regular file: not read"; break;
    case Problem::NoGroups:
      line << name << " has no palette group: its colours are drawn black";
      break;
    case Problem::TooMuchWork:
      line << name << ": the doll's cels come to more than " << r.a
           << " MiB of pixels to draw: it and the cel lines after it are not drawn";
      break;
    case Problem::EmptySet:
      line << "set " << r.a << " shows no cel: a viewer does not offer it";
      break;
    case Problem::BadFkissLine:
      line << "the FKiSS line cannot be read: the rest of it is ignored";
      break;
    case Problem::FkissNotRun:
      line << "the FKiSS " << (r.a == 0 ? "event " : "action ") << name << "() is not run";
      break;
    case Problem::BadFkissAction:
      line << "the FKiSS " << (r.a == 0 ? "event " : "action ") << name
           << "() has arguments it does not take: not run";
      break;
    case Problem::TooManyActions:
      line << "more than " << MaxHandlers << " FKiSS events or " << MaxScriptActions
           << " actions: the rest are not run";
      break;
    case Problem::FkissTooLong:
      line << "more than " << r.a << " FKiSS actions run for one event: the rest are not run";
      break;
    case Problem::FkissTooDeep:
      line << "FKiSS events and jumps nested more than " << r.a << " deep: " << name
           << "() is not run";
      break;
    case Problem::BadTimer:
      line << "FKiSS timer " << r.a << " is not one of 0 to " << r.b - 1 << ": not run";
      break;
    case Problem::TimersBusy:
      line << "more than " << r.a << " FKiSS alarms in one step of time: the rest wait";
      break;
    case Problem::Notify: line << "notify: " << name; break;
    case Problem::FkissNoCel:
      if (r.a < 0) {
        line << "the FKiSS action names " << name << ", which no cel line has";
      } else {
        line << "the FKiSS action names object #" << r.a << ", which no cel line has";
      }
      break;
    case Problem::ObjectMoved:
      line << "object " << r.a << " of set " << r.b
              << " lies past an edge of the playfield: moved to " << r.c << "," << r.d;
      break;
  }
  console.endLine();
}

void printReports(Console& console, const char* cnf, const Reports& reports) {
  for (int i = 0; i < reports.count(); ++i) printReport(console, cnf, reports[i]);
  if (reports.dropped() != 0) {
    printName(console, cnf);
    console << ": " << reports.dropped() << " more reports";
    console.endLine();
  }
}

}  // namespace zova::doll
