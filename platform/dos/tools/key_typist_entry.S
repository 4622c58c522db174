// The runner's timer hook: after the BIOS's own INT 08h (and whatever is chained behind it), one
// call of sb_typist_tick on the runner's stack, with interrupts off. Whatever program runs then,
// its registers and stack are left as they were.

        .code16
        .text
        .globl sb_typist_int08_entry
sb_typist_int08_entry:
        pushf
        lcall   *%cs:sb_typist_previous_int08
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movw    %ss, %cs:interrupted_ss
        movl    %esp, %cs:interrupted_esp
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movl    $__tick_stack_end, %esp
        cld
        calll   sb_typist_tick
        movw    interrupted_ss, %ss
        movl    interrupted_esp, %esp
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        iret

        .data
        .globl sb_typist_previous_int08
sb_typist_previous_int08:
        .long   0
interrupted_ss:
        .word   0
interrupted_esp:
        .long   0

        .section .note.GNU-stack, "", @progbits
