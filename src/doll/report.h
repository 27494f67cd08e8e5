#pragma once

// What the doll's reader and drawer found wrong: small records in a fixed
// list, turned into English text (plain ASCII) only when printed.

#include <cstddef>
#include <cstdint>

#include "doll/format.h"
#include "messages/console.h"

namespace zova::doll {

enum class Problem : std::uint8_t {
  CnfOpen,            // the configuration cannot be opened or read
  LineTooLong,        // a = the bytes kept
  BadPlayfield,       // "(W,H)" unreadable or out of range
  BadBorder,          // "[N" unreadable
  BadPaletteLine,     // "%" names no file, or a name too long
  BadCelLine,         // "#" unreadable
  BadSetLine,         // "$" unreadable; a = the position's number
  StrayContinuation,  // a line beginning with a blank after no "$" line
  TooManyPalettes,
  TooManyCels,
  TooManySets,
  ObjectTooLarge,   // a = the object number
  NoSetAfterColon,  // ":" with no set: the cel is in no set
  EmptyFix,         // "#N." with no FIX: read as 0
  TextAfterSets,    // the set list is followed by text that begins no ";" comment
  NoPlayfield,      // no "(W,H)": the default used
  FileOpen,         // `name` cannot be opened
  CelShort,         // `name` ends before its pixels do
  NotACel,          // `name` has a mark or depth of no cel
  PaletteRejected,  // `name` is not read by zova's palette reader; a = XERR type
  PaletteBeyond,    // a = the cel's palette number, b = the palette files listed
  FewerGroups,      // `name` has a groups; the set (c = 0) or the caller (1) asks for group b
  NoPosition,       // object a has no position in set b
  CelOutside,       // wholly outside the playfield
  CelPartlyOutside,
  ColorBeyond,        // a = the first colour beyond, b = the palette's colours
  NoSetLine,          // set a has no "$" line; b = 1: a group was asked for
  PlayfieldTooLarge,  // a x b is more than the canvas holds
  NoPaletteFile,      // no "%" line: black used
  UnusedReplacement,  // `name` is no palette file of the configuration
  OutsideDoll,        // `name` leads out of the doll's folder: not opened
  NotRegularFile,     // `name` is a folder, a device or a FIFO: not read
  NoGroups,           // `name` has no palette group at all
  TooMuchWork,        // `name`'s pixels, with those before, pass the doll's bound of a MiB
  ObjectMoved,        // object a of set b kept inside the playfield: at c,d
  EmptySet,           // no cel line names set a
  BadFkissLine,       // an FKiSS line that cannot be read
  FkissNotRun,        // `name`: a = 0 an event, 1 an action
  BadFkissAction,     // `name` with arguments of no such event or action
  TooManyActions,     // more events or actions than the script's tables hold
  FkissNoCel,         // an action names `name` (a = -1) or object a, which no cel line has
  FkissTooLong,       // more than a actions run for one event: the rest not run
  FkissTooDeep,       // events and jumps nested more than a deep: `name` not run
  BadTimer,           // timer a lies outside 0 to b - 1
  TimersBusy,         // more than a alarms in one step of time: the rest wait
  Notify,             // notify(): `name` is its text
};

struct Report {
  Problem problem = Problem::CnfOpen;
  std::uint32_t line = 0;  // of the configuration; 0 for none
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::int32_t c = 0;
  std::int32_t d = 0;
  char name[MaxNameSize] = {};  // the file at fault, where it is not the configuration
};

// The reports of one configuration and the drawings of it, in the order
// found. Beyond Capacity they are counted, not kept.
class Reports {
 public:
  static constexpr int Capacity = 256;

  // Records a report; `name` (may be null) is cut to MaxNameSize - 1 bytes.
  void add(Problem problem, std::uint32_t line, const char* name = nullptr, std::int32_t a = 0,
           std::int32_t b = 0, std::int32_t c = 0, std::int32_t d = 0);
  void clear() {
    count_ = 0;
    dropped_ = 0;
  }

  int count() const { return count_; }
  int dropped() const { return dropped_; }
  const Report& operator[](int i) const { return list_[i]; }

 private:
  Report list_[Capacity];
  int count_ = 0;
  int dropped_ = 0;
};

// Writes a name as it is, but for its control bytes (below 0x20, and
// 0x7F), each written as "\xHH" so that no name can steer a terminal.
void printName(Console& console, const char* name);

// Prints one report as a line: "CNF:LINE: text" ("CNF: text" without a
// line), `cnf` being the configuration's name as the user gave it; names
// as printName writes them.
void printReport(Console& console, const char* cnf, const Report& report);

// Prints every report, then a line counting those not kept.
void printReports(Console& console, const char* cnf, const Reports& reports);

}  // namespace zova::doll
