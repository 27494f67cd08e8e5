#include "doll/draw.h"

#include "doll/cel.h"
#include "messages/console.h"
#include "messages/error.h"
#include "palette/reader.h"
#include "stream.h"

namespace zova::doll {
namespace {

// The palette reader's summary lines are not the doll's business.
class NullSink final : public Sink {
 public:
  bool write(const unsigned char*, std::size_t, std::int32_t&) override { return true; }
};

// A file of the doll, closed on every path of its scope.
class OpenFile {
 public:
  OpenFile(DollFiles& files, const char* name, DollFiles::Origin origin)
      : files_(files), source_(files.open(name, origin)) {}
  ~OpenFile() {
    if (source_ != nullptr) files_.close(source_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  Source* source() const { return source_; }

 private:
  DollFiles& files_;
  Source* source_;
};

// As a viewer blends: the difference scaled, the division truncated toward
// zero (C++'s integer division), so a darker top rounds up, a lighter down.
std::uint8_t blend(int top, int below, int alpha) {
  return static_cast<std::uint8_t>(below + (top - below) * alpha / 255);
}

// What reading a palette file came to, for the lines that name it again.
struct PaletteOutcome {
  bool reported = false;
  Problem problem = Problem::FileOpen;
  std::int32_t a = 0, b = 0, c = 0;
};

// The file palette line `p` is drawn from: its own, or its replacement's.
const char* paletteSource(const Config& config, int p, const Replacement* replacements, int count,
                          DollFiles::Origin& origin) {
  const char* name = config.palettes[p].name;
  origin = DollFiles::Origin::Doll;
  for (int r = 0; r < count; ++r) {
    if (sameName(replacements[r].from, config.palettes[p].name)) {
      name = replacements[r].to;
      origin = DollFiles::Origin::Caller;
    }
  }
  return name;
}

// Reads palette file `p` (or its replacement) and keeps the group the set
// draws of it in scratch.colors[p]. A file an earlier line named is not
// read again: its colours and its reports are that line's.
void loadPalette(const Config& config, int p, const Replacement* replacements, int count,
                 bool asked, DollFiles& files, SetInfo& info, DollScratch& scratch,
                 Reports& reports, PaletteOutcome* outcomes) {
  const PaletteEntry& entry = config.palettes[p];
  DollFiles::Origin origin;
  const char* name = paletteSource(config, p, replacements, count, origin);
  Rgb* colors = scratch.colors[p];
  PaletteOutcome& outcome = outcomes[p];
  outcome = PaletteOutcome{};
  auto report = [&](Problem problem, std::int32_t a = 0, std::int32_t b = 0, std::int32_t c = 0) {
    outcome = PaletteOutcome{true, problem, a, b, c};
    reports.add(problem, entry.line, name, a, b, c);
  };
  for (int q = 0; q < p; ++q) {
    DollFiles::Origin before;
    const char* other = paletteSource(config, q, replacements, count, before);
    const bool same = before == origin && (origin == DollFiles::Origin::Doll
                                               ? sameName(other, name)
                                               : sameText(other, name));
    if (!same) continue;
    for (int c = 0; c < MaxColors; ++c) colors[c] = scratch.colors[q][c];
    info.groupCount[p] = info.groupCount[q];
    info.colorCount[p] = info.colorCount[q];
    info.bitsPerColor[p] = info.bitsPerColor[q];
    info.groupDrawn[p] = info.groupDrawn[q];
    if (outcomes[q].reported) {
      report(outcomes[q].problem, outcomes[q].a, outcomes[q].b, outcomes[q].c);
    }
    return;
  }
  for (int c = 0; c < MaxColors; ++c) colors[c] = Rgb{};
  info.groupCount[p] = info.colorCount[p] = info.groupDrawn[p] = 0;
  info.bitsPerColor[p] = 0;

  if (origin == DollFiles::Origin::Doll && !staysInside(name)) {
    report(Problem::OutsideDoll);
    return;
  }
  // The file is closed outside the recovery scope: a raise skips destructors.
  Source* const file = files.open(name, origin);
  if (file == nullptr) {
    report(files.refusal());
    return;
  }
  clearStore(scratch.store);
  NullSink sink;
  unsigned char lineBuffer[16];
  OutStream out(sink, lineBuffer, sizeof lineBuffer);
  Console console(out);
  XERR error;
  const bool read = recover(
      [&] {
        InStream in(*file, scratch.buffer, sizeof scratch.buffer);
        readPalette(in, scratch.store, console);
      },
      error);
  files.close(file);
  if (!read) {
    report(Problem::PaletteRejected, error.type);
    return;
  }
  const KcfHeader& h = scratch.store.header;
  int group = info.group;
  if (h.groupCount == 0) {
    report(Problem::NoGroups);
    group = 0;
  } else if (group >= h.groupCount) {
    report(Problem::FewerGroups, h.groupCount, group, asked);
    group = 0;
  }
  info.groupCount[p] = h.groupCount;
  info.colorCount[p] = h.colorCount;
  info.bitsPerColor[p] = h.bitsPerColor;
  info.groupDrawn[p] = static_cast<std::uint16_t>(group);
  if (h.groupCount == 0) return;
  for (int c = 0; c < MaxColors; ++c) colors[c] = scratch.store.colorTable[group][c];
}

struct Placed {
  int x0, y0;  // the cel's top left corner on the playfield
};

// Draws the pixels of cel number `i`, whose file's stream stands at its
// first pixel.
void drawPixels(InStream& in, const Config& config, int i, Placed at, const Rgb* colors,
                int colorCount, Canvas& canvas, Reports& reports) {
  const CelEntry& cel = config.cels[i];
  const CelShape& s = cel.shape;
  const int W = canvas.width, H = canvas.height;
  const int opacity = 255 - cel.transparency;
  const std::uint16_t mark = static_cast<std::uint16_t>(i + 1);
  bool beyond = false;
  for (int y = 0; y < s.height; ++y) {
    const int py = at.y0 + y;
    if (py >= H) return;
    const std::uint32_t bytes = rowBytes(s.width, s.bits);
    if (py < 0) {
      if (in.skip(bytes) != bytes) return;
      continue;
    }
    int nibbles = 0;  // the byte holding two 4-bit pixels, while one is left
    for (int x = 0; x < s.width; ++x) {
      int value = 0;
      Rgb top{};
      int alpha = opacity;
      if (s.bits == 4) {
        if ((x & 1) == 0) {
          nibbles = in.get();
          value = nibbles >> 4 & 0x0F;
        } else {
          value = nibbles & 0x0F;
        }
      } else if (s.bits == 8) {
        value = in.get();
      } else {
        const int b = in.get(), g = in.get(), r = in.get(), a = in.get();
        top = Rgb{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                  static_cast<std::uint8_t>(b)};
        alpha = (a & 0xFF) * opacity / 255;
      }
      if (!in.good()) return;
      const int px = at.x0 + x;
      if (px < 0 || px >= W) continue;
      if (s.bits != 32) {
        if (value == 0) continue;
        if (value >= colorCount && !beyond) {
          beyond = true;
          reports.add(Problem::ColorBeyond, cel.line, cel.name, value, colorCount);
        }
        top = value < colorCount ? colors[value] : Rgb{};
      }
      if (alpha == 0) continue;
      const std::size_t at3 = (static_cast<std::size_t>(py) * W + px) * 3;
      std::uint8_t* out = canvas.rgb + at3;
      if (alpha == 255) {
        out[0] = top.r;
        out[1] = top.g;
        out[2] = top.b;
      } else {
        out[0] = blend(top.r, out[0], alpha);
        out[1] = blend(top.g, out[1], alpha);
        out[2] = blend(top.b, out[2], alpha);
      }
      const std::size_t pixel = at3 / 3;
      if (canvas.cel != nullptr) canvas.cel[pixel] = mark;
      if (canvas.index != nullptr) canvas.index[pixel] = static_cast<std::uint8_t>(value);
    }
  }
}

// Where each object of set `set` stands once kept inside the playfield, in
// scratch.placed; an object without a position stands at 0,0.
void placeObjects(const Config& config, int set, const Canvas& canvas, DollScratch& scratch,
                  Reports& reports) {
  const SetEntry& entry = config.sets[set];
  int objects = 0;  // 1 + the largest object number of a cel
  for (int i = 0; i < config.celCount; ++i) {
    const int o = config.cels[i].object;
    for (; objects <= o; ++objects) {
      scratch.right[objects] = scratch.bottom[objects] = 0;
      scratch.shown[objects] = false;
    }
  }
  for (int i = 0; i < config.celCount; ++i) {
    const CelEntry& cel = config.cels[i];
    if (!cel.shape.usable) continue;
    const int o = cel.object;
    const int right = cel.shape.xOffset + cel.shape.width;
    const int bottom = cel.shape.yOffset + cel.shape.height;
    if (right > scratch.right[o]) scratch.right[o] = right;
    if (bottom > scratch.bottom[o]) scratch.bottom[o] = bottom;
    if ((cel.sets >> set & 1) != 0) scratch.shown[o] = true;
  }
  for (int o = 0; o < objects; ++o) {
    const Position given = entry.positions[o];
    int x = given.given ? given.x : 0;
    int y = given.given ? given.y : 0;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (x + scratch.right[o] > canvas.width && scratch.right[o] <= canvas.width) {
      x = canvas.width - scratch.right[o];
    }
    if (y + scratch.bottom[o] > canvas.height && scratch.bottom[o] <= canvas.height) {
      y = canvas.height - scratch.bottom[o];
    }
    if (scratch.shown[o] && given.given && (x != given.x || y != given.y)) {
      reports.add(Problem::ObjectMoved, entry.line, nullptr, o, set, x, y);
    }
    scratch.placed[o] = Position{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), true};
  }
}

}  // namespace

Source* PlatformDollFiles::open(const char* name, Origin origin) {
  refusal_ = Problem::FileOpen;
  if (file_ != platform::NoFile) return nullptr;
  file_ = openFile(name, origin);
  if (file_ == platform::NoFile) return nullptr;
  device_ = FileDevice(file_);
  return &device_;
}

void PlatformDollFiles::close(Source*) {
  if (file_ != platform::NoFile) platform::close(file_);
  file_ = platform::NoFile;
}

platform::File PlatformDollFiles::openFile(const char* name, Origin) {
  return platform::openRead(name);
}

int setsOf(const Config& config) {
  int count = 1;
  for (int s = 1; s < MaxSets; ++s) {
    if (setHasCels(config, s)) count = s + 1;
  }
  return count;
}

bool staysInside(const char* name) {
  auto separator = [](char c) { return c == '/' || c == '\\'; };
  if (separator(name[0]) || (name[0] != '\0' && name[1] == ':')) return false;
  for (const char* part = name; *part != '\0';) {
    const char* end = part;
    while (*end != '\0' && !separator(*end)) ++end;
    if (end - part == 2 && part[0] == '.' && part[1] == '.') return false;
    part = *end != '\0' ? end + 1 : end;
  }
  return true;
}

bool setHasCels(const Config& config, int set) {
  if (set < 0 || set >= MaxSets || (config.setCount == 0 && set > 0)) return false;
  for (int i = 0; i < config.celCount; ++i) {
    if ((config.cels[i].sets >> set & 1) != 0) return true;
  }
  return false;
}

void checkCels(Config& config, DollFiles& files, DollScratch& scratch, Reports& reports) {
  // What each line's file came to, for the lines that name it again.
  struct Outcome {
    bool reported;
    Problem problem;
  };
  Outcome outcomes[MaxCels];
  std::uint64_t left = MaxDollPixelBytes;
  for (int i = 0; i < config.celCount; ++i) {
    CelEntry& cel = config.cels[i];
    cel.shape = CelShape{};
  }
  for (int i = 0; i < config.celCount; ++i) {
    CelEntry& cel = config.cels[i];
    Outcome& outcome = outcomes[i];
    outcome = Outcome{false, Problem::FileOpen};
    auto report = [&](Problem problem) {
      outcome = Outcome{true, problem};
      reports.add(problem, cel.line, cel.name);
    };
    int same = 0;
    while (same < i && !sameName(config.cels[same].name, cel.name)) ++same;
    bool tooMuch = false;
    if (same < i) {
      cel.shape = config.cels[same].shape;
      if (outcomes[same].reported) report(outcomes[same].problem);
    } else if (!staysInside(cel.name)) {
      report(Problem::OutsideDoll);
    } else {
      OpenFile file(files, cel.name, DollFiles::Origin::Doll);
      if (file.source() == nullptr) {
        report(files.refusal());
      } else {
        InStream in(*file.source(), scratch.buffer, sizeof scratch.buffer);
        switch (checkCel(in, cel.shape, left)) {
          case CelCheck::Ok: left -= pixelBytes(cel.shape); break;
          case CelCheck::Short: report(Problem::CelShort); break;
          case CelCheck::NotACel: report(Problem::NotACel); break;
          case CelCheck::TooLarge: tooMuch = true; break;
        }
      }
    }
    if (cel.shape.usable) {
      int shown = 0;
      for (int s = 0; s < MaxSets; ++s) shown += cel.sets >> s & 1;
      const std::uint64_t cost = pixelBytes(cel.shape) * static_cast<unsigned>(shown);
      tooMuch = cost > left;
      if (!tooMuch) left -= cost;
    }
    if (tooMuch) {
      reports.add(Problem::TooMuchWork, cel.line, cel.name,
                  static_cast<std::int32_t>(MaxDollPixelBytes >> 20));
      for (int j = i; j < config.celCount; ++j) config.cels[j].shape.usable = false;
      return;
    }
  }
}

bool loadDoll(const char* cnfName, DollFiles& files, Config& config, DollScratch& scratch,
              Reports& reports) {
  {
    OpenFile file(files, cnfName, DollFiles::Origin::Caller);
    if (file.source() == nullptr) {
      reports.add(Problem::CnfOpen, 0);
      config.celCount = config.paletteCount = config.setCount = 0;
      return false;
    }
    InStream in(*file.source(), scratch.buffer, sizeof scratch.buffer);
    readConfig(in, config, scratch.line, reports);
  }
  checkCels(config, files, scratch, reports);
  return true;
}

bool drawSet(const Config& config, int set, const Replacement* replacements, int replacementCount,
             DollFiles& files, Canvas& canvas, SetInfo& info, DollScratch& scratch,
             Reports& reports, int group) {
  canvas.width = canvas.height = 0;
  if (set < 0 || set >= MaxSets || group < SetGroup || group > 255) return false;
  const std::size_t pixels = static_cast<std::size_t>(config.width) * config.height;
  if (pixels > canvas.capacity) {
    reports.add(Problem::PlayfieldTooLarge, 0, nullptr, config.width, config.height);
    return false;
  }
  canvas.width = config.width;
  canvas.height = config.height;

  const SetEntry& entry = config.sets[set];
  // The sets after the last "$" line, shown by their cels without a line
  // of their own, are drawn without a word.
  if (!entry.given && config.setCount == 0) {
    reports.add(Problem::NoSetLine, 0, nullptr, set, group != SetGroup);
  }
  if (!setHasCels(config, set)) reports.add(Problem::EmptySet, entry.line, nullptr, set);
  info.group = group != SetGroup ? group : entry.group;
  for (int r = 0; r < replacementCount; ++r) {
    bool used = false;
    for (int p = 0; p < config.paletteCount; ++p)
      used = used || sameName(replacements[r].from, config.palettes[p].name);
    if (!used) reports.add(Problem::UnusedReplacement, 0, replacements[r].from);
  }
  PaletteOutcome outcomes[MaxPaletteFiles];
  for (int p = 0; p < config.paletteCount; ++p) {
    loadPalette(config, p, replacements, replacementCount, group != SetGroup, files, info, scratch,
                reports, outcomes);
  }
  if (config.paletteCount == 0) reports.add(Problem::NoPaletteFile, 0);

  const Rgb ground = config.paletteCount > 0 ? scratch.colors[0][0] : Rgb{};
  for (std::size_t i = 0; i < pixels; ++i) {
    canvas.rgb[3 * i] = ground.r;
    canvas.rgb[3 * i + 1] = ground.g;
    canvas.rgb[3 * i + 2] = ground.b;
    if (canvas.cel != nullptr) canvas.cel[i] = 0;
    if (canvas.index != nullptr) canvas.index[i] = 0;
  }

  placeObjects(config, set, canvas, scratch, reports);
  for (int i = config.celCount - 1; i >= 0; --i) {
    const CelEntry& cel = config.cels[i];
    if ((cel.sets >> set & 1) == 0 || !cel.shape.usable || cel.unmapped) continue;
    if (!entry.positions[cel.object].given && entry.given) {
      reports.add(Problem::NoPosition, entry.line, nullptr, cel.object, set);
    }
    const Position position = scratch.placed[cel.object];
    int p = cel.palette;
    if (p >= config.paletteCount) {
      reports.add(Problem::PaletteBeyond, cel.line, cel.name, p, config.paletteCount);
      p = 0;
    }
    const Placed at{position.x + cel.shape.xOffset, position.y + cel.shape.yOffset};
    const int right = at.x0 + cel.shape.width, bottom = at.y0 + cel.shape.height;
    if (cel.shape.width == 0 || cel.shape.height == 0) continue;
    if (right <= 0 || bottom <= 0 || at.x0 >= canvas.width || at.y0 >= canvas.height) {
      reports.add(Problem::CelOutside, cel.line, cel.name);
      continue;
    }
    if (at.x0 < 0 || at.y0 < 0 || right > canvas.width || bottom > canvas.height) {
      reports.add(Problem::CelPartlyOutside, cel.line, cel.name);
    }
    OpenFile file(files, cel.name, DollFiles::Origin::Doll);
    if (file.source() == nullptr) {
      reports.add(files.refusal(), cel.line, cel.name);
      continue;
    }
    InStream in(*file.source(), scratch.buffer, sizeof scratch.buffer);
    if (in.skip(cel.shape.dataOffset) != cel.shape.dataOffset) continue;
    const int colorCount = config.paletteCount > 0 ? info.colorCount[p] : 0;
    drawPixels(in, config, i, at, scratch.colors[p], colorCount, canvas, reports);
  }
  return true;
}

}  // namespace zova::doll
