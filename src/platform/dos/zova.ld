/* ZOVA.COM: one 64 KiB segment, CS = DS = ES = SS = the PSP.
 *
 *   0000h  the PSP, made by DOS
 *   0100h  code, read-only data, data: the file
 *          .bss, zeroed by the start-up code, not in the file
 *          the stack, down from FFFEh through whatever is left
 *
 * The link makes an ELF file whose loaded bytes objcopy -O binary writes out
 * as the .COM. ld's own binary output links without the ELF rules: it
 * resolves a reference to a duplicate COMDAT section (an inline variable) to
 * 0, and it ignores --gc-sections.
 *
 * STACK_SIZE is the least stack the link accepts (--defsym STACK_SIZE=N);
 * __stack_room in the link map is what there is.
 */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

PROVIDE(STACK_SIZE = 8192);

/* The PSP as an object, for the code that reads the command tail and the
 * environment segment. */
zova_psp = 0;

SECTIONS
{
  . = 0x100;

  .text : {
    KEEP(*(.start))
    *(.text .text.*)
  }
  .rodata : {
    *(.rodata .rodata.*)
  }
  .data : {
    *(.data .data.*)
  }
  /* Nothing runs constructors: a global must be constant-initialised. */
  .init_array : {
    *(.init_array .init_array.* .ctors .ctors.* .preinit_array)
  }
  __image_end = .;

  .bss (NOLOAD) : ALIGN(4) {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  }
  __stack_limit = __bss_end + STACK_SIZE;
  __stack_room = 0xFFFE - __bss_end;

  /* No dynamic linking, no unwinding, no debugger. */
  /DISCARD/ : {
    *(.comment)
    *(.note*)
    *(.eh_frame*)
    *(.debug*)
    *(.got .got.plt .igot.plt .iplt .rel.*)
  }
}

ASSERT(SIZEOF(.init_array) == 0, "a global needs a constructor at run time: make it constinit")
ASSERT(__image_end <= 0xFFFE, "the program does not fit its 64 KiB segment")
ASSERT(__stack_limit <= 0xFFFE, "less than STACK_SIZE bytes are left for the stack")
