#include "arguments.h"

#include <cstdint>

namespace zova::dos {

// The program segment prefix, at offset 0 of the segment (zova.ld).
struct Psp {
  unsigned char header[0x2C];
  std::uint16_t environment;  // segment of the environment block, or 0
  unsigned char unused[0x80 - 0x2E];
  unsigned char tail[128];  // the command tail
};
static_assert(offsetof(Psp, environment) == 0x2C && offsetof(Psp, tail) == 0x80);

extern "C" const Psp zova_psp;

}  // namespace zova::dos

namespace {

using zova::dos::zova_psp;

// The disk transfer area of FindFirst and FindNext: 43 bytes, the name of
// the match at 1Eh. zova's own, since the default one at PSP:80h holds the
// command tail.
struct Dta {
  unsigned char search[0x1E];
  char name[13];
};
static_assert(sizeof(Dta) == 43);

class DirectorySearch final : public zova::PatternLister {
 public:
  const char* first(const char* pattern) override {
    return call(0x4E00, static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(pattern)));
  }
  const char* next() override { return call(0x4F00, 0); }

  void useDta() { asm volatile("int $0x21" : : "a"(0x1A00), "d"(&dta_) : "memory"); }

 private:
  // FindFirst or FindNext, attributes 0: normal, read-only and archive files.
  const char* call(std::uint16_t function, std::uint16_t pattern) {
    bool carry;
    asm volatile("int $0x21" : "+a"(function), "=@ccc"(carry) : "c"(0), "d"(pattern) : "memory");
    return carry ? nullptr : dta_.name;
  }

  Dta dta_;
};

// Byte `offset` of the segment `segment`, which is not the program's.
unsigned char farByte(std::uint16_t segment, std::uint16_t offset) {
  unsigned char c;
  asm("movw %w1, %%fs\n\tmovb %%fs:(%w2), %0" : "=q"(c) : "r"(segment), "b"(offset));
  return c;
}

// The program's full path: in the environment block after its last string,
// the empty string and a count word. Empty when the block has none.
void programPath(char* to, std::size_t size) {
  std::size_t n = 0;
  const std::uint16_t env = zova_psp.environment;
  // An environment block is at most 32 KiB.
  constexpr std::uint16_t Limit = 0x8000;
  std::uint16_t at = 0;
  if (env != 0) {
    while (at < Limit && farByte(env, at) != 0) {
      while (at < Limit && farByte(env, at) != 0) ++at;
      ++at;
    }
    at += 1;
  }
  if (env != 0 && at + 2u < Limit && (farByte(env, at) | farByte(env, at + 1)) != 0) {
    for (at += 2; n + 1 < size && at < Limit; ++at, ++n) {
      const unsigned char c = farByte(env, at);
      if (c == 0) break;
      to[n] = static_cast<char>(c);
    }
  }
  to[n] = '\0';
}

}  // namespace

namespace zova::dos {

std::size_t programArguments(const ArgumentSpace& space) { return programArguments(space, 0); }

std::string_view programTail() { return dosCommandTail(zova_psp.tail); }

std::size_t programArguments(const ArgumentSpace& space, std::size_t keep) {
  // Static: DOS keeps writing to the disk transfer area while it is set.
  static DirectorySearch search;
  static char program[MaxProgramPath];
  search.useDta();
  programPath(program, sizeof program);
  const std::string_view tail = programTail();
  // formDosArguments searches once for each pattern, in order: the kept
  // argument's search, if it is a pattern, finds nothing, which leaves it
  // as typed.
  std::size_t skip = 0;  // the kept pattern's search, from 1; 0 for none
  std::size_t patterns = 0;
  DosArgument argument;
  std::size_t index = 0;
  for (std::size_t at = 0; nextDosArgument(tail, at, nullptr, argument);) {
    if (argument.pattern) ++patterns;
    if (++index == keep && argument.pattern) skip = patterns;
  }
  class Keeping final : public PatternLister {
   public:
    Keeping(PatternLister& lister, std::size_t skip) : lister_(&lister), skip_(skip) {}
    const char* first(const char* pattern) override {
      return ++searches_ == skip_ ? nullptr : lister_->first(pattern);
    }
    const char* next() override { return lister_->next(); }

   private:
    PatternLister* lister_;
    std::size_t skip_;
    std::size_t searches_ = 0;
  } keeping(search, skip);
  return formDosArguments(tail, program, keeping, space);
}

}  // namespace zova::dos
