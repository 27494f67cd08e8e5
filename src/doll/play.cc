/*
 * Turns pointer input, set and group keys and passing time into script events and runs the
 * handlers that match. An input clears the budgets with startEvent(), then fire() walks the
 * handlers in script order and run() interprets their actions. Actions can cause further events,
 * so fire() and run() call each other, bounded by the depth they pass along and by the count in
 * step(). Positions are read through placed() and written through place(), both of which clamp to
 * the playfield. contact_ keeps the last verdict for each contact handler, so those events come
 * from comparing it with a fresh one. open() must come first: it sets the pointers, boxes and
 * fixes the rest works on.
 */
#include "doll/play.h"

#include <algorithm>

namespace zova::doll {
namespace {

// The pixel bytes read to judge contacts for one event: beyond, the rest
// are judged apart.
constexpr std::uint64_t MaxContactWork = std::uint64_t{64} << 20;

// Any fixed value: the same play gives the same doll.
constexpr std::uint32_t RandomStart = 0x2545F491u;

// Script arithmetic is done unsigned and converted back, because signed overflow is undefined:
// 2147483647 + 1 becomes -2147483648.
std::int32_t wrap(std::uint32_t v) { return static_cast<std::int32_t>(v); }
std::uint32_t bits(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// The four comparisons open a block closed by endif. The ifmapped and iffixed kinds arm a timer
// instead and have no block, so counting them here would upset the nesting in run().
bool opensBlock(Op op) {
  return op == Op::Ifequal || op == Op::Ifnotequal || op == Op::Ifgreaterthan ||
         op == Op::Iflessthan;
}

}  // namespace

void Play::open(Config& config, DollFiles& files, Reports& reports) {
  config_ = &config;
  files_ = &files;
  reports_ = &reports;
  set_ = 0;
  now_ = 0;
  random_ = RandomStart;
  held_ = false;
  // The box starts inverted, left 32767 and right 0, so the first usable cel replaces left and
  // top. An object with no usable cel keeps left >= right, which overlapping() takes as nothing to
  // draw.
  for (int o = 0; o < MaxObjects; ++o) {
    fix_[o] = 0;
    boxes_[o] = Box{0x7FFF, 0x7FFF, 0, 0};
  }
  for (int i = 0; i < config.celCount; ++i) {
    const CelEntry& cel = config.cels[i];
    // Comes before the test of the shape, so a cel that cannot be drawn still gives its fix. Cel
    // lines with fixes 3 and 5 leave the object at 5.
    if (cel.fix > fix_[cel.object]) fix_[cel.object] = cel.fix;
    if (!cel.shape.usable) continue;
    Box& b = boxes_[cel.object];
    const int left = cel.shape.xOffset, top = cel.shape.yOffset;
    const int right = left + cel.shape.width, bottom = top + cel.shape.height;
    if (left < b.left) b.left = left;
    if (top < b.top) b.top = top;
    if (right > b.right) b.right = right;
    if (bottom > b.bottom) b.bottom = bottom;
  }
  for (bool& a : armed_) a = false;
  for (std::int32_t& v : variables_) v = 0;
  for (bool& c : contact_) c = false;
  // While this is set, judgeBoxes() returns at once: moves made by the opening's actions cause no
  // in or out, and contact_ is filled from the final positions below.
  opening_ = true;
  startEvent();
  fire(Event::Initialize, 0);
  startEvent();
  fire(Event::Begin, 0);
  // A viewer fires set(0) after begin(); a changeset() before fired its own.
  startEvent();
  if (set_ == 0) fire(Event::Set, 0, 0);
  opening_ = false;
  // Contacts as the doll opens: no event for them.
  startEvent();
  const Script& s = config.script;
  for (int h = 0; h < s.handlerCount; ++h) {
    const Handler& handler = s.handlers[h];
    switch (handler.event) {
      case Event::Collide:
      // contact_ runs parallel to the handlers, one entry for each index h, so two handlers on the
      // same pair keep separate verdicts.
      case Event::Apart: contact_[h] = touching(handler.args[0], handler.args[1]); break;
      case Event::In:
      case Event::Out:
      case Event::Stillin:
      case Event::Stillout:
        contact_[h] = overlapping(objectOf(handler.args[0]), objectOf(handler.args[1]));
        break;
      default: break;
    }
  }
}

// Gives the position in the shown set as it is drawn, without storing the clamped value. An object
// with no position given counts as at 0, 0. With a width of 640 and a box reaching 100 to the
// right, x 600 reads as 540. A box wider than the playfield is not pulled left.
Position Play::placed(int object) const {
  const Position given = config_->sets[set_].positions[object];
  const Box& b = boxes_[object];
  const int right = b.right, bottom = b.bottom;
  int x = given.given ? given.x : 0;
  int y = given.given ? given.y : 0;
  // As the drawer keeps an object inside the playfield.
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (x + right > config_->width && right <= config_->width) x = config_->width - right;
  if (y + bottom > config_->height && bottom <= config_->height) y = config_->height - bottom;
  return Position{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), true};
}

// Stores into the shown set only; the other sets keep their positions. The far edges are clamped
// first and 0 last, so 0 wins for a box larger than the playfield: width 640, right 700, x 10
// gives -60, then 0.
void Play::place(int object, int x, int y) {
  const Box& b = boxes_[object];
  const int W = config_->width, H = config_->height;
  if (x + b.right > W) x = W - b.right;
  if (y + b.bottom > H) y = H - b.bottom;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  config_->sets[set_].positions[object] =
      Position{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), true};
}

