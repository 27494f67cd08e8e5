#include "messages/error.h"

namespace zova {
namespace {

struct Scope {
  void* jump[5];  // of __builtin_setjmp
  Scope* outer;
};

// The innermost recovery scope, and the record on its way there:
// __builtin_setjmp returns 1, not a value of its own. raise() makes the
// outer scope the innermost before it jumps: on the landing path clang takes
// memory to be as it was when __builtin_setjmp returned, and drops a store
// of the value it had then.
Scope* innermost = nullptr;
XERR raised;

}  // namespace

void raise(ErrorKind type, std::int32_t num) {
  Scope* const scope = innermost;
  if (scope == nullptr) {
    asm volatile("int $0x21" : : "a"(0x4CFF));
    __builtin_unreachable();
  }
  innermost = scope->outer;
  raised = XERR{num, type};
  __builtin_longjmp(scope->jump, 1);
}

bool runProtected(void (*body)(void*), void* context, XERR& caught) {
  Scope scope;
  scope.outer = innermost;
  if (__builtin_setjmp(scope.jump) != 0) {
    caught = raised;
    return false;
  }
  innermost = &scope;
  body(context);
  innermost = scope.outer;
  return true;
}

}  // namespace zova
