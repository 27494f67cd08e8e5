#pragma once

#include <cstdint>
#include <string_view>

#include "messages/console.h"

namespace zova {

// The languages of the texts. A console build prints one of them, chosen
// when it is built (ZOVA_ENGLISH_MESSAGES); the web module holds both.
enum class Language {
  Japanese,  // Shift-JIS, or UTF-8 in a build made with ZOVA_UTF8_MESSAGES
  English,   // plain ASCII
};

#ifdef ZOVA_ENGLISH_MESSAGES
inline constexpr Language BuildLanguage = Language::English;
#else
inline constexpr Language BuildLanguage = Language::Japanese;
#endif

// Every fixed text the program prints, in console bytes. The English texts
// that follow a name begin with ": ".
enum class Text {
  Analysing,        // after a file name: analysing...
  Skipping,         // after a file name: skipped
  Writing,          // after the output name: writing...
  LegacyFormat,     // headerless palette file
  ReservedNotZero,  // reserved header bytes set; reading on
  SkipCountBefore,  // "the first N groups of every file are skipped",
  SkipCountAfter,   //   around the number N
  InfoGroups,       // summary line, before the group count
  InfoColors,       //   before the colour count
  InfoBits,         //   before the depth
  ErrorFatal,
  ErrorOpen,
  ErrorRead,
  ErrorBadFile,
  ErrorTooManyGroupsBefore,  // around the number of groups a store holds
  ErrorTooManyGroupsAfter,
  ErrorBadSwitch,
  ErrorUndefined,
};

// The text of kind `t` in the build's language, or in `language`; empty for
// a value that is no kind.
std::string_view text(Text t);
std::string_view text(Text t, Language language);

// The word that usage line 1 ends with: the platform of this build.
std::string_view platformWord();

// The usage text, seven lines, each ended; in the build's language, or in
// `language`. Lines 1 and 2 are the same in both.
void printUsage(Console& console);
void printUsage(Console& console, Language language);

// "groups = G  colours = C  bits per colour = B" in the build's language,
// then ends the line.
void printPaletteInfo(Console& console, std::uint16_t groups, std::uint16_t colors,
                      std::uint8_t bits);

}  // namespace zova