void Play::moveBy(int object, int x, int y, int depth) {
  place(object, x, y);
  // A script move of the held object restarts the drag from the new place; otherwise the next
  // pointer move would be reckoned from the old start and undo it. Moved to x 200 with the pointer
  // at 120, the object goes to 210 when the pointer reaches 130.
  if (held_ && config_->cels[heldCel_].object == object) {
    from_ = placed(object);
    atX_ = lastX_;
    atY_ = lastY_;
  }
  judgeBoxes(object, depth);
}

// Reads one row of a cel from its file into `out`, one byte a pixel, 1 for solid and 0 for
// transparent. `out` must hold the cel's width. A false return can leave the row partly written.
bool Play::row(const CelEntry& cel, int y, std::uint8_t* out) {
  const CelShape& s = cel.shape;
  Source* source = files_->open(cel.name, DollFiles::Origin::Doll);
  if (source == nullptr) return false;
  InStream in(*source, buffer_, sizeof buffer_);
  const std::uint32_t bytes = rowBytes(s.width, s.bits);
  // Rows are whole bytes, so any row can be reached by skipping: a 4-bit cel 5 wide takes 3 bytes
  // a row, and row 2 starts 6 bytes past dataOffset.
  const std::size_t at = s.dataOffset + std::size_t{bytes} * static_cast<unsigned>(y);
  bool ok = in.skip(at) == at;
  int nibbles = 0;
  for (int x = 0; ok && x < s.width; ++x) {
    int solid = 0;
    if (s.bits == 4) {
      // An even x fetches a byte and uses its high nibble; the odd x after it uses the low nibble
      // of the same byte. Byte 0x30 gives 1, then 0.
      if ((x & 1) == 0) nibbles = in.get();
      solid = ((x & 1) == 0 ? nibbles >> 4 : nibbles) & 0x0F;
    } else if (s.bits == 8) {
      solid = in.get();
    } else {
      // The colour bytes are read and dropped; the fourth, alpha, decides.
      in.get(), in.get(), in.get();
      solid = in.get();
    }
    ok = in.good();
    out[x] = solid != 0;
  }
  files_->close(source);
  return ok;
}

bool Play::pick(int x, int y, int& found) {
  const Config& c = *config_;
  if (x < 0 || y < 0 || x >= c.width || y >= c.height) return false;
  // Cels are stored topmost first, so the first solid pixel found is the one the user sees.
  for (int i = 0; i < c.celCount; ++i) {
    const CelEntry& cel = c.cels[i];
    // `sets` is a bit mask: bit N is on when the cel belongs to set N.
    if (!cel.shape.usable || cel.unmapped || (cel.sets >> set_ & 1) == 0) continue;
    const Position p = placed(cel.object);
    const int cx = x - p.x - cel.shape.xOffset, cy = y - p.y - cel.shape.yOffset;
    if (cx < 0 || cy < 0 || cx >= cel.shape.width || cy >= cel.shape.height) continue;
    // A row that cannot be read counts as transparent, and the search goes on to the cels below.
    if (row(cel, cy, rows_[0]) && rows_[0][cx] != 0) {
      found = i;
      return true;
    }
  }
  return false;
}

