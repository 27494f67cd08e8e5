// Start-up code of ZOVA.COM and the memory functions that the compilers
// call. DOS enters at 0100h with CS = DS = ES = SS = the PSP.
#include <cstddef>
#include <cstdint>

extern "C" int zova_dos_main();

// ESP is zero-extended before anything uses the stack: the code is 32-bit
// code in a 16-bit segment. DOS sets SP = FFFEh even when the memory block
// is smaller than the segment, so the block's size (PSP offset 2 holds its
// end paragraph) is checked as well as SP. Without room, the message is
// printed on a stack in the command tail area of the PSP, which is inside
// the block whatever its size.
asm(R"(
        .pushsection .start, "ax", @progbits
        .globl _start
_start:
        cld
        movzwl  %sp, %esp
        andl    $-4, %esp
        movw    2, %ax
        movw    %ds, %dx
        subw    %dx, %ax
        cmpw    $0x1000, %ax
        jb      1f
        cmpl    $__stack_limit, %esp
        jb      1f
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        calll   zova_dos_main
        movb    $0x4C, %ah
        int     $0x21
1:      movl    $0x100, %esp
        movw    $zova_no_memory, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4CFF, %ax
        int     $0x21

        .section .rodata.start, "a", @progbits
zova_no_memory:
        # "メモリが足りません。" in Shift-JIS, for AH=09h
        .ascii  "\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42\r\n$"
        .popsection
)");

// The string instructions work on DS:SI, ES:DI and CX, all within the one
// segment. They also keep the compilers from turning these loops into calls
// of the very functions they implement.
extern "C" {

void* memcpy(void* to, const void* from, std::size_t n) {
  void* d = to;
  asm volatile("rep movsb" : "+D"(d), "+S"(from), "+c"(n) : : "memory");
  return to;
}

void* memmove(void* to, const void* from, std::size_t n) {
  const auto d0 = reinterpret_cast<std::uintptr_t>(to), s0 = reinterpret_cast<std::uintptr_t>(from);
  if (d0 <= s0 || s0 + n <= d0) return memcpy(to, from, n);
  char* d = static_cast<char*>(to) + n - 1;
  const char* s = static_cast<const char*>(from) + n - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
  return to;
}

void* memset(void* to, int c, std::size_t n) {
  void* d = to;
  asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(c) : "memory");
  return to;
}

int memcmp(const void* a, const void* b, std::size_t n) {
  if (n == 0) return 0;
  const auto* p = static_cast<const unsigned char*>(a);
  const auto* q = static_cast<const unsigned char*>(b);
  bool equal;
  asm("repe cmpsb" : "+S"(p), "+D"(q), "+c"(n), "=@ccz"(equal) : : "memory");
  return equal ? 0 : p[-1] - q[-1];
}

void* memchr(const void* s, int c, std::size_t n) {
  if (n == 0) return nullptr;
  const auto* p = static_cast<const unsigned char*>(s);
  bool found;
  asm("repne scasb" : "+D"(p), "+c"(n), "=@ccz"(found) : "a"(c) : "memory");
  return found ? const_cast<unsigned char*>(p - 1) : nullptr;
}

std::size_t strlen(const char* s) {
  const char* p = s;
  std::size_t n = 0xFFFF;
  asm("repne scasb" : "+D"(p), "+c"(n) : "a"(0) : "memory", "cc");
  return static_cast<std::size_t>(p - s) - 1;
}

}  // extern "C"
