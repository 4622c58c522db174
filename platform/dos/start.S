// The entry of every .COM file. DOS has loaded the image at CS:0100 with CS = DS = ES = SS = the
// PSP's segment and SP near the top of the free memory. This code checks for a 386 and for the
// memory the image needs, moves the stack to the image's own, zeroes the bss, runs dos_main and
// ends the program with the exit code dos_main returns.

        .code16
        .section .com_entry, "ax"
        .globl _start
_start:
        // Up to the processor check only 8086 instructions: FLAGS bits 12 to 15 are stuck at 1 on
        // an 8086 and at 0 on a 286 in real mode; a 386 lets a program change them.
        pushf
        pushf
        popw    %ax
        andw    $0x0fff, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        andw    $0xf000, %ax
        cmpw    $0xf000, %ax
        je      not_386
        pushf
        popw    %ax
        orw     $0x7000, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        testw   $0x7000, %ax
        jz      not_386
        popf

        // PSP:0002 holds the first segment past the memory DOS gave the program.
        movw    0x0002, %dx
        movw    %cs, %ax
        subw    %ax, %dx
        cmpw    $__image_paragraphs, %dx
        jb      no_memory

        cli
        movw    %ax, %ss
        // Compiled code addresses the stack through all of ESP, while push and call move only SP:
        // an image that ends at 64 KB would start SP at 0, and its first push would leave ESP at
        // 1FFFCh, past the segment. The top four bytes stay unused so that SP never wraps.
        movl    $__main_stack_end - 4, %esp
        sti
        cld
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb

        calll   dos_main
        movb    $0x4c, %ah
        int     $0x21

not_386:
        popf
        movw    $needs_386, %dx
        jmp     refuse
no_memory:
        movw    $needs_memory, %dx
refuse:
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4c02, %ax
        int     $0x21

needs_386:
        .ascii  "This program needs a 386 or later processor.\r\n$"
needs_memory:
        .ascii  "Not enough free memory for this program.\r\n$"

        .section .note.GNU-stack, "", @progbits
