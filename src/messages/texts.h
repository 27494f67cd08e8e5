#pragma once

#include <cstdint>
#include <string_view>

#include "messages/console.h"

namespace zova {

// Every fixed text the program prints, in console bytes (Shift-JIS, or UTF-8
// in a build made with ZOVA_UTF8_MESSAGES).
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

std::string_view text(Text t);

// The word that usage line 1 ends with: the platform of this build.
std::string_view platformWord();

void printUsage(Console& console);

// "groups = G  colours = C  bits per colour = B", then ends the line.
void printPaletteInfo(Console& console, std::uint16_t groups, std::uint16_t colors,
                      std::uint8_t bits);

}  // namespace zova
