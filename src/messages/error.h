#pragma once

#include <cstdint>
#include <ostream>

namespace zova {

// Error kinds: the `type` of an XERR.
inline constexpr int ErrorFatal = 1;
inline constexpr int ErrorOpen = 2;
inline constexpr int ErrorRead = 3;
inline constexpr int ErrorBadFile = 4;
inline constexpr int ErrorTooManyGroups = 5;
inline constexpr int ErrorBadSwitch = 6;

// The one error record. Raised by value where a failure is found, caught by
// value by the run sequence alone; nothing below it prints an error.
struct XERR {
  std::int32_t num = 0;  // secondary number: an OS error number, or 0
  int type = 0;          // one of the kinds above
};

[[noreturn]] inline void raise(int type, std::int32_t num = 0) { throw XERR{num, type}; }

// Prints the report of the record's kind; every report ends with a line end.
// Kinds with no text of their own, and ErrorFatal, add "type=T num=N".
void reportError(std::ostream& console, const XERR& error);

}  // namespace zova
