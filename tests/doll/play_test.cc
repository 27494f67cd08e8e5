#include "doll/play.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console_text.h"
#include "doll_bytes.h"
#include "memory_doll_files.h"

namespace zova::doll {
namespace {

using test::celFile;

// A doll in memory, loaded and opened.
struct Doll {
  explicit Doll(std::map<std::string, std::string> files) : files(std::move(files)) {
    loadDoll("doll.cnf", this->files, *config, *scratch, *reports);
    play->open(*config, this->files, *reports);
  }
  // The reports so far, as printed; cleared.
  std::string said() {
    test::ConsoleText console;
    printReports(console.console(), "c.cnf", *reports);
    reports->clear();
    return console.str();
  }
  // Cel by cel: 'u' unmapped, 'm' mapped.
  std::string shown() const {
    std::string out;
    for (int i = 0; i < config->celCount; ++i) out += config->cels[i].unmapped ? 'u' : 'm';
    return out;
  }
  std::pair<int, int> at(int object, int set = 0) const {
    const Position p = config->sets[set].positions[object];
    return {p.x, p.y};
  }
  test::MemoryFiles files;
  std::unique_ptr<Config> config = std::make_unique<Config>();
  std::unique_ptr<DollScratch> scratch = std::make_unique<DollScratch>();
  std::unique_ptr<Reports> reports = std::make_unique<Reports>();
  std::unique_ptr<Play> play = std::make_unique<Play>();
};

// Cels a, b (objects 0, 1) and c, d (both object 2), each one pixel of
// colour 1, on a playfield of 4 x 1; lines 1-7, the script from line 8.
Doll four(const std::string& script) {
  const std::string one = celFile(8, 1, 1, 0, 0, {1});
  return Doll({{"doll.cnf",
                "(4,1)\n#0 a.cel\n#1 b.cel\n#2 c.cel\n#2 d.cel\n$0 0,0 1,0 2,0\n$1 0,0 1,0 2,0\n" +
                    script},
               {"a.cel", one},
               {"b.cel", one},
               {"c.cel", one},
               {"d.cel", one}});
}

TEST(Play, TheOpeningActions) {
  struct Row {
    const char* name;
    const char* script;
    const char* shown;
    std::vector<int> transparency;
    std::pair<int, int> moved;  // object 1 in set 0
    std::string reports;
  };
  const std::vector<Row> rows = {
      {"unmap by name and by object",
       ";@EventHandler\n;@initialize()\n;@  unmap(\"B.CEL\") unmap(#2) ; hidden\n", "muuu",
       {0, 0, 0, 0}, {1, 0}, ""},
      {"transparent adds, kept in 0-255",
       ";@EventHandler\n;@initialize() transparent(\"a.cel\",100)\n"
       ";@ transparent(#0, 50) transparent(#1,-20) transparent(\"c.cel\",300)\n",
       "mmmm", {150, 0, 255, 0}, {1, 0}, ""},
      {"begin() after initialize(), altmap toggles",
       ";@EventHandler()\n;@begin()\n;@ map(\"b.cel\")\n;@initialize()\n"
       ";@ unmap(\"b.cel\") altmap(\"c.cel\") altmap(#2)\n",
       "mmmu", {0, 0, 0, 0}, {1, 0}, ""},
      {"move in set 0, kept in the playfield", ";@EventHandler\n;@initialize() move(#1,1,-1)\n",
       "mmmm", {0, 0, 0, 0}, {2, 0}, ""},
      {"blanks inside the brackets", ";@EventHandler\n;@initialize() unmap( \"a.cel\" )\n", "ummm",
       {0, 0, 0, 0}, {1, 0}, ""},
      {"variables as arguments",
       ";@EventHandler\n;@initialize() let(x, 2) let(Y_1, x) move(#1, y_1, 0)\n", "mmmm",
       {0, 0, 0, 0}, {3, 0}, ""},
      {"set(0) after begin(), other sets' not",
       ";@EventHandler\n;@set(1) unmap(#0)\n;@set(0) unmap(#1) map(#2)\n;@begin() unmap(#2)\n",
       "mumm", {0, 0, 0, 0}, {1, 0}, ""},
      {"sound is named, the handler goes on",
       ";@EventHandler\n;@initialize() sound(\"a.wav\") unmap(#0) sound(\"b.wav\")\n", "ummm",
       {0, 0, 0, 0}, {1, 0}, "c.cnf: the FKiSS action sound() is not run\n"},
      {"nothing before ;@EventHandler", ";@initialize() unmap(\"a.cel\")\n;@EventHandler\n",
       "mmmm", {0, 0, 0, 0}, {1, 0}, ""},
      {"conditionals and jumps run",
       ";@EventHandler\n;@initialize() let(n,1) ifequal(n,2) unmap(#0) else() unmap(#1) endif()\n"
       ";@ gosub(7) iflessthan(n,5) ifequal(n,9) unmap(#2) endif() goto(8) unmap(#0) endif()\n"
       ";@label(7) add(n,n,1)\n;@label(8) unmap(\"c.cel\") exitevent() unmap(\"d.cel\")\n",
       "muum", {0, 0, 0, 0}, {1, 0}, ""},
      {"faults",
       ";@EventHandler\n;@initialize() unmap(\"gone.cel\") unmap(#9) map(1) move(#1) "
       "unmap(\"a.cel\")\n"
       ";@ unmap(\"b.cel\"\n;@ .unmap(\"b.cel\")\n;@ _map(#1)\n;@ keypress(\"x\") unmap(#1)\n",
       "ummm", {0, 0, 0, 0}, {1, 0},
       "c.cnf:9: the FKiSS action map() has arguments it does not take: not run\n"
       "c.cnf:9: the FKiSS action move() has arguments it does not take: not run\n"
       "c.cnf:10: the FKiSS line cannot be read: the rest of it is ignored\n"
       "c.cnf:11: the FKiSS line cannot be read: the rest of it is ignored\n"
       "c.cnf:12: the FKiSS line cannot be read: the rest of it is ignored\n"
       "c.cnf: the FKiSS event keypress() is not run\n"
       "c.cnf:9: the FKiSS action names gone.cel, which no cel line has\n"
       "c.cnf:9: the FKiSS action names object #9, which no cel line has\n"},
  };
  for (const Row& r : rows) {
    Doll d = four(r.script);
    EXPECT_EQ(d.shown(), r.shown) << r.name;
    std::vector<int> transparency;
    for (int i = 0; i < 4; ++i) transparency.push_back(d.config->cels[i].transparency);
    EXPECT_EQ(transparency, r.transparency) << r.name;
    EXPECT_EQ(d.at(1), r.moved) << r.name;
    EXPECT_EQ(d.at(1, 1), (std::pair{1, 0})) << r.name << ": set 1 keeps its positions";
    EXPECT_EQ(d.said(), r.reports) << r.name;
  }
}

TEST(Play, EveryEventNameEndsTheActionsBeforeIt) {
  // initialize()'s unmap of b stops at the event; set(0) and begin() run
  // at opening themselves.
  const std::vector<std::pair<std::string, const char*>> rows = {
      {"press(#0)", "m"},    {"release(#0)", "m"}, {"catch(#0)", "m"},     {"drop(#0)", "m"},
      {"fixcatch(#0)", "m"}, {"fixdrop(#0)", "m"}, {"unfix(#0)", "m"},     {"set(1)", "m"},
      {"set(0)", "u"},       {"col(1)", "m"},      {"alarm(1)", "m"},      {"label(1)", "m"},
      {"collide(\"a.cel\",\"b.cel\")", "m"},       {"apart(\"a.cel\",\"b.cel\")", "m"},
      {"in(#0,#1)", "m"},    {"out(#0,#1)", "m"},  {"stillin(#0,#1)", "m"}, {"stillout(#0,#1)", "m"},
      {"end()", "m"},        {"never()", "m"},     {"begin()", "u"},       {"keypress(\"a\")", "m"},
      {"keyrelease(\"a\")", "m"}, {"overflow()", "m"}, {"version(4)", "m"},
  };
  for (const auto& [event, b] : rows) {
    Doll d = four(";@EventHandler\n;@initialize() unmap(#0) " + event + " unmap(#1)\n");
    EXPECT_EQ(d.shown().substr(0, 2), std::string("u") + b) << event;
  }
}

TEST(Play, PressAndReleaseEventsAndFix) {
  // a.cel (object 0) of FIX 2 at 0,0 and b.cel (object 1) at 1,0 on 4 x 1.
  const std::string one = celFile(8, 1, 1, 0, 0, {1});
  Doll d({{"doll.cnf",
           "(4,1)\n#0.2 a.cel\n#1 b.cel\n$0 0,0 1,0\n;@EventHandler\n"
           ";@press(\"a.cel\") notify(\"press\")\n;@catch(#0) notify(\"catch\")\n"
           ";@fixcatch(#0) notify(\"fixcatch\")\n;@unfix(#0) notify(\"unfix\")\n"
           ";@fixdrop(#0) notify(\"fixdrop\")\n;@drop(#0) notify(\"drop\")\n"
           ";@release(#0) notify(\"release\")\n;@press(#1) notify(\"b\")\n"},
          {"a.cel", one},
          {"b.cel", one}});
  auto drag = [&](int x0, int x1) {
    d.play->press(x0, 0);
    d.play->move(x1, 0);
    d.play->release(x1, 0);
  };
  drag(0, 2);  // press 1 of 2: fixed
  EXPECT_EQ(d.at(0), (std::pair{0, 0}));
  EXPECT_EQ(d.said(),
            "c.cnf:6: notify: press\nc.cnf:8: notify: fixcatch\nc.cnf:7: notify: catch\n"
            "c.cnf:10: notify: fixdrop\nc.cnf:11: notify: drop\nc.cnf:12: notify: release\n");
  drag(0, 2);  // press 2: freed, and moved by the pointer's displacement
  EXPECT_EQ(d.at(0), (std::pair{2, 0}));
  EXPECT_EQ(d.said(),
            "c.cnf:6: notify: press\nc.cnf:8: notify: fixcatch\nc.cnf:7: notify: catch\n"
            "c.cnf:9: notify: unfix\nc.cnf:11: notify: drop\nc.cnf:12: notify: release\n");
  EXPECT_EQ(d.play->fix(0), 0);
  drag(2, 9);  // clamped at the right edge; a set's positions only
  EXPECT_EQ(d.at(0), (std::pair{3, 0}));
  EXPECT_EQ(d.at(0, 1), (std::pair{0, 0}));
  d.said();
  d.play->press(1, 0);  // b.cel, and nothing else
  d.play->release(0, 0);
  EXPECT_EQ(d.said(), "c.cnf:13: notify: b\n");
  EXPECT_EQ(d.at(1), (std::pair{0, 0}));
}

TEST(Play, TimersInDollTime) {
  // The blink: closed 150 ms after 1000, open 3000 ms, over and over.
  Doll d = four(";@EventHandler\n;@initialize() unmap(\"b.cel\")\n;@begin() timer(1,1000)\n"
                ";@alarm(1) map(\"b.cel\") timer(2,150)\n"
                ";@alarm(2) unmap(\"b.cel\") timer(1,3000)\n");
  const std::vector<std::pair<std::uint32_t, char>> steps = {
      {999, 'u'}, {1, 'm'}, {149, 'm'}, {1, 'u'}, {2999, 'u'}, {1, 'm'}, {150, 'u'}, {50000, 'u'}, {250, 'm'}};
  std::uint64_t t = 0;
  for (const auto& [ms, b] : steps) {
    d.play->pass(ms);
    t += ms;
    EXPECT_EQ(d.shown()[1], b) << t;
  }
  EXPECT_EQ(d.play->now(), t);
  // Re-arming replaces; 0 cancels; randomtimer is the same at every opening.
  const std::string script =
      ";@EventHandler\n;@begin() timer(1,10) timer(1,50) timer(2,5) timer(2,0) randomtimer(3,0,1000)"
      "\n;@alarm(1) unmap(#0)\n;@alarm(2) unmap(#1)\n;@alarm(3) unmap(#2)\n";
  Doll e = four(script), f = four(script);
  e.play->pass(49);
  EXPECT_EQ(e.shown().substr(0, 2), "mm");
  e.play->pass(1);
  EXPECT_EQ(e.shown().substr(0, 2), "um");
  int when = -1;
  for (int ms = 1; ms <= 1001 && when < 0; ++ms) {
    f.play->pass(1);
    if (f.shown()[2] == 'u') when = ms;
  }
  ASSERT_GE(when, 0);
  Doll g = four(script);
  g.play->pass(static_cast<std::uint32_t>(when - 1));
  EXPECT_EQ(g.shown()[2], 'm');
  g.play->pass(1);
  EXPECT_EQ(g.shown()[2], 'u');
}

TEST(Play, BoundsAgainstHostileScripts) {
  std::string wide = ";@EventHandler\n;@label(2)";
  for (int i = 0; i < 400; ++i) wide += " nop()";
  wide += "\n;@begin()";
  for (int i = 0; i < 400; ++i) wide += " gosub(2)";
  wide += " unmap(#3)\n";
  struct Row {
    const char* name;
    std::string script;
    std::uint32_t wait;
    std::string reports;
  };
  const std::vector<Row> rows = {
      {"jumps in a circle", ";@EventHandler\n;@begin() goto(1)\n;@label(1) gosub(1)\n", 0,
       "c.cnf:10: FKiSS events and jumps nested more than 32 deep: gosub() is not run\n"},
      {"sets in a circle", ";@EventHandler\n;@set(0) changeset(1)\n;@set(1) changeset(0)\n", 0,
       "c.cnf:9: FKiSS events and jumps nested more than 32 deep: set() is not run\n"},
      {"too long", wide, 0,
       "c.cnf:9: more than 100000 FKiSS actions run for one event: the rest are not run\n"},
      {"a timer of 1 ms for ever", ";@EventHandler\n;@begin() timer(0,1)\n;@alarm(0) timer(0,1)\n",
       200000, "c.cnf: more than 100000 FKiSS alarms in one step of time: the rest wait\n"},
      {"no such timer", ";@EventHandler\n;@begin() timer(256,1) timer(-1,1)\n", 0,
       "c.cnf:9: FKiSS timer 256 is not one of 0 to 255: not run\n"
       "c.cnf:9: FKiSS timer -1 is not one of 0 to 255: not run\n"},
  };
  for (const Row& r : rows) {
    Doll d = four(r.script);
    d.play->pass(r.wait);
    EXPECT_EQ(d.said(), r.reports) << r.name;
  }
}

TEST(Play, ContactsAtADrop) {
  // a.cel 2 x 1 with a 0 pixel on its right; b.cel 1 x 1; 5 x 1.
  Doll d({{"doll.cnf",
           "(5,1)\n#0 a.cel\n#1 b.cel\n$0 0,0 3,0\n;@EventHandler\n"
           ";@collide(\"a.cel\",\"b.cel\") notify(\"collide\")\n"
           ";@apart(\"a.cel\",\"b.cel\") notify(\"apart\")\n"
           ";@in(#0,#1) notify(\"in\")\n;@out(#0,#1) notify(\"out\")\n"
           ";@stillin(#0,#1) notify(\"stillin\")\n;@stillout(#0,#1) notify(\"stillout\")\n"},
          {"a.cel", celFile(8, 2, 1, 0, 0, {1, 0})},
          {"b.cel", celFile(8, 1, 1, 0, 0, {1})}});
  EXPECT_EQ(d.said(), "") << "none at opening";
  struct Drop {
    int from, to;  // pressed and let go at
    int object, at;
    std::string said;
  };
  const std::vector<Drop> drops = {
      {3, 2, 1, 2, "c.cnf:11: notify: stillout\n"},
      {2, 1, 1, 1, "c.cnf:8: notify: in\n"},  // boxes meet over a 0 pixel, pressed through it
      {1, 0, 1, 0, "c.cnf:6: notify: collide\nc.cnf:10: notify: stillin\n"},
      {0, 4, 0, 3, "c.cnf:7: notify: apart\nc.cnf:9: notify: out\n"},  // a.cel on top, clamped
  };
  for (const Drop& r : drops) {
    d.play->press(r.from, 0);
    d.play->release(r.to, 0);
    EXPECT_EQ(d.at(r.object).first, r.at) << r.to;
    EXPECT_EQ(d.said(), r.said) << r.to;
  }
}

TEST(Play, SetsAndGroups) {
  Doll d = four(";@EventHandler\n;@set(1) notify(\"set 1\") changecol(3)\n"
                ";@col(3) notify(\"col 3\")\n;@col(0) notify(\"col 0\")\n");
  d.config->sets[1].group = 2;
  d.play->showSet(0);  // shown already
  d.play->showGroup(0);
  EXPECT_EQ(d.said(), "");
  d.play->showSet(1);
  EXPECT_EQ(d.play->set(), 1);
  EXPECT_EQ(d.play->group(), 3);
  EXPECT_EQ(d.said(), "c.cnf:9: notify: set 1\nc.cnf:10: notify: col 3\n");
  d.play->showSet(0);
  EXPECT_EQ(d.play->group(), 0);
  d.play->showSet(1);
  EXPECT_EQ(d.play->group(), 3) << "the set keeps its group";
  d.play->showGroup(0);
  EXPECT_EQ(d.said(), "c.cnf:9: notify: set 1\nc.cnf:11: notify: col 0\n");
}

}  // namespace
}  // namespace zova::doll
