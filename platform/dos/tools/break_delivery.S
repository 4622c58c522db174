// How MS-DOS delivers Ctrl-C and Ctrl-Break to the program that runs, for the runner to try them
// on a program under DOSBox, whose DOS never does:
// - Ctrl-Break: the BIOS calls INT 1Bh; DOS's handler notes a break.
// - Before a call, DOS looks for a noted break or a Ctrl-C at the head of the keyboard buffer
//   (with BREAK ON before every call, with BREAK OFF before character I/O, functions 01h to
//   0Ch), takes the Ctrl-C out of the buffer and calls INT 23h. DOS's own INT 23h handler ends
//   the program, here by turning the call into function 4C00h; a program's own handler that
//   returns with IRET lets the call go on.
// Every delivery is counted, and those that come while INT 1Ch is not what it was before the
// program started, that is while the program's tick is hooked.

        .code16
        .text
        .globl sb_break_int1b_entry
sb_break_int1b_entry:
        movb    $1, %cs:break_noted
        iret

        .globl sb_break_int21_entry
sb_break_int21_entry:
        cmpw    $0x3301, %ax
        jne     1f
        movb    %dl, %cs:sb_break_checking
1:      cmpb    $0, %cs:sb_break_watching
        je      9f
        cmpb    $0, %cs:sb_break_checking
        jne     2f
        cmpb    $0x01, %ah
        jb      9f
        cmpb    $0x0c, %ah
        ja      9f
2:      cmpb    $0, %cs:break_noted
        jne     5f
        pushw   %ds
        pushw   %bx
        movw    $0x40, %bx
        movw    %bx, %ds
        movw    0x1a, %bx               // head of the keyboard buffer
        cmpw    0x1c, %bx               // the tail: empty when equal
        je      4f
        cmpb    $0x03, (%bx)
        jne     4f
        addw    $2, %bx
        cmpw    0x82, %bx               // past the buffer's end: back to its start
        jb      3f
        movw    0x80, %bx
3:      movw    %bx, 0x1a
        popw    %bx
        popw    %ds
        jmp     6f
4:      popw    %bx
        popw    %ds
        jmp     9f
5:      movb    $0, %cs:break_noted
6:      incw    %cs:sb_break_deliveries
        pushw   %ds
        pushl   %eax
        xorw    %ax, %ax
        movw    %ax, %ds
        movl    0x1c*4, %eax
        cmpl    %cs:sb_break_unhooked_tick, %eax
        je      7f
        incw    %cs:sb_break_deliveries_while_hooked
7:      movl    0x23*4, %eax
        cmpl    %cs:sb_break_dos_handler, %eax
        popl    %eax
        popw    %ds
        je      8f
        int     $0x23
        jmp     9f
8:      movw    $0x4c00, %ax
9:      ljmp    *%cs:sb_break_previous_int21

        .data
        .globl sb_break_previous_int21, sb_break_unhooked_tick, sb_break_dos_handler
        .globl sb_break_watching, sb_break_checking
        .globl sb_break_deliveries, sb_break_deliveries_while_hooked
sb_break_previous_int21:
        .long   0
sb_break_unhooked_tick:
        .long   0
sb_break_dos_handler:
        .long   0
sb_break_deliveries:
        .word   0
sb_break_deliveries_while_hooked:
        .word   0
sb_break_watching:
        .byte   0
sb_break_checking:
        .byte   0
break_noted:
        .byte   0

        .section .note.GNU-stack, "", @progbits
