#include "imports.h"
#include "messages/error.h"

// The module has no C++ exceptions and no setjmp: a recovery scope is a
// JavaScript try around a call back into the module, and a raise throws
// there, unwinding the module's frames. The record waits here meanwhile.

namespace zova {
namespace {

XERR raised;

}  // namespace

void raise(ErrorKind type, std::int32_t num) {
  raised = XERR{num, type};
  web::importRaise();
}

bool runProtected(void (*body)(void*), void* context, XERR& caught) {
  if (web::importProtect(body, context) != 0) return true;
  caught = raised;
  return false;
}

}  // namespace zova

ZOVA_EXPORT("zova_invoke") void zovaInvoke(void (*body)(void*), void* context) { body(context); }
