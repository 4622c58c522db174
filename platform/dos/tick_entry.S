// The timer tick's way into the program.
//
// The BIOS's timer interrupt (INT 08h) counts the tick, calls INT 1Ch, and only then acknowledges
// the interrupt controller. A program tick that ran inside INT 1Ch would hold back every later
// timer interrupt while it beeps, and the time of day would lose them. So INT 1Ch only notes
// that a tick is due, and the tick runs from our own INT 08h entry once the BIOS's handler has
// returned: the controller is acknowledged and the tick runs with interrupts on, so the timer
// interrupts that come meanwhile are counted by the BIOS. The tick never overlaps itself: one
// that comes while a tick runs is kept as due, and the running tick is followed at once by one
// more; several kept that way count as one.
//
// The tick runs on a stack of its own, with DS = ES = SS = the program's segment, ESP
// zero-extended, the direction flag clear and every register of the interrupted code saved.

        .code16
        .text

        .globl sb_dos_int1c_entry
sb_dos_int1c_entry:
        movb    $1, %cs:tick_due
        iret

        .globl sb_dos_int08_entry
sb_dos_int08_entry:
        pushf
        lcall   *%cs:sb_dos_previous_int08
        cmpb    $0, %cs:tick_running
        jne     1f
        cmpb    $0, %cs:tick_due
        je      1f
        movb    $1, %cs:tick_running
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
2:      movb    $0, tick_due
        sti
        calll   sb_dos_run_tick
        cli
        cmpb    $0, tick_due
        jne     2b
        movw    interrupted_ss, %ss
        movl    interrupted_esp, %esp
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        movb    $0, %cs:tick_running
1:      iret

// Ctrl-Break (INT 1Bh) and Ctrl-C (INT 23h) while a program runs: nothing happens. An IRET from
// INT 23h tells DOS to go on with the call it was in.
        .globl sb_dos_ignore_interrupt
sb_dos_ignore_interrupt:
        iret

        .data
        .globl sb_dos_previous_int08
sb_dos_previous_int08:
        .long   0
tick_due:
        .byte   0
tick_running:
        .byte   0
interrupted_ss:
        .word   0
interrupted_esp:
        .long   0

        .section .note.GNU-stack, "", @progbits