// Tells whether an event's argument means this cel or object. #N compares objects; a name must
// equal the name of the cel itself, so another cel of the same object does not match. With `cel`
// negative the event concerns a whole object, and the name stands for the object it belongs to.
bool Play::matches(const Argument& a, int cel, int object) const {
  if (a.kind == Argument::Object) return a.n == object;
  if (a.kind != Argument::Text) return false;
  if (cel < 0) return object >= 0 && objectOf(a) == object;  // an object's event by a cel's name
  return sameName(config_->script.texts[a.n], config_->cels[cel].name);
}

// A name borne by several cels gives the object of the first. A name no cel bears, or an argument
// that is neither name nor object, gives -1, which callers must test before indexing.
int Play::objectOf(const Argument& a) const {
  if (a.kind == Argument::Object) return a.n;
  if (a.kind != Argument::Text) return -1;
  for (int i = 0; i < config_->celCount; ++i) {
    if (sameName(config_->script.texts[a.n], config_->cels[i].name)) return config_->cels[i].object;
  }
  return -1;
}

// Compares whole boxes, whatever cels are mapped or in the shown set. Edges are half-open: boxes
// spanning 0 to 10 and 10 to 20 do not overlap.
bool Play::overlapping(int a, int b) const {
  if (a < 0 || b < 0 || a == b) return false;
  const Box &ba = boxes_[a], &bb = boxes_[b];
  if (ba.left >= ba.right || bb.left >= bb.right) return false;  // no cel to draw
  const Position pa = placed(a), pb = placed(b);
  return pa.x + ba.left < pb.x + bb.right && pb.x + bb.left < pa.x + ba.right &&
         pa.y + ba.top < pb.y + bb.bottom && pb.y + bb.top < pa.y + ba.bottom;
}

// Looks for one playfield point where a shown cel of each argument is solid. It tries each pair of
// cels, reads just the rows of their overlap, and stops at the first common pixel. It overwrites
// both rows_ buffers.
bool Play::touching(const Argument& a, const Argument& b) {
  const Config& c = *config_;
  auto shown = [&](int i, const Argument& arg) {
    const CelEntry& cel = c.cels[i];
    return cel.shape.usable && !cel.unmapped && (cel.sets >> set_ & 1) != 0 &&
           matches(arg, i, cel.object);
  };
  for (int i = 0; i < c.celCount; ++i) {
    if (!shown(i, a)) continue;
    for (int j = 0; j < c.celCount; ++j) {
      if (j == i || !shown(j, b)) continue;
      const CelEntry &ci = c.cels[i], &cj = c.cels[j];
      const Position pi = placed(ci.object), pj = placed(cj.object);
      const int xi = pi.x + ci.shape.xOffset, yi = pi.y + ci.shape.yOffset;
      const int xj = pj.x + cj.shape.xOffset, yj = pj.y + cj.shape.yOffset;
      // The overlap, on the playfield: pixels off it touch nothing.
      const int x0 = std::max({xi, xj, 0}), y0 = std::max({yi, yj, 0});
      // Cels at x 10 and 25, both 20 wide, overlap from 25 up to 30: columns 15 to 19 of the first
      // against 0 to 4 of the second.
      const int x1 = std::min({xi + ci.shape.width, xj + cj.shape.width, c.width});
      const int y1 = std::min({yi + ci.shape.height, yj + cj.shape.height, c.height});
      for (int y = y0; y < y1 && x0 < x1; ++y) {
        work_ += rowBytes(ci.shape.width, ci.shape.bits) + rowBytes(cj.shape.width, cj.shape.bits);
        // work_ adds up over all the calls made for one event, so many contact handlers share the
        // one bound.
        if (work_ > MaxContactWork) return false;
        // An unreadable row gives up this pair of cels; the other pairs are still tried.
        if (!row(ci, y - yi, rows_[0]) || !row(cj, y - yj, rows_[1])) break;
        for (int x = x0; x < x1; ++x) {
          if (rows_[0][x - xi] != 0 && rows_[1][x - xj] != 0) return true;
        }
      }
    }
  }
  return false;
}

