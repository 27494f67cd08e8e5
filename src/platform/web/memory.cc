#include <cstddef>

// What the compiler calls for copies and comparisons, with no C library
// below it. Built with -mbulk-memory, so the builtins here are the
// memory.copy and memory.fill instructions, not calls back into these.

extern "C" {

void* memcpy(void* to, const void* from, std::size_t size) {
  return __builtin_memcpy(to, from, size);
}

void* memmove(void* to, const void* from, std::size_t size) {
  return __builtin_memmove(to, from, size);
}

void* memset(void* to, int c, std::size_t size) { return __builtin_memset(to, c, size); }

int memcmp(const void* a, const void* b, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(a);
  const auto* q = static_cast<const unsigned char*>(b);
  for (std::size_t i = 0; i < size; ++i) {
    if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
  }
  return 0;
}

void* memchr(const void* s, int c, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(s);
  for (std::size_t i = 0; i < size; ++i) {
    if (p[i] == static_cast<unsigned char>(c)) return const_cast<unsigned char*>(p + i);
  }
  return nullptr;
}

std::size_t strlen(const char* s) {
  std::size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

}
