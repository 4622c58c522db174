/* One .COM image: DOS loads it at offset 0x100 of a segment that also holds the PSP, and CS, DS,
   ES and SS all start at that segment. The entry comes first; the data follows the code; the
   zeroed data and the two stacks come last and take no room in the file. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

main_stack_bytes = DEFINED(sb_main_stack_bytes) ? sb_main_stack_bytes : 4096;
tick_stack_bytes = 2048;

SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.com_entry)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  .bss (NOLOAD) : ALIGN(4) {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    __bss_end = .;
  }
  .stacks (NOLOAD) : ALIGN(16) {
    __tick_stack_start = .;
    . += tick_stack_bytes;
    __tick_stack_end = .;
    __main_stack_start = .;
    . += main_stack_bytes;
    __main_stack_end = .;
  }
  __image_end = .;
  __image_paragraphs = (__image_end + 15) / 16;
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(__image_end <= 0x10000,
       "the program with its data and stacks does not fit its 64 KB segment")
ASSERT(SIZEOF(.init_array) == 0,
       "nothing runs constructors at start: static objects must be constant-initialised")