void Play::judgeBoxes(int object, int depth) {
  if (opening_) return;
  const Script& s = config_->script;
  for (int h = 0; h < s.handlerCount; ++h) {
    const Handler& handler = s.handlers[h];
    const Event e = handler.event;
    if (e != Event::In && e != Event::Out && e != Event::Stillin && e != Event::Stillout) continue;
    const int a = objectOf(handler.args[0]), b = objectOf(handler.args[1]);
    if (a != object && b != object) continue;
    const bool before = contact_[h];
    const bool now = overlapping(a, b);
    // Stored before the handler runs, because its actions may move the object and come back here
    // for the same handler, which must then compare with the new state.
    contact_[h] = now;
    // From outside to inside fires in, and the reverse out. Staying inside fires stillin, and
    // staying apart stillout.
    const bool fires = e == Event::In    ? !before && now
                       : e == Event::Out ? before && !now
                       : e == Event::Stillin ? before && now
                                             : !before && !now;
    if (fires) run(handler, depth + 1);
  }
}

// Called on a drop only, so a script's move leaves these verdicts alone; the comparison is with
// the last drop of either object, or with the opening.
void Play::judgeContacts(int object, int depth) {
  const Script& s = config_->script;
  for (int h = 0; h < s.handlerCount; ++h) {
    const Handler& handler = s.handlers[h];
    const Event e = handler.event;
    if (e != Event::Collide && e != Event::Apart) continue;
    if (objectOf(handler.args[0]) != object && objectOf(handler.args[1]) != object) continue;
    const bool before = contact_[h];
    const bool now = touching(handler.args[0], handler.args[1]);
    contact_[h] = now;
    if (e == Event::Collide ? !before && now : before && !now) run(handler, depth + 1);
  }
}

// Needed before each new cause: a stopped_ left from an earlier event would make fire() run
// nothing.
void Play::startEvent() {
  steps_ = 0;
  stopped_ = false;
  work_ = 0;
}

bool Play::step(std::uint32_t line) {
  if (stopped_) return false;
  // Action 100001 is refused and reported. After that stopped_ answers first, so the report is not
  // repeated as the nested calls unwind.
  if (++steps_ > MaxRunActions) {
    reports_->add(Problem::FkissTooLong, line, nullptr, MaxRunActions);
    stopped_ = true;
    return false;
  }
  return true;
}

// Runs all the handlers that match, in script order, so two with the same label or alarm number
// both run. The contact events are not matched here; the judge methods run those handlers
// directly.
void Play::fire(Event event, int depth, std::int32_t n, int cel, int object) {
  const Script& s = config_->script;
  for (int h = 0; h < s.handlerCount && !stopped_; ++h) {
    const Handler& handler = s.handlers[h];
    if (handler.event != event) continue;
    bool match = false;
    switch (event) {
      case Event::Initialize:
      case Event::Begin:
      case Event::End: match = true; break;
      case Event::Set:
      case Event::Col:
      case Event::Alarm:
      case Event::Label: match = handler.args[0].n == n; break;
      case Event::Press:
      case Event::Release:
      case Event::Catch:
      case Event::Drop:
      case Event::Fixcatch:
      case Event::Fixdrop:
      case Event::Unfix: match = matches(handler.args[0], cel, object); break;
      default: break;
    }
    if (match) run(handler, depth + 1);
  }
}

// For a variable, n is its index in variables_; for a number, n is the number itself.
std::int32_t Play::value(const Argument& a) const {
  return a.kind == Argument::Variable ? variables_[a.n] : a.n;
}

