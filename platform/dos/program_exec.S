// int32_t sb_dos_exec(const char* path, const void* parameter_block): runs another program with
// INT 21h function 4B00h and returns 0, or DOS's error code negated. DOS 2 keeps no register
// across the call, not even SS:SP, so they are kept in the code segment.

        .code16
        .text
        .globl sb_dos_exec
sb_dos_exec:
        pushl   %ebp
        movl    %esp, %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushw   %ds
        pushw   %es
        movw    8(%ebp), %dx
        movw    12(%ebp), %bx
        movw    %ss, %cs:saved_ss
        movl    %esp, %cs:saved_esp
        movw    $0x4b00, %ax
        int     $0x21
        cli
        movw    %cs:saved_ss, %ss
        movl    %cs:saved_esp, %esp
        sti
        popw    %es
        popw    %ds
        movzwl  %ax, %eax
        jnc     1f
        negl    %eax
        jmp     2f
1:      xorl    %eax, %eax
2:      popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl

        .data
saved_ss:
        .word   0
saved_esp:
        .long   0

        .section .note.GNU-stack, "", @progbits
