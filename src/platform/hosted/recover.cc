#include "messages/error.h"

namespace zova {

void raise(ErrorKind type, std::int32_t num) { throw XERR{num, type}; }

bool runProtected(void (*body)(void*), void* context, XERR& caught) {
  try {
    body(context);
    return true;
  } catch (XERR error) {
    caught = error;
    return false;
  }
}

}  // namespace zova