std::uint32_t Play::random(std::uint32_t range) {
  // xorshift32: never 0 from a start that is not 0.
  random_ ^= random_ << 13;
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  // The result lies in 0 to range - 1. A range of 0 gives 0 without dividing, though the generator
  // has still advanced.
  return range == 0 ? 0 : random_ % range;
}

void Play::arm(std::int32_t timer, std::int64_t ms, std::uint32_t line) {
  if (timer < 0 || timer >= MaxTimers) {
    reports_->add(Problem::BadTimer, line, nullptr, timer, MaxTimers);
    return;
  }
  // A delay of 0 or less disarms the timer. Arming one that is already running replaces its due
  // time.
  armed_[timer] = ms > 0;
  due_[timer] = now_ + static_cast<std::uint64_t>(ms > 0 ? ms : 0);
}

void Play::changeSet(int set, int depth) {
  // Asking for the set already shown does nothing, so a set(N) handler that calls changeset(N)
  // does not start itself again.
  if (set < 0 || set >= MaxSets || set == set_) return;
  set_ = set;
  if (held_) {
    // The held object goes on from its place in the set now shown.
    from_ = placed(config_->cels[heldCel_].object);
    atX_ = lastX_;
    atY_ = lastY_;
  }
  fire(Event::Set, depth, set);
}

void Play::changeGroup(int group, int depth) {
  // The group belongs to the shown set alone, and asking for its present group causes no col
  // event.
  if (group < 0 || group > 255 || group == config_->sets[set_].group) return;
  config_->sets[set_].group = static_cast<std::uint16_t>(group);
  fire(Event::Col, depth, group);
}

