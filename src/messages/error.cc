#include "messages/error.h"

#include "messages/texts.h"
#include "palette/format.h"

namespace zova {
namespace {

void printNumbers(Console& console, const XERR& error) {
  // A plain line end: a report flushes with the line that follows it.
  console << "type=" << std::int32_t{error.type} << " num=" << error.num << "\n";
}

}  // namespace

void reportError(Console& console, const XERR& error) {
  switch (error.type) {
    case ErrorFatal:
      console << text(Text::ErrorFatal);
      printNumbers(console, error);
      return;
    case ErrorOpen: console << text(Text::ErrorOpen); return;
    case ErrorRead: console << text(Text::ErrorRead); return;
    case ErrorBadFile: console << text(Text::ErrorBadFile); return;
    case ErrorTooManyGroups:
      console << text(Text::ErrorTooManyGroupsBefore) << std::int32_t{MaxGroups}
              << text(Text::ErrorTooManyGroupsAfter);
      return;
    case ErrorBadSwitch: console << text(Text::ErrorBadSwitch); return;
    default:
      console << text(Text::ErrorUndefined);
      printNumbers(console, error);
      return;
  }
}

}  // namespace zova
