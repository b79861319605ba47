// The call thunk into generated code (written in assembly so its frame is
// exactly known) and the argument-word builder that feeds it.
#include "engine/GeneratedCodeCall.h"

#include <cstring>

// Thunk frame, EBP-relative:
//   +16 count   +12 words   +8 entry   +4 return   0 caller's EBP
//   -4 EBX   -8 ESI   -12 EDI
//   -16 frame of the enclosing thunk call (0 when none)
//   -20 this call's stack bound
// sActiveCallFrame points at the innermost such frame while generated code
// runs; it is how the thunk finds itself again, since EBP is 0 during the
// call and ESP is whatever the callee left.
asm(R"(
    .pushsection .bss
    .p2align 2
    .type sActiveCallFrame, @object
    .size sActiveCallFrame, 4
sActiveCallFrame:
    .zero 4
    .popsection

    .pushsection .text
    .p2align 4
    .globl CallGeneratedCode
    .hidden CallGeneratedCode
    .type CallGeneratedCode, @function
    .globl CallGeneratedCode64
    .hidden CallGeneratedCode64
    .type CallGeneratedCode64, @function
    .globl CallGeneratedCodeDouble
    .hidden CallGeneratedCodeDouble
    .type CallGeneratedCodeDouble, @function
CallGeneratedCode:
CallGeneratedCode64:
CallGeneratedCodeDouble:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    call 1f
1:  popl %ebx
    addl $_GLOBAL_OFFSET_TABLE_+[.-1b], %ebx
    pushl sActiveCallFrame@GOTOFF(%ebx)
    subl $4, %esp
    movl 16(%ebp), %ecx
    leal 0(,%ecx,4), %eax
    movl %esp, %edi
    subl %eax, %edi
    andl $-16, %edi
    movl %edi, -20(%ebp)
    movl %edi, %esp
    movl 12(%ebp), %esi
    cld
    rep movsl
    movl %ebp, sActiveCallFrame@GOTOFF(%ebx)
    movl 8(%ebp), %eax
    xorl %ebp, %ebp
    call *%eax
    # A handler marker (no catch variable) at the return point: the raise
    # walk sends an exception no script handler takes here, so the run
    # ends. Normal returns jump over the record into the same code.
    .globl CallGeneratedCodeReturnMarker
    .hidden CallGeneratedCodeReturnMarker
CallGeneratedCodeReturnMarker:
    .byte 0xE9
    .long 8
    .long 0x411
    .short 0
    .short 0
    call 2f
2:  popl %ecx
    addl $_GLOBAL_OFFSET_TABLE_+[.-2b], %ecx
    movl sActiveCallFrame@GOTOFF(%ecx), %ebp
    movl -16(%ebp), %esi
    movl %esi, sActiveCallFrame@GOTOFF(%ecx)
    leal -12(%ebp), %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
    .globl CallGeneratedCodeEnd
    .hidden CallGeneratedCodeEnd
CallGeneratedCodeEnd:
    .size CallGeneratedCode, .-CallGeneratedCode
    .size CallGeneratedCode64, .-CallGeneratedCode64
    .size CallGeneratedCodeDouble, .-CallGeneratedCodeDouble

    .p2align 4
    .globl GeneratedCodeStackBound
    .hidden GeneratedCodeStackBound
    .type GeneratedCodeStackBound, @function
GeneratedCodeStackBound:
    call 3f
3:  popl %ecx
    addl $_GLOBAL_OFFSET_TABLE_+[.-3b], %ecx
    movl sActiveCallFrame@GOTOFF(%ecx), %edx
    xorl %eax, %eax
    testl %edx, %edx
    jz 4f
    movl -20(%edx), %eax
4:  ret
    .size GeneratedCodeStackBound, .-GeneratedCodeStackBound
    .popsection
)");

// Labels set inside the assembly above, not data. Declaring them as arrays makes the bare name
// give the address, so no byte is loaded to find it.
extern "C" const uint8_t CallGeneratedCodeReturnMarker[];
extern "C" const uint8_t CallGeneratedCodeEnd[];

// The three thunk names label the same first instruction, so one extent describes them all.
// GeneratedCodeStackBound follows the end label and lies outside it.
GeneratedCodeThunkExtent GeneratedCodeCallThunkExtent() noexcept {
  const auto* start = reinterpret_cast<const uint8_t*>(&CallGeneratedCode);
  // The marker label directly follows the call instruction, so start plus this offset equals the
  // return address that call pushes. Code added between the two would break that match. The
  // marker's jump skips 8 bytes, the 4-byte word and two 2-byte words after it, and so a normal
  // return lands on the cleanup.
  return {start, static_cast<uint32_t>(CallGeneratedCodeEnd - start),
          static_cast<uint32_t>(CallGeneratedCodeReturnMarker - start)};
}

// The other adders all end here, so the order of the calls is the order of the words. Nothing
// knows the entry's parameter list: the caller must supply words that match it in number, size and
// order.
GeneratedCallArguments& GeneratedCallArguments::Word(uint32_t word) {
  mWords.push_back(word);
  return *this;
}

// Stores only the address, which fits one word on IA-32. What it points to must stay alive until
// the call has finished.
GeneratedCallArguments& GeneratedCallArguments::Pointer(const void* address) {
  return Word(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)));
}

// The low word goes first because the stack is read as little-endian memory: 0x0000000100000002
// becomes the words 2 and 1.
GeneratedCallArguments& GeneratedCallArguments::Int64(uint64_t value) {
  Word(static_cast<uint32_t>(value));
  return Word(static_cast<uint32_t>(value >> 32));
}

// Copies the bit pattern, as a cast would convert the value instead. 1.0 is 0x3FF0000000000000 and
// gives the words 0 and 0x3FF00000.
GeneratedCallArguments& GeneratedCallArguments::Double(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return Int64(bits);
}

// Stays one word and is not widened to Double, so the entry must take a Single here: 1.0 gives
// 0x3F800000.
GeneratedCallArguments& GeneratedCallArguments::Single(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return Word(bits);
}

// The thunk copies the words to the stack, so the entry may overwrite its arguments without
// changing mWords, and the same builder can be called again. With no words the count is 0 and the
// copy reads nothing.
uint32_t GeneratedCallArguments::Call(const void* entry) const {
  return CallGeneratedCode(entry, mWords.data(), static_cast<uint32_t>(mWords.size()));
}

// For entries that return 8-byte integers; Call would drop the high half. The thunk's cleanup
// leaves EAX and EDX untouched, so both halves arrive.
uint64_t GeneratedCallArguments::Call64(const void* entry) const {
  return CallGeneratedCode64(entry, mWords.data(), static_cast<uint32_t>(mWords.size()));
}

// Needed for every floating-point result: the compiler pops ST0 here, while Call would leave the
// value on the x87 register stack.
double GeneratedCallArguments::CallDouble(const void* entry) const {
  return CallGeneratedCodeDouble(entry, mWords.data(), static_cast<uint32_t>(mWords.size()));
}
