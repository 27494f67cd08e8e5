#include "platform.h"

#include <cstring>

#include "imports.h"

namespace zova::platform {

using namespace web;

File console() { return importConsole(); }

File openRead(const char* name) {
  const std::int32_t file = importOpenRead(name, std::strlen(name));
  return file < 0 ? NoFile : file;
}

std::ptrdiff_t read(File file, void* to, std::size_t size) {
  return importRead(static_cast<std::int32_t>(file), to, size);
}

bool write(File file, const void* from, std::size_t size, std::int32_t& error) {
  error = importWrite(static_cast<std::int32_t>(file), from, size);
  return error == 0;
}

void close(File file) { importClose(static_cast<std::int32_t>(file)); }

bool isExistingFile(const char* name) {
  return importIsFile(name, std::strlen(name)) != 0;
}

File createOutput(const char* name) {
  const std::int32_t file = importCreateOutput(name, std::strlen(name));
  return file < 0 ? NoFile : file;
}

bool commitOutput(File file, const char*, std::int32_t& error) {
  error = importCommitOutput(static_cast<std::int32_t>(file));
  return error == 0;
}

void abandonOutput(File file) { importAbandonOutput(static_cast<std::int32_t>(file)); }

// The module's files are those of its call, held by the JavaScript side;
// it sees no devices or directories. A new output whose write failed is
// removed there (a launcher's disk: web/zova.mjs), not by name from here.
bool exists(const char* name) { return importIsFile(name, std::strlen(name)) != 0; }

bool removeFile(const char*) { return false; }

}  // namespace zova::platform
