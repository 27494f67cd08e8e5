#pragma once

#include <cstdint>
#include <type_traits>

#include "target.h"

namespace zova {

class Console;

// The kind of an XERR: as wide as the build's int.
using ErrorKind = std::conditional_t<target::IntBits == 16, std::int16_t, std::int32_t>;

// Error kinds: the `type` of an XERR.
inline constexpr ErrorKind ErrorFatal = 1;
inline constexpr ErrorKind ErrorOpen = 2;
inline constexpr ErrorKind ErrorRead = 3;
inline constexpr ErrorKind ErrorBadFile = 4;
inline constexpr ErrorKind ErrorTooManyGroups = 5;
inline constexpr ErrorKind ErrorBadSwitch = 6;

// The one error record. Raised where a failure is found, handed by value to
// the recovery scope of the run sequence alone; nothing below it prints an
// error.
struct XERR {
  std::int32_t num = 0;  // secondary number: a system error number, or 0
  ErrorKind type = 0;    // one of the kinds above
};

// Leaves the innermost recovery scope with the record {num, type}. No
// destructor between here and the scope is sure to run: a scope releases
// what it holds itself, on both of its paths.
[[noreturn]] void raise(ErrorKind type, std::int32_t num = 0);

// Runs body(context) as a recovery scope. True when it returned; false when
// it raised, with the record in `caught`. A C++ try/catch on hosted builds, a
// non-local jump where there are no exceptions.
bool runProtected(void (*body)(void*), void* context, XERR& caught);

// The same for any callable: recover([&] { ... }, caught).
template <class Body>
bool recover(Body&& body, XERR& caught) {
  using Callable = std::remove_reference_t<Body>;
  return runProtected([](void* b) { (*static_cast<Callable*>(b))(); }, &body, caught);
}

// Prints the report of the record's kind; every report ends with a line end.
// Kinds with no text of their own, and ErrorFatal, add "type=T num=N".
void reportError(Console& console, const XERR& error);

}  // namespace zova
