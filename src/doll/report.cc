#include "doll/report.h"

namespace zova::doll {
namespace {

bool sameText(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return *a == *b;
}

}  // namespace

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
  console << cnf;
  if (r.line != 0) console << ":" << r.line;
  console << ": ";
  const char* name = r.name;
  switch (r.problem) {
    case Problem::CnfOpen: console << "cannot be opened or read"; break;
    case Problem::LineTooLong:
      console << "line longer than " << r.a << " bytes: the rest is ignored";
      break;
    case Problem::BadPlayfield: console << "the playfield size (W,H) cannot be read"; break;
    case Problem::BadBorder: console << "the border colour [N cannot be read"; break;
    case Problem::BadPaletteLine:
      console << "the palette line names no file that can be read";
      break;
    case Problem::BadCelLine: console << "the cel line cannot be read"; break;
    case Problem::BadSetLine:
      if (r.a == 0) {
        console << "the palette group of the set line cannot be read: group 0 used";
      } else {
        console << "position " << r.a << " of the set line cannot be read: the rest is ignored";
      }
      break;
    case Problem::StrayContinuation:
      console << "a line beginning with a blank follows no set line: ignored";
      break;
    case Problem::TooManyPalettes:
      console << "more than " << MaxPaletteFiles << " palette files: " << name << " is ignored";
      break;
    case Problem::TooManyCels:
      console << "more than " << MaxCels << " cels: " << name << " is ignored";
      break;
    case Problem::TooManySets: console << "more than 10 set lines: ignored"; break;
    case Problem::ObjectTooLarge:
      console << "object number " << r.a << " is " << MaxObjects << " or more: the cel is ignored";
      break;
    case Problem::NoSetAfterColon:
      console << name << ": a colon with no set after it: the cel is in no set";
      break;
    case Problem::EmptyFix:
      console << name << ": no FIX after the object number's \".\": read as FIX 0";
      break;
    case Problem::TextAfterSets:
      console << name << ": text after the set list begins no \";\" comment: ignored";
      break;
    case Problem::NoPlayfield:
      console << "no playfield size (W,H): " << DefaultWidth << " x " << DefaultHeight << " used";
      break;
    case Problem::FileOpen: console << name << " cannot be opened"; break;
    case Problem::CelShort: console << name << " ends before its pixels do: not drawn"; break;
    case Problem::NotACel: console << name << " is not a cel: not drawn"; break;
    case Problem::PaletteRejected:
      console << name
              << (r.a == 3 ? " ends before its colours do" : " is not a palette file zova reads");
      break;
    case Problem::PaletteBeyond:
      console << name << " uses palette file " << r.a << " of " << r.b
              << ": drawn with palette file 0";
      break;
    case Problem::FewerGroups:
      console << name << " has " << r.a << (r.a == 1 ? " group" : " groups")
              << (r.c == 0 ? ", the set uses group " : ", group ") << r.b
              << (r.c == 0 ? "" : " was asked for") << ": its group 0 is drawn";
      break;
    case Problem::NoPosition:
      console << "object " << r.a << " has no position in set " << r.b << ": drawn at 0,0";
      break;
    case Problem::CelOutside: console << name << " lies outside the playfield"; break;
    case Problem::CelPartlyOutside: console << name << " lies partly outside the playfield"; break;
    case Problem::ColorBeyond:
      console << name << " uses colour " << r.a << " beyond the " << r.b
              << " colours of its palette: drawn black";
      break;
    case Problem::NoSetLine:
      console << "set " << r.a << " has no set line" << (r.b == 0 ? ": group 0 used" : "");
      break;
    case Problem::PlayfieldTooLarge:
      console << "the playfield " << r.a << " x " << r.b << " is too large to draw";
      break;
    case Problem::NoPaletteFile: console << "no palette file: drawn in black"; break;
    case Problem::UnusedReplacement:
      console << name << " is not a palette file of the configuration: not replaced";
      break;
    case Problem::EmptySet:
      console << "set " << r.a << " shows no cel: a viewer does not offer it";
      break;
    case Problem::BadFkissLine:
      console << "the FKiSS line cannot be read: the rest of it is ignored";
      break;
    case Problem::FkissNotRun:
      console << "the FKiSS " << (r.a == 0 ? "event " : "action ") << name << "() is not run";
      break;
    case Problem::FkissStopped:
      console << "the FKiSS actions of " << (r.b == 0 ? "initialize()" : "begin()") << " after "
              << name << "() are not run";
      break;
    case Problem::BadFkissAction:
      console << "the FKiSS action " << name << "() has arguments it does not take: not run";
      break;
    case Problem::TooManyActions:
      console << "more than " << MaxOpeningActions
              << " FKiSS actions in initialize() and begin(): the rest are not run";
      break;
    case Problem::FkissNoCel:
      if (r.a < 0) {
        console << "the FKiSS action names " << name << ", which no cel line has";
      } else {
        console << "the FKiSS action names object #" << r.a << ", which no cel line has";
      }
      break;
    case Problem::ObjectMoved:
      console << "object " << r.a << " of set " << r.b
              << " lies past an edge of the playfield: moved to " << r.c << "," << r.d;
      break;
  }
  console.endLine();
}

void printReports(Console& console, const char* cnf, const Reports& reports) {
  for (int i = 0; i < reports.count(); ++i) printReport(console, cnf, reports[i]);
  if (reports.dropped() != 0) {
    console << cnf << ": " << reports.dropped() << " more reports";
    console.endLine();
  }
}

}  // namespace zova::doll
