#include "exchange/problem.h"

#include "exchange/format.h"
#include "exchange/notes.h"
#include "exchange/text.h"
#include "messages/error.h"
#include "palette/format.h"

namespace zova::exchange {

void fail(Report& report, Problem problem, std::uint32_t line, std::uint32_t a, std::uint32_t b) {
  report = {problem, line, a, b};
  raise(ErrorBadFile, static_cast<std::int32_t>(line));
}

void printReport(Console& console, const char* name, const Report& r) {
  console << name << ": ";
  if (r.line != 0) console << "line " << r.line << ": ";
  switch (r.problem) {
    case Problem::None: console << "no problem"; break;
    case Problem::UnknownFormat:
      console << "unknown palette format (give a .kcf, .pal, .gpl, .act, .aco, .txt, .hex, .png, .gif or .ase "
                 "file)";
      break;
    case Problem::UnknownPal: console << "neither a JASC-PAL nor a RIFF palette"; break;
    case Problem::ReadFailed: console << "cannot be read"; break;
    case Problem::EndsEarly: console << "the file ends early"; break;
    case Problem::NoColors: console << "no colours"; break;
    case Problem::TooManyColors:
      if (r.a != 0) console << r.a << " colours, ";
      console << "more than 256 colours";
      break;
    case Problem::LineTooLong:
      console << "longer than " << std::uint32_t{MaxLineBytes} << " bytes";
      break;
    case Problem::NotText: console << "a control character, not text"; break;
    case Problem::BadSignature: console << "does not begin with the format's signature"; break;
    case Problem::BadVersion:
      console << "a version of the format that is not known";
      if (r.a != 0) console << " (" << r.a << ")";
      break;
    case Problem::BadCount: console << "not a colour count"; break;
    case Problem::CountDisagrees:
      console << "the file gives " << r.a << (r.a == 1 ? " colour" : " colours") << " but holds "
              << r.b;
      break;
    case Problem::BadColor: console << "not a colour"; break;
    case Problem::OutOfRange:
      if (r.a != 0) {
        console << r.a << " is above 255";
      } else {
        console << "a number above 255";
      }
      break;
    case Problem::BadColumns: console << "not a column count from 0 to 256"; break;
    case Problem::ActSize: console << r.a << " bytes; an .act file has 768 or 772"; break;
    case Problem::ActCount: console << "the trailer gives " << r.a << " colours"; break;
    case Problem::ActTransparent:
      console << "the trailer gives colour " << r.a << " as transparent, past the 256 of the table";
      break;
    case Problem::AcoColorSpace: {
      // Photoshop's colour spaces by their numbers.
      static constexpr const char* spaces[] = {"RGB",  "HSB",      "CMYK", "Pantone", "Focoltone",
                                               "Trumatch", "Toyo", "Lab",  "grey",    "wide CMYK",
                                               "HKS"};
      console << "colour " << r.b << " is in ";
      if (r.a < sizeof spaces / sizeof spaces[0]) {
        console << "the " << spaces[r.a] << " colour space";
      } else {
        console << "colour space " << r.a;
      }
      console << ", which is not read (RGB, HSB, CMYK and grey are)";
      break;
    }
    case Problem::AcoTrailing: console << "bytes after the last colour"; break;
    case Problem::RiffForm: console << "a RIFF file, but not a palette"; break;
    case Problem::RiffNoData: console << "a RIFF palette without its data chunk"; break;
    case Problem::RiffSize: console << "a chunk longer than the file"; break;
    case Problem::ChunkCrc:
    case Problem::PngHeader:
    case Problem::PngChunk:
    case Problem::PngNoPalette:
    case Problem::PngPalette:
    case Problem::PngTooLarge:
    case Problem::PngPicture:
    case Problem::PngNoPixels:
    case Problem::PngData:
    case Problem::PngAdler:
    case Problem::PngDataSize:
    case Problem::PngInterlaced:
    case Problem::NoImageRoom:
    case Problem::GifNoTable:
    case Problem::GifBlock:
    case Problem::AseColorSpace:
    case Problem::AseBlock:
    case Problem::AseBadNumber:
      if constexpr (ImageFormatsBuilt) {
        printImageProblem(console, r);
      } else {
        console << "ZOVAPAL.COM has no room for PNG, GIF and .ase";
      }
      break;
  }
  console << ".";
  console.endLine();
}

bool sayFit(Console& console, const char* name, std::uint32_t total, unsigned split, bool keep,
            bool toKcf, std::uint32_t most) {
  if (toKcf && split != 0) {
    // A palette that fills one group is not split: nothing to say.
    if (total <= split) return true;
    const std::uint32_t full = total / split;
    const std::uint32_t rest = total % split;
    console << name << ": split into " << full + (rest != 0 ? 1 : 0) << " groups";
    if (rest == 0) {
      console << " of " << std::uint32_t{split} << " colours.";
    } else {
      console << ": " << full << " of " << std::uint32_t{split} << " colours and 1 of " << rest
              << ".";
    }
    console.endLine();
    return true;
  }
  if (toKcf) most = MaxColors;
  if (keep && total > std::uint32_t{MaxColors}) {
    console << name << ": the first 256 of " << total << " colours kept.";
    console.endLine();
    return true;
  }
  if (total <= most) return true;
  console << name << ": " << total << " colours, more than " << most << ": give ";
  if (toKcf) console << "-s16 or -s256 to split them into groups, or ";
  console << "-k to keep the first 256.";
  console.endLine();
  return false;
}

void printNotices(Console& console, const char* name, const Palette& p, Format format) {
  const auto say = [&](const char* what) {
    console << name << ": " << what;
    console.endLine();
  };
  if ((p.notices & Notice::Blanked) != 0) {
    say("control characters in its names made blanks.");
  }
  if ((p.notices & Notice::Columns) != 0) {
    say("its Columns: line is not a count from 0 to 256: taken as 16.");
  }
  if ((p.notices & Notice::Cmyk) != 0) {
    console << name << ": " << p.converted << " CMYK "
            << (p.converted == 1 ? "colour" : "colours") << " converted as 255 x (1 - ink) x (1 - K).";
    console.endLine();
  }
  // KiSS's transparent colour is colour 0.
  if (p.hasTransparent && p.transparent != 0xFFFF && format != Format::Act &&
      (format != Format::Kcf || p.transparent != 0)) {
    console << name << ": transparent colour " << std::uint32_t{p.transparent} << " not kept (";
    if (format == Format::Kcf) {
      console << "KiSS's transparent colour is colour 0).";
    } else {
      console << "a " << describe(format) << " has none).";
    }
    console.endLine();
  }
}


}  // namespace zova::exchange
