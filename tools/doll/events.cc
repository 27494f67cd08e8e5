/*
 * Turns the text of an events file into a flat list of steps, and plays such steps on a doll one
 * at a time. Each line is split into words and matched against the verbs; a line that fits none
 * ends the reading with its number. A click or a drag has no step kind of its own: it becomes a
 * press, a move and a release as needed.
 */
#include "events.h"

#include <sstream>

#include "options.h"

namespace zova::dolltool {
namespace {

// A whole word of decimal digits (a sign where `sign`), at most 5 digits,
// or 8 for a wait.
bool number(const std::string& word, bool sign, std::size_t digits, long& value) {
  std::size_t i = sign && !word.empty() && (word[0] == '-' || word[0] == '+') ? 1 : 0;
  // An empty word or a lone sign has no digits and is refused. The digit limit, 8 at most here,
  // also keeps n well inside a long.
  if (word.size() == i || word.size() - i > digits) return false;
  long n = 0;
  for (std::size_t k = i; k < word.size(); ++k) {
    if (word[k] < '0' || word[k] > '9') return false;
    n = n * 10 + (word[k] - '0');
  }
  value = i == 1 && word[0] == '-' ? -n : n;
  return true;
}

bool point(const std::string& word, int& x, int& y) {
  const std::size_t comma = word.find(',');
  long a = 0, b = 0;
  // "1,2,3" fails because "2,3" is not a number. x and y change only when both halves are good.
  if (comma == std::string::npos || !number(word.substr(0, comma), true, 5, a) ||
      !number(word.substr(comma + 1), true, 5, b)) {
    return false;
  }
  x = static_cast<int>(a);
  y = static_cast<int>(b);
  return true;
}

bool step(const std::vector<std::string>& w, std::vector<Step>& steps) {
  const std::string& verb = w[0];
  Step s;
  long n = 0;
  if (verb == "click" && w.size() == 2 && point(w[1], s.x, s.y)) {
    s.kind = Step::Press;
    steps.push_back(s);
    s.kind = Step::Release;
    steps.push_back(s);
    return true;
  }
  if (verb == "drag" && w.size() == 3 && point(w[1], s.x, s.y)) {
    s.kind = Step::Press;
    Step to;
    // Nothing is pushed until both points are read, so a bad line adds no steps.
    if (!point(w[2], to.x, to.y)) return false;
    steps.push_back(s);
    to.kind = Step::Move;
    steps.push_back(to);
    to.kind = Step::Release;
    steps.push_back(to);
    return true;
  }
  const struct {
    const char* verb;
    Step::Kind kind;
  } points[] = {{"press", Step::Press}, {"move", Step::Move}, {"release", Step::Release}};
  for (const auto& p : points) {
    if (verb == p.verb && w.size() == 2 && point(w[1], s.x, s.y)) {
      s.kind = p.kind;
      steps.push_back(s);
      return true;
    }
  }
  const struct {
    const char* verb;
    Step::Kind kind;
    std::size_t digits;
    long most;
  } counts[] = {{"set", Step::Set, 1, 9},
                {"group", Step::Group, 3, 255},
                {"wait", Step::Wait, 8, static_cast<long>(MaxAfter)}};
  for (const auto& c : counts) {
    // Both limits count: "group 256" has three digits but is past 255, and "set 10" has a digit
    // too many.
    if (verb == c.verb && w.size() == 2 && number(w[1], false, c.digits, n) && n <= c.most) {
      s.kind = c.kind;
      s.n = static_cast<std::uint32_t>(n);
      steps.push_back(s);
      return true;
    }
  }
  return false;
}

}  // namespace

bool readEvents(const std::string& text, std::vector<Step>& steps, int& badLine) {
  std::size_t at = 0;
  for (int line = 1; at < text.size() || line == 1; ++line) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::istringstream words(text.substr(at, end - at));
    at = end;
    // CR, LF or CR LF ends one line; taking the LF with its CR keeps the line count right for DOS
    // text.
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty() || w[0][0] == '#') continue;
    if (!step(w, steps)) {
      // Steps of the earlier lines stay in `steps`; main.cc gives up on false and plays none.
      badLine = line;
      return false;
    }
  }
  return true;
}

void playStep(const Step& s, zova::doll::Play& play) {
  switch (s.kind) {
    case Step::Press: play.press(s.x, s.y); break;
    case Step::Move: play.move(s.x, s.y); break;
    case Step::Release: play.release(s.x, s.y); break;
    case Step::Set: play.showSet(static_cast<int>(s.n)); break;
    case Step::Group: play.showGroup(static_cast<int>(s.n)); break;
    case Step::Wait: play.pass(s.n); break;
  }
}

}  // namespace zova::dolltool
