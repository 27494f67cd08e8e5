#pragma once

// A doll in play: what the user does to it (presses, moves and releases of
// the pointer on the playfield, the set and group keys) and time passing,
// and what its FKiSS script does in answer. The state is the configuration
// itself (each set's positions and group, each cel's mapped state and
// transparency), which drawSet draws as it stands, and the player's own:
// the shown set, each object's fix, the timers, the variables.
//
// Dragging: a press takes the object of the topmost mapped cel of the
// shown set (first cel line on top) whose pixel under the pointer is not 0
// (for a 32-bit cel: not of alpha 0); while it is held, the object follows
// the pointer's displacement, its position in the shown set only, kept
// inside the playfield as the drawer keeps it (see draw.h). An object's fix
// is the largest FIX of its cel lines; each press on it lowers it by one
// while it is above 0; it moves only while its fix is 0.
//
// Events, in their order: on a press, press(cel) (or #N), then for a fixed
// object fixcatch, catch and, when the press brings its fix to 0, unfix;
// else catch. On the release: fixdrop (while the fix is above 0), drop,
// then collide and apart (by non-zero pixels of mapped cels of the shown
// set) and in, out, stillin, stillout (by the objects' boxes, one of the
// four per drop and FKiSS move), then release(cel). set(N) at opening and
// at each change of set; col(N) at each change of the shown set's group;
// alarm(N) when timer N runs out; label(N) by goto and gosub. Opening runs
// initialize(), then begin(), then set(0), as a viewer does.
//
// Time is the doll's own, in milliseconds from opening; a timer due at a
// time fires when time passes it, in the order due (the lower number first
// at one time). randomtimer and the other random actions draw from a
// generator that starts at the same value at every opening.
//
// Bounds: at most MaxRunActions actions run for one event the user causes
// or one step of time (with all the events they cause in turn), events and
// jumps nest at most MaxDepth deep, and at most MaxAlarmsAtOnce alarms fire
// in one step of time; each bound, when reached, is reported, and the
// alarms left wait for the next step.

#include <cstdint>

#include "doll/config.h"
#include "doll/draw.h"
#include "doll/report.h"

namespace zova::doll {

inline constexpr int MaxTimers = 256;
inline constexpr int MaxRunActions = 100000;
inline constexpr int MaxDepth = 32;
inline constexpr int MaxAlarmsAtOnce = 100000;

class Play {
 public:
  // Opens a doll loaded by loadDoll (its cels checked): changes `config` as
  // the opening's actions say, from then on as play goes. `files` and
  // `reports` are used while the player plays.
  void open(Config& config, DollFiles& files, Reports& reports);
  // The files and reports used from now on, for a caller whose own live
  // one call at a time.
  void attach(DollFiles& files, Reports& reports) {
    files_ = &files;
    reports_ = &reports;
  }

  void press(int x, int y);
  void move(int x, int y);
  void release(int x, int y);
  // A set key: shows set N (0-9), where a cel is shown in it and it is not
  // shown already, in its current group.
  void showSet(int set);
  // Ctrl+N: the shown set's group becomes N (0-255).
  void showGroup(int group);
  // Lets `ms` milliseconds of doll time pass.
  void pass(std::uint32_t ms);
  // The doll is closed: end().
  void close();

  int set() const { return set_; }
  int group() const { return config_->sets[set_].group; }
  std::uint64_t now() const { return now_; }
  std::int32_t fix(int object) const { return fix_[object]; }

 private:
  struct Box {
    int left, top, right, bottom;  // of the cels, from the object's position
  };
  Position placed(int object) const;
  void place(int object, int x, int y);
  void moveBy(int object, int x, int y, int depth);
  bool pick(int x, int y, int& cel);
  bool row(const CelEntry& cel, int y, std::uint8_t* out);
  bool touching(const Argument& a, const Argument& b);
  bool overlapping(int a, int b) const;
  int objectOf(const Argument& a) const;
  bool matches(const Argument& a, int cel, int object) const;
  void judgeBoxes(int object, int depth);
  void judgeContacts(int object, int depth);
  void startEvent();
  void fire(Event event, int depth, std::int32_t n = 0, int cel = -1, int object = -1);
  void run(const Handler& handler, int depth);
  void changeSet(int set, int depth);
  void changeGroup(int group, int depth);
  void arm(std::int32_t timer, std::int64_t ms, std::uint32_t line);
  std::int32_t value(const Argument& a) const;
  std::uint32_t random(std::uint32_t range);
  bool step(std::uint32_t line);

  Config* config_ = nullptr;
  DollFiles* files_ = nullptr;
  Reports* reports_ = nullptr;
  int set_ = 0;
  std::uint64_t now_ = 0;
  std::uint32_t random_ = 0;
  int steps_ = 0;  // actions run for the event being answered
  bool stopped_ = false;
  // The press being held.
  bool held_ = false;
  int heldCel_ = 0;
  Position from_{};  // the object's position when the pointer was at `at_`
  int atX_ = 0, atY_ = 0;
  int lastX_ = 0, lastY_ = 0;  // the pointer's last point
  bool opening_ = false;
  std::int32_t fix_[MaxObjects] = {};
  Box boxes_[MaxObjects] = {};
  bool armed_[MaxTimers] = {};
  std::uint64_t due_[MaxTimers] = {};
  std::int32_t variables_[MaxVariables] = {};
  bool contact_[MaxHandlers] = {};  // collide, apart, in, out, stillin, stillout: as last judged
  std::uint64_t work_ = 0;          // pixel bytes read for contacts in this event
  unsigned char buffer_[4096] = {};
  std::uint8_t rows_[2][65536] = {};
};

}  // namespace zova::doll
