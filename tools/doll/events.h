#pragma once

// zova-doll's file of events, played on the doll before it is drawn; one
// event a line, words separated by blanks:
//   click X,Y              a press and a release at X,Y
//   drag X1,Y1 X2,Y2       a press at X1,Y1, a move to X2,Y2, a release there
//   press X,Y | move X,Y | release X,Y    one of the three alone
//   set N                  the key of set N (0-9)
//   group N                Ctrl and N: the shown set's palette group N (0-255)
//   wait MS                MS milliseconds of doll time (at most a day)
//   # ...                  a comment; a blank line is none
// Points are playfield pixels, each number at most 5 digits (a sign allowed).

#include <cstdint>
#include <string>
#include <vector>

#include "doll/play.h"

namespace zova::dolltool {

struct Step {
  enum Kind : std::uint8_t { Press, Move, Release, Set, Group, Wait };
  Kind kind = Wait;
  int x = 0;
  int y = 0;
  std::uint32_t n = 0;  // Set, Group, Wait
};

// Reads the events of `text` into `steps`; false, and `badLine` the number
// of the first line that is none of the above, where one is not.
bool readEvents(const std::string& text, std::vector<Step>& steps, int& badLine);

// Plays one step on the doll.
void playStep(const Step& step, zova::doll::Play& play);

}  // namespace zova::dolltool
