#pragma once

// A doll's FKiSS script, read from its ";@" lines into fixed tables: the
// events, each with the actions written after it up to the next event.
// Reading checks each action's name and arguments; a line that cannot be
// read is reported and the rest of it skipped. Running is the player's
// (see play.h).
//
// An argument is "text" (a cel's file name), #N (an object), a number, or
// a variable's name (FKiSS 3: a letter, then letters, digits and "_").

#include <cstdint>

#include "doll/cursor.h"
#include "doll/format.h"
#include "doll/report.h"

namespace zova::doll {

// The events that are run, in FKiSS's own names; the others (keypress,
// version, ...) are named in the reports, once, and their actions skipped.
enum class Event : std::uint8_t {
  Initialize, Begin, End, Never, Press, Release, Catch, Drop, Fixcatch, Fixdrop, Unfix,
  Set, Col, Alarm, Label, Collide, Apart, In, Out, Stillin, Stillout,
};

enum class Op : std::uint8_t {
  Map, Unmap, Altmap, Changeset, Changecol, Move, Moveto, Movebyx, Movebyy, Moverandx,
  Moverandy, Transparent, Setfix, Timer, Randomtimer, Nop, Notify, Quiet,  // Quiet: sound, music,
  Let, Add, Sub, Mul, Div, Mod, Random,                                    // viewport, windowsize
  Letfix, Letobjectx, Letobjecty, Letset, Letpal,
  Ifequal, Ifnotequal, Ifgreaterthan, Iflessthan, Else, Endif,
  Ifmapped, Ifnotmapped, Iffixed, Ifnotfixed,  // FKiSS 2: (cel, timer, ms) arms the timer
  Goto, Gosub, Exitevent,
};

struct Argument {
  enum Kind : std::uint8_t { Text, Object, Number, Variable };
  Kind kind = Text;  // zero: a table of them takes no room in a program's data
  std::int32_t n = 0;  // the number; the object; the variable's or the text's index
};

inline constexpr int MaxArguments = 3;
inline constexpr int MaxHandlers = 2048;
inline constexpr int MaxScriptActions = 16384;
inline constexpr int MaxTexts = 2048;
inline constexpr int MaxVariables = 256;

struct Action {
  Op op = Op::Map;
  std::uint8_t count = 0;
  std::uint32_t line = 0;
  Argument args[MaxArguments];
};

struct Handler {
  Event event = Event::Initialize;
  std::uint8_t count = 0;
  std::uint32_t line = 0;
  Argument args[2];
  std::uint32_t first = 0;    // its actions: first .. first + actions - 1
  std::uint32_t actions = 0;
};

struct Script {
  bool seen = false;  // a ";@EventHandler" line
  int handlerCount = 0;
  int actionCount = 0;
  int textCount = 0;
  int variableCount = 0;
  bool full = false;  // more than the tables hold: reported once
  Handler handlers[MaxHandlers] = {};
  Action actions[MaxScriptActions] = {};
  char texts[MaxTexts][MaxNameSize] = {};
  char variables[MaxVariables][WordSize] = {};
};

// Reads the FKiSS lines of one configuration into a script. Lines are
// given one at a time, each from its ";@".
class ScriptReader {
 public:
  ScriptReader(Script& script, Reports& reports) : s_(script), reports_(reports) {}
  void start();  // an empty script
  void line(Cursor at, std::uint32_t number);

 private:
  void item(const char* name, const Argument* args, int count, bool& reported);
  bool text(const char* from, const char* to, Argument& a);
  bool variable(const char* name, Argument& a);

  Script& s_;
  Reports& reports_;
  std::uint32_t line_ = 0;
  bool skipping_ = true;  // the actions after an event that is not run
};

// The name an action's code stands for, as FKiSS writes it.
const char* opName(Op op);
const char* eventName(Event event);

}  // namespace zova::doll
