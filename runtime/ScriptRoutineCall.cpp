// The call into a generated routine, in assembly so that the stack pointer
// is restored from the frame whatever the callee leaves, and the stack is
// 16-byte aligned at the call.
#include "runtime/ScriptRoutineCall.h"

// Frame: +12 argument  +8 code  +4 return  0 caller's EBP  -4..-12 saved registers
asm(R"(
    .pushsection .text
    .p2align 4
    .globl CallScriptRoutine
    .hidden CallScriptRoutine
    .type CallScriptRoutine, @function
CallScriptRoutine:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    andl $-16, %esp
    subl $12, %esp
    pushl 12(%ebp)
    call *8(%ebp)
    leal -12(%ebp), %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
    .size CallScriptRoutine, .-CallScriptRoutine
    .popsection
)");