void Play::run(const Handler& handler, int depth) {
  Config& c = *config_;
  const Script& s = c.script;
  if (depth > MaxDepth) {
    reports_->add(Problem::FkissTooDeep, handler.line, eventName(handler.event), MaxDepth);
    return;
  }
  const Action* actions = s.actions + handler.first;
  const std::uint32_t count = handler.actions;
  // From action i, the index of the else (where `toElse`) or endif that
  // closes its block; `count` for none.
  auto closing = [&](std::uint32_t i, bool toElse) {
    // `open` counts inner blocks, so their else and endif are passed over. In ifequal, ifequal,
    // else, endif, else, endif (0 to 5), the search from 0 finds the else at 4, not the one at 2.
    int open = 0;
    for (std::uint32_t j = i + 1; j < count; ++j) {
      const Op op = actions[j].op;
      if (opensBlock(op)) {
        ++open;
      } else if (op == Op::Endif) {
        if (open == 0) return j;
        --open;
      } else if (op == Op::Else && open == 0 && toElse) {
        return j;
      }
    }
    return count;
  };
  for (std::uint32_t i = 0; i < count; ++i) {
    const Action& a = actions[i];
    // Counted before the action is done. When a nested event uses up the budget, this test also
    // ends the handlers that caused it.
    if (!step(a.line)) return;
    const Argument* arg = a.args;
    // The cels an action names: reported when there is none.
    auto eachCel = [&](const Argument& which, auto&& f) {
      bool found = false;
      // A name or an object may stand for several cels, and `f` is applied to each.
      for (int k = 0; k < c.celCount; ++k) {
        CelEntry& cel = c.cels[k];
        const bool named = which.kind == Argument::Object ? cel.object == which.n
                                                          : sameName(cel.name, s.texts[which.n]);
        if (!named) continue;
        found = true;
        f(cel);
      }
      if (!found) {
        reports_->add(Problem::FkissNoCel, a.line,
                      which.kind == Argument::Text ? s.texts[which.n] : nullptr,
                      which.kind == Argument::Object ? which.n : -1);
      }
    };
    auto object = [&](const Argument& which) {
      const int o = objectOf(which);
      // Called with an empty action just for its report that no cel has the name.
      if (o < 0) eachCel(which, [](CelEntry&) {});
      return o;
    };
    auto set = [&](std::int32_t v) { variables_[arg[0].n] = v; };
    // Read ahead for all actions, with 0 for a missing argument. Where these arguments are names
    // or objects, the case ignores x and y and goes to `arg` itself.
    const std::int32_t x = a.count > 1 ? value(arg[1]) : 0;
    const std::int32_t y = a.count > 2 ? value(arg[2]) : 0;
    switch (a.op) {
      case Op::Map: eachCel(arg[0], [](CelEntry& cel) { cel.unmapped = false; }); break;
      case Op::Unmap: eachCel(arg[0], [](CelEntry& cel) { cel.unmapped = true; }); break;
      case Op::Altmap: eachCel(arg[0], [](CelEntry& cel) { cel.unmapped = !cel.unmapped; }); break;
      case Op::Transparent:
        eachCel(arg[0], [&](CelEntry& cel) {
          // Added in 64 bits and clamped: 250 + 10 gives 255, and a huge x cannot overflow.
          const std::int64_t t = std::int64_t{cel.transparency} + x;
          cel.transparency = static_cast<std::uint8_t>(t < 0 ? 0 : t > 255 ? 255 : t);
        });
        break;
      case Op::Changeset: changeSet(value(arg[0]), depth); break;
      case Op::Changecol: changeGroup(value(arg[0]), depth); break;
      case Op::Move:
      case Op::Moveto:
      case Op::Moverandx:
      case Op::Moverandy: {
        const int o = object(arg[0]);
        if (o < 0) break;
        const Position p = placed(o);
        // Both ends count: -5 to 5 is a span of 11, and a range written backwards gives x. The
        // draw is also made for move and moveto, which ignore it, so making it conditional would
        // shift the random values that follow.
        const std::int64_t span = std::int64_t{y} - x + 1;
        const std::int32_t r =
            span > 0 ? wrap(bits(x) + random(static_cast<std::uint32_t>(span))) : x;
        const std::int64_t nx = a.op == Op::Move        ? std::int64_t{p.x} + x
                                : a.op == Op::Moveto    ? x
                                : a.op == Op::Moverandx ? std::int64_t{p.x} + r
                                                        : p.x;
        const std::int64_t ny = a.op == Op::Move        ? std::int64_t{p.y} + y
                                : a.op == Op::Moveto    ? y
                                : a.op == Op::Moverandy ? std::int64_t{p.y} + r
                                                        : p.y;
        // Limited before narrowing, so that adding the box's edge in place() cannot overflow an
        // int.
        moveBy(o, static_cast<int>(nx < -99999 ? -99999 : nx > 99999 ? 99999 : nx),
               static_cast<int>(ny < -99999 ? -99999 : ny > 99999 ? 99999 : ny), depth);
        break;
      }
      case Op::Movebyx:
      case Op::Movebyy: {
        const int o = object(arg[0]), by = object(arg[1]);
        if (o < 0 || by < 0) break;
        const Position p = placed(o), q = placed(by);
        const std::int32_t d = value(arg[2]);
        // One coordinate is taken from the other object plus an offset, and the other is kept:
        // with that object at x 120 and an offset of -10, movebyx puts this one at 110.
        moveBy(o, a.op == Op::Movebyx ? q.x + d : p.x, a.op == Op::Movebyy ? q.y + d : p.y, depth);
        break;
      }
      case Op::Setfix: {
        const int o = object(arg[0]);
        if (o < 0) break;
        const bool was = fix_[o] > 0;
        fix_[o] = x > 0 ? x : 0;
        // Fires only on the change from above 0 to 0; setting 0 on an object already free causes
        // nothing.
        if (was && fix_[o] == 0) fire(Event::Unfix, depth, 0, -1, o);
        break;
      }
      case Op::Timer: arm(value(arg[0]), x, a.line); break;
      case Op::Randomtimer:
        // The delay is x plus 0 to y: 100 and 50 give 100 to 150 ms.
        arm(value(arg[0]), std::int64_t{x} + (y > 0 ? random(bits(y) + 1) : 0), a.line);
        break;
      case Op::Nop:
      case Op::Quiet: break;
      case Op::Notify: {
        char text[16] = {};
        const char* shown = text;
        if (a.count > 0 && arg[0].kind == Argument::Text) {
          shown = s.texts[arg[0].n];
        } else if (a.count > 0) {
          // A number or a variable: its value.
          std::int64_t v = value(arg[0]);
          // Digits come out lowest first and are then copied in reverse. The longest value,
          // -2147483648, takes 11 characters and its ending 0, which fits; v is 64 bits wide so
          // that it can be negated.
          char digits[16];
          int n = 0;
          const bool negative = v < 0;
          if (negative) v = -v;
          do digits[n++] = static_cast<char>('0' + v % 10), v /= 10;
          while (v != 0);
          int k = 0;
          if (negative) text[k++] = '-';
          while (n > 0) text[k++] = digits[--n];
        }
        reports_->add(Problem::Notify, a.line, shown);
        break;
      }
      case Op::Let: set(x); break;
      case Op::Add: set(wrap(bits(x) + bits(y))); break;
      case Op::Sub: set(wrap(bits(x) - bits(y))); break;
      case Op::Mul: set(wrap(bits(x) * bits(y))); break;
      // Division by 0 gives 0. Division by -1 is an unsigned negation, since -2147483648 / -1
      // overflows in C++; here it gives -2147483648 again.
      case Op::Div: set(y == 0 ? 0 : y == -1 ? wrap(0u - bits(x)) : x / y); break;
      case Op::Mod: set(y == 0 || y == -1 ? 0 : x % y); break;
      case Op::Random: {
        const std::int64_t span = std::int64_t{y} - x + 1;
        set(span > 0 ? wrap(bits(x) + random(static_cast<std::uint32_t>(span))) : x);
        break;
      }
      case Op::Letfix: {
        const int o = object(arg[1]);
        set(o < 0 ? 0 : fix_[o]);
        break;
      }
      case Op::Letobjectx:
      case Op::Letobjecty: {
        const int o = object(arg[1]);
        const Position p = o < 0 ? Position{} : placed(o);
        set(a.op == Op::Letobjectx ? p.x : p.y);
        break;
      }
      case Op::Letset: set(set_); break;
      case Op::Letpal: set(c.sets[set_].group); break;
      case Op::Ifequal:
      case Op::Ifnotequal:
      case Op::Ifgreaterthan:
      case Op::Iflessthan: {
        const std::int32_t l = value(arg[0]), r = x;
        const bool holds = a.op == Op::Ifequal         ? l == r
                           : a.op == Op::Ifnotequal    ? l != r
                           : a.op == Op::Ifgreaterthan ? l > r
                                                       : l < r;
        // The loop's ++i then steps past the else or endif found. With neither, i lands beyond
        // count and the handler ends.
        if (!holds) i = closing(i, true);  // on after its else, or its endif
        break;
      }
      case Op::Else: i = closing(i, false); break;  // the end of a block that ran
      case Op::Endif: break;
      case Op::Ifmapped:
      case Op::Ifnotmapped: {
        bool mapped = false;
        // One mapped cel among those named is enough to count as mapped.
        eachCel(arg[0], [&](CelEntry& cel) { mapped = mapped || !cel.unmapped; });
        if (mapped == (a.op == Op::Ifmapped)) arm(x, y, a.line);
        break;
      }
      case Op::Iffixed:
      case Op::Ifnotfixed: {
        const int o = object(arg[0]);
        if (o >= 0 && (fix_[o] > 0) == (a.op == Op::Iffixed)) arm(x, y, a.line);
        break;
      }
      case Op::Goto:
      case Op::Gosub:
        // Checked here as well as in run(), so that the report carries the line of the jump and
        // this handler ends with it.
        if (depth + 1 > MaxDepth) {
          reports_->add(Problem::FkissTooDeep, a.line, opName(a.op), MaxDepth);
          return;
        }
        fire(Event::Label, depth, value(arg[0]));
        // A goto also runs its label as a nested call; what makes it a jump is that the rest of
        // this handler is dropped. After gosub the loop goes on.
        if (a.op == Op::Goto) return;
        break;
      // Ends this handler alone: one that reached it by gosub goes on, as do the event's other
      // handlers.
      case Op::Exitevent: return;
    }
  }
}

void Play::press(int x, int y) {
  if (held_ || config_ == nullptr) return;
  startEvent();
  int cel = 0;
  if (!pick(x, y, cel)) return;
  const int o = config_->cels[cel].object;
  // The hold and its starting points are set before any event, so an action that moves the object
  // during the press restarts the drag properly.
  held_ = true;
  heldCel_ = cel;
  from_ = placed(o);
  atX_ = lastX_ = x;
  atY_ = lastY_ = y;
  fire(Event::Press, 0, 0, cel, o);
  // Read after the press handlers, whose setfix may have changed it. With a fix of 2, the first
  // press leaves 1 and the object stays; the second brings 0, fires unfix, and can already drag
  // it.
  if (fix_[o] > 0) {
    --fix_[o];
    fire(Event::Fixcatch, 0, 0, cel, o);
    fire(Event::Catch, 0, 0, cel, o);
    if (fix_[o] == 0) fire(Event::Unfix, 0, 0, cel, o);
  } else {
    fire(Event::Catch, 0, 0, cel, o);
  }
}

void Play::move(int x, int y) {
  if (!held_) return;
  // Kept even when the object is fixed, since moveBy() and changeSet() restart a drag from this
  // point.
  lastX_ = x;
  lastY_ = y;
  const int o = config_->cels[heldCel_].object;
  if (fix_[o] != 0) return;
  // Reckoned from the start of the drag, not from the last move, so an object stopped at an edge
  // lines up with the pointer again when it returns. No contact is judged until the drop.
  place(o, from_.x + (x - atX_), from_.y + (y - atY_));
}

void Play::release(int x, int y) {
  if (!held_) return;
  move(x, y);
  // The final move needs the hold, so it comes first. Clearing the hold before the events lets the
  // drop's actions move the object without restarting a drag.
  held_ = false;
  startEvent();
  const int o = config_->cels[heldCel_].object;
  if (fix_[o] > 0) fire(Event::Fixdrop, 0, 0, heldCel_, o);
  fire(Event::Drop, 0, 0, heldCel_, o);
  judgeContacts(o, 0);
  judgeBoxes(o, 0);
  fire(Event::Release, 0, 0, heldCel_, o);
}

void Play::showSet(int set) {
  // The test for cels applies to the user's key; a script's changeset goes straight to changeSet()
  // and may show a set without any.
  if (config_ == nullptr || set < 0 || set >= MaxSets || !setHasCels(*config_, set)) return;
  startEvent();
  changeSet(set, 0);
}

void Play::showGroup(int group) {
  if (config_ == nullptr) return;
  startEvent();
  changeGroup(group, 0);
}

void Play::pass(std::uint32_t ms) {
  if (config_ == nullptr) return;
  const std::uint64_t until = now_ + ms;
  // One step of time is one event: its alarms share the bound on actions.
  startEvent();
  // The earliest timer is searched for anew each time, because an alarm may arm others that fall
  // due within this same step. The strict comparison gives the lower number on a tie.
  for (int fired = 0;; ++fired) {
    int next = -1;
    for (int t = 0; t < MaxTimers; ++t) {
      if (armed_[t] && due_[t] <= until && (next < 0 || due_[t] < due_[next])) next = t;
    }
    if (next < 0) break;
    if (fired == MaxAlarmsAtOnce || stopped_) {
      if (!stopped_) reports_->add(Problem::TimersBusy, 0, nullptr, MaxAlarmsAtOnce);
      for (int t = 0; t < MaxTimers; ++t) {
        // Timers left overdue are moved up to the end of this step, so the next call does not set
        // now_ back to an earlier time.
        if (armed_[t] && due_[t] < until) due_[t] = until;
      }
      break;
    }
    // The clock stands at the alarm's own due time while it runs, so repeated timers do not drift:
    // one due at 100 that arms itself for 50 is next due at 150, even in a step reaching 1000.
    now_ = due_[next];
    // Disarmed before its handlers run, so they can arm the same timer again.
    armed_[next] = false;
    work_ = 0;
    fire(Event::Alarm, 0, next);
  }
  now_ = until;
}

void Play::close() {
  if (config_ == nullptr) return;
  startEvent();
  fire(Event::End, 0);
}

}  // namespace zova::doll
