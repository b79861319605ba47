// IA32OpWriter: the byte layouts of the IA-32 instruction forms. Opcode and
// prefix bytes come first, then ModRM, then SIB or displacement, then the
// immediate.
#include "codegen/IA32OpWriter.h"

#include "engine/EngineAssert.h"

namespace {

// The reg digits of the opcode groups.
constexpr int32_t kDigitAdd = 0;
// These values fill the reg field of ModRM where the opcode byte alone does not settle the
// operation. They mean something only together with their opcode: 4 is AND under 0x81, MUL under
// 0xF7 and a left shift under 0xC1 and 0xD3.
constexpr int32_t kDigitSbb = 3;
constexpr int32_t kDigitAnd = 4;
constexpr int32_t kDigitSub = 5;
constexpr int32_t kDigitCmp = 7;
constexpr int32_t kDigitNot = 2;
constexpr int32_t kDigitNeg = 3;
constexpr int32_t kDigitMul = 4;
constexpr int32_t kDigitDiv = 6;
constexpr int32_t kDigitIdiv = 7;
constexpr int32_t kDigitSal = 4;
constexpr int32_t kDigitSar = 7;
constexpr int32_t kDigitCall = 2;
constexpr int32_t kDigitPush = 6;
constexpr int32_t kDigitPop = 0;
// The x87 digits depend on the opcode as well: 0 loads under 0xD9, 0xDD and 0xDB, but adds under
// 0xD8 and 0xDC.
constexpr int32_t kDigitFld = 0;
constexpr int32_t kDigitFst = 2;
constexpr int32_t kDigitFstp = 3;
constexpr int32_t kDigitFadd = 0;
constexpr int32_t kDigitFmul = 1;
constexpr int32_t kDigitFsub = 4;
constexpr int32_t kDigitFdiv = 6;
constexpr int32_t kDigitSetcc = 0;
constexpr int32_t kDigitBswap = 1;

constexpr int32_t kDigitMovImm = 0;
// ESP has register number 4, which in the rm field announces a SIB byte instead. ESP can therefore
// be a memory base only through the base field of a SIB byte.
constexpr int32_t kBaseEsp = 4;

// Field values are composed in unsigned arithmetic, so that a value out of
// range (already reported) wraps instead of overflowing.
int32_t PackFields(int32_t high2, int32_t mid3, int32_t low3) {
  // The fields take 2, 3 and 3 bits from the top: 3, 5 and 1 give 192 + 40 + 1 = 233, the byte
  // 0xE9.
  return static_cast<int32_t>(static_cast<uint32_t>(high2) * 64u +
                              static_cast<uint32_t>(mid3) * 8u + static_cast<uint32_t>(low3));
}

}  // namespace

// ---- Field writers

inline void IA32OpWriter::WriteByte(Encoding& e, int32_t val) {
  // Accepts unsigned byte values only. Signed immediates and displacements go directly to Put8,
  // since -1 would fail this check.
  ENGINE_ASSERT(val >= 0 && val < 256);
  e.Put8(val);
}

inline void IA32OpWriter::WriteOpcodeReg(Encoding& e, int32_t opcode, int32_t reg) {
  ENGINE_ASSERT(opcode >= 0 && opcode <= 0x00FF);
  // The low three bits of the opcode must be clear, because the register number is put there: 0x50
  // with register 3 gives 0x53, PUSH EBX.
  ENGINE_ASSERT((opcode & 0x00F8) == opcode);
  ENGINE_ASSERT(reg >= 0 && reg < 8);
  e.Put8(opcode | reg);
}

// Writes the one byte and nothing that it calls for. With mod 1 or 2 a displacement must follow,
// and with rm 4 below mod 3 a SIB byte; otherwise the processor reads the next bytes in their
// place.
inline void IA32OpWriter::WriteModRM(Encoding& e, int32_t mod, int32_t reg, int32_t rm) {
  ENGINE_ASSERT(mod >= 0 && mod < 4);
  ENGINE_ASSERT(reg >= 0 && reg < 8);
  ENGINE_ASSERT(rm >= 0 && rm < 8);
  e.Put8(PackFields(mod, reg, rm));
}

// Scale is the power of two by which the index is multiplied, so 0 to 3 mean 1, 2, 4 and 8. Scale
// 2, index 1 and base 3 give 0x8B, the address [EBX+ECX*4].
inline void IA32OpWriter::WriteSIB(Encoding& e, int32_t scale, int32_t index, int32_t base) {
  ENGINE_ASSERT(scale >= 0 && scale < 4);
  ENGINE_ASSERT(index >= 0 && index < 8);
  ENGINE_ASSERT(base >= 0 && base < 8);
  e.Put8(PackFields(scale, index, base));
}

inline void IA32OpWriter::WriteDisp(Encoding& e, int32_t mod, int32_t disp) {
  // The width follows mod, as the processor reads it: one sign-extended byte for 1, four bytes for
  // 2. Under mod 0 only rm 5 takes a displacement here, so a plain [register] operand belongs to
  // the forms without one. Mod 3 names a register and has none.
  switch (mod) {
  case 1:
    ENGINE_ASSERT(disp >= -128 and disp <= 127);
    e.Put8(disp);
    break;
  case 0:  // the absolute address of mod 0, rm 5
  case 2:
    e.Put32(disp);
    break;
  default:
    ENGINE_ASSERT(0);
    break;
  }
}

inline void IA32OpWriter::WriteOpcode(Encoding& e, const Opcode& opcode) {
  // The first byte is written whatever the count, so an opcode has at least one. Prefixes such as
  // 0x66 are part of these bytes and must come first.
  WriteByte(e, opcode.bytes[0]);
  if (opcode.count > 1) WriteByte(e, opcode.bytes[1]);
  if (opcode.count > 2) WriteByte(e, opcode.bytes[2]);
}

inline void IA32OpWriter::WriteModRMFields(Encoding& e, const Opcode& opcode, int32_t mod, int32_t reg,
                                           int32_t rm) {
  WriteOpcode(e, opcode);
  WriteModRM(e, mod, reg, rm);
}

inline void IA32OpWriter::WriteDispFields(Encoding& e, const Opcode& opcode, int32_t mod, int32_t reg,
                                          int32_t rm, int32_t disp) {
  WriteModRMFields(e, opcode, mod, reg, rm);
  WriteDisp(e, mod, disp);
}

inline void IA32OpWriter::WriteSibFields(Encoding& e, const Opcode& opcode, int32_t mod, int32_t reg,
                                         int32_t rm, int32_t scale, int32_t index, int32_t base) {
  WriteModRMFields(e, opcode, mod, reg, rm);
  WriteSIB(e, scale, index, base);
}

// ---- Instruction shapes

void IA32OpWriter::Bytes(std::initializer_list<int32_t> bytes) {
  // As in the other shapes, the instruction is put together in a local Encoding and appended as a
  // whole, not byte by byte.
  Encoding e;
  for (int32_t byte : bytes) WriteByte(e, byte);
  Append(e);
}

[[gnu::always_inline]] inline void IA32OpWriter::ModRMForm(const Opcode& opcode, int32_t mod, int32_t reg, int32_t rm) {
  Encoding e;
  WriteModRMFields(e, opcode, mod, reg, rm);
  Append(e);
}

[[gnu::always_inline]] inline void IA32OpWriter::DispForm(const Opcode& opcode, int32_t mod, int32_t reg, int32_t rm, int32_t disp) {
  Encoding e;
  WriteDispFields(e, opcode, mod, reg, rm, disp);
  Append(e);
}

// There is no displacement here. Under mod 0 a base of 5 does not mean EBP but a 32-bit
// displacement without base, so EBP cannot be the base in this form.
void IA32OpWriter::SibForm(const Opcode& opcode, int32_t mod, int32_t reg, int32_t rm,
                           int32_t scale, int32_t index, int32_t base) {
  Encoding e;
  WriteSibFields(e, opcode, mod, reg, rm, scale, index, base);
  Append(e);
}

// The opcode decides how the byte is read: sign-extended to 32 bits under 0x83, as a shift count
// under 0xC1.
void IA32OpWriter::Imm8Form(int32_t opcode, int32_t digit, int32_t mod, int32_t rm, int32_t imm8) {
  Encoding e;
  WriteModRMFields(e, opcode, mod, digit, rm);
  e.Put8(imm8);
  Append(e);
}

void IA32OpWriter::Imm32Form(int32_t opcode, int32_t digit, int32_t mod, int32_t rm,
                             int32_t imm32) {
  Encoding e;
  WriteModRMFields(e, opcode, mod, digit, rm);
  e.Put32(imm32);
  Append(e);
}

// rm 4 announces a SIB byte; the one written is [ESP]: base ESP, no index.
void IA32OpWriter::X87MemoryForm(int32_t opcode, int32_t digit, int32_t mod, int32_t rm) {
  Encoding e;
  WriteModRMFields(e, opcode, mod, digit, rm);
  // FldSingle(0, 4) thus gives D9 04 24, FLD dword [ESP]. For other values of rm the ModRM byte
  // ends the instruction.
  if (rm == kRmSib) WriteSIB(e, 0, kNoIndex, kBaseEsp);
  Append(e);
}

void IA32OpWriter::ImmDispForm(int32_t digit, int32_t mod, int32_t rm, int32_t disp, int32_t imm) {
  // Opcode 0x83 takes one immediate byte, which the processor sign-extends, and 0x81 takes four.
  // Adding 4 to [EBP-8] is 83 45 F8 04, three bytes shorter than the 0x81 form.
  bool short8 = ImmediateBytes(imm) == 1;
  Encoding e;
  WriteDispFields(e, short8 ? 0x83 : 0x81, mod, digit, rm, disp);
  if (short8) {
    e.Put8(imm);
  } else {
    e.Put32(imm);
  }
  Append(e);
}

void IA32OpWriter::OpcodeImm32Form(const Opcode& opcode, int32_t value) {
  Encoding e;
  WriteOpcode(e, opcode);
  e.Put32(value);
  Append(e);
}

void IA32OpWriter::OpcodeRegForm(int32_t opcode, int32_t reg) {
  Encoding e;
  WriteOpcodeReg(e, opcode, reg);
  Append(e);
}

// ---- Integer arithmetic and logic

void IA32OpWriter::Adc(int32_t mod, int32_t reg, int32_t rm) { ModRMForm(0x13, mod, reg, rm); }
// In this group, except for Test, reg is the destination and rm the source: Add(3, 0, 1) gives 03
// C1, ADD EAX, ECX.
void IA32OpWriter::Add(int32_t mod, int32_t reg, int32_t rm) { ModRMForm(0x03, mod, reg, rm); }
void IA32OpWriter::And(int32_t mod, int32_t reg, int32_t rm) { ModRMForm(0x23, mod, reg, rm); }
// Sets the flags of reg minus rm and stores nothing, so a condition tested afterwards reads as
// "reg compared with rm".
void IA32OpWriter::Cmp(int32_t mod, int32_t reg, int32_t rm) { ModRMForm(0x3B, mod, reg, rm); }
void IA32OpWriter::Or(int32_t mod, int32_t reg, int32_t rm) { ModRMForm(0x0B, mod, reg, rm); }
// Also subtracts the carry flag. In a 64-bit subtraction it handles the upper half, and nothing
// between it and the Sub of the lower half may change the carry.
void IA32OpWriter::Sbb(int32_t mod, int32_t reg, int32_t rm) { ModRMForm(0x1B, mod, reg, rm); }
void IA32OpWriter::Sub(int32_t mod, int32_t reg, int32_t rm) { ModRMForm(0x2B, mod, reg, rm); }
// The opcode has rm as first operand, but the order makes no difference: TEST only sets the flags
// of the AND of both.
void IA32OpWriter::Test(int32_t mod, int32_t reg, int32_t rm) { ModRMForm(0x85, mod, reg, rm); }
void IA32OpWriter::Xor(int32_t mod, int32_t reg, int32_t rm) { ModRMForm(0x33, mod, reg, rm); }

void IA32OpWriter::AddDisp(int32_t mod, int32_t reg, int32_t rm, int32_t disp) { DispForm(0x03, mod, reg, rm, disp); }
void IA32OpWriter::SubDisp(int32_t mod, int32_t reg, int32_t rm, int32_t disp) { DispForm(0x2B, mod, reg, rm, disp); }
// The store forms turn the direction round: memory is the destination and reg the source, which
// changes the opcode from 0x03 to 0x01.
void IA32OpWriter::AddStoreDisp(int32_t mod, int32_t reg, int32_t rm, int32_t disp) {
  DispForm(0x01, mod, reg, rm, disp);
}
void IA32OpWriter::SubStoreDisp(int32_t mod, int32_t reg, int32_t rm, int32_t disp) {
  DispForm(0x29, mod, reg, rm, disp);
}
// Adds the carry as well, as the upper half of a 64-bit addition in memory needs after
// AddStoreDisp on the lower half. MOV leaves the flags alone, so a load may stand between the two.
void IA32OpWriter::AdcStoreDisp(int32_t mod, int32_t reg, int32_t rm, int32_t disp) {
  DispForm(0x11, mod, reg, rm, disp);
}
void IA32OpWriter::SbbStoreDisp(int32_t mod, int32_t reg, int32_t rm, int32_t disp) {
  DispForm(0x19, mod, reg, rm, disp);
}

// The two-operand form keeps the low 32 bits of the product in reg, which are the same for signed
// and unsigned factors. Unlike Mul, it does not touch EDX.
void IA32OpWriter::Imul(int32_t mod, int32_t reg, int32_t rm) {
  ModRMForm({0x0F, 0xAF}, mod, reg, rm);
}

void IA32OpWriter::AddImm32(int32_t mod, int32_t rm, int32_t imm32) {
  Imm32Form(0x81, kDigitAdd, mod, rm, imm32);
}
// The immediate must lie in -128 to 127. The byte for 200 would be added as -56, so such a value
// needs AddImm32.
void IA32OpWriter::AddImm8(int32_t mod, int32_t rm, int32_t imm8) {
  Imm8Form(0x83, kDigitAdd, mod, rm, imm8);
}
void IA32OpWriter::AndImm32(int32_t mod, int32_t rm, int32_t imm32) {
  Imm32Form(0x81, kDigitAnd, mod, rm, imm32);
}
void IA32OpWriter::AndImm8(int32_t mod, int32_t rm, int32_t imm8) {
  Imm8Form(0x83, kDigitAnd, mod, rm, imm8);
}
void IA32OpWriter::CmpImm32(int32_t mod, int32_t rm, int32_t imm32) {
  Imm32Form(0x81, kDigitCmp, mod, rm, imm32);
}
void IA32OpWriter::CmpImm8(int32_t mod, int32_t rm, int32_t imm8) {
  Imm8Form(0x83, kDigitCmp, mod, rm, imm8);
}
// Writes four immediate bytes even for a small value, so its length does not depend on imm32 as
// that of AddImmDisp does.
void IA32OpWriter::CmpImm32Disp(int32_t mod, int32_t rm, int32_t disp, int32_t imm32) {
  Encoding e;
  WriteDispFields(e, 0x81, mod, kDigitCmp, rm, disp);
  e.Put32(imm32);
  Append(e);
}
void IA32OpWriter::AddImmDisp(int32_t mod, int32_t rm, int32_t disp, int32_t imm) {
  ImmDispForm(kDigitAdd, mod, rm, disp, imm);
}
void IA32OpWriter::SubImmDisp(int32_t mod, int32_t rm, int32_t disp, int32_t imm) {
  ImmDispForm(kDigitSub, mod, rm, disp, imm);
}
void IA32OpWriter::SbbImm32(int32_t mod, int32_t rm, int32_t imm32) {
  Imm32Form(0x81, kDigitSbb, mod, rm, imm32);
}
void IA32OpWriter::SubImm32(int32_t mod, int32_t rm, int32_t imm32) {
  Imm32Form(0x81, kDigitSub, mod, rm, imm32);
}
void IA32OpWriter::SubImm8(int32_t mod, int32_t rm, int32_t imm8) {
  Imm8Form(0x83, kDigitSub, mod, rm, imm8);
}
// The reg field holds the destination register here, not an opcode digit: ImulImm32(3, 0, 1, 10)
// sets EAX to ECX * 10.
void IA32OpWriter::ImulImm32(int32_t mod, int32_t reg, int32_t rm, int32_t imm32) {
  Imm32Form(0x69, reg, mod, rm, imm32);
}

// ---- One-operand group and shifts

void IA32OpWriter::Div(int32_t mod, int32_t rm) { ModRMForm(0xF7, mod, kDigitDiv, rm); }
// Divides EDX:EAX, so EDX must first hold the sign of EAX, which Cdq puts there. The quotient goes
// to EAX and the remainder to EDX; a zero divisor or a quotient too large for EAX raises a
// processor exception.
void IA32OpWriter::Idiv(int32_t mod, int32_t rm) { ModRMForm(0xF7, mod, kDigitIdiv, rm); }
// Multiplies EAX and leaves the product in EDX:EAX, so a value kept in EDX is lost.
void IA32OpWriter::Mul(int32_t mod, int32_t rm) { ModRMForm(0xF7, mod, kDigitMul, rm); }
void IA32OpWriter::Neg(int32_t mod, int32_t rm) { ModRMForm(0xF7, mod, kDigitNeg, rm); }
void IA32OpWriter::Not(int32_t mod, int32_t rm) { ModRMForm(0xF7, mod, kDigitNot, rm); }
// The count is taken from CL, and the processor uses only its low five bits: a count of 32 shifts
// by 0 and leaves the operand unchanged.
void IA32OpWriter::SalCl(int32_t mod, int32_t rm) { ModRMForm(0xD3, mod, kDigitSal, rm); }
void IA32OpWriter::SarCl(int32_t mod, int32_t rm) { ModRMForm(0xD3, mod, kDigitSar, rm); }

void IA32OpWriter::SalImm8(int32_t mod, int32_t rm, int32_t imm8) {
  Imm8Form(0xC1, kDigitSal, mod, rm, imm8);
}
// Shifts copies of the sign bit in, which rounds downwards: -7 shifted by 1 gives -4, whereas Idiv
// by 2 gives -3.
void IA32OpWriter::SarImm8(int32_t mod, int32_t rm, int32_t imm8) {
  Imm8Form(0xC1, kDigitSar, mod, rm, imm8);
}

// ---- SETcc

void IA32OpWriter::Setcc(IA32Condition condition, int32_t mod, int32_t rm) {
  // The condition code is added to the second opcode byte, so "equal", code 4, gives 0F 94. Only
  // one byte is written: the upper 24 bits of a register keep their old value, and register
  // numbers 4 to 7 mean AH to BH.
  ModRMForm({0x0F, 0x90 + condition}, mod, kDigitSetcc, rm);
}
// The below conditions read the carry flag and suit unsigned values; the less conditions read sign
// and overflow and suit signed ones.
void IA32OpWriter::Setb(int32_t mod, int32_t rm) { Setcc(kConditionBelow, mod, rm); }
void IA32OpWriter::Setbe(int32_t mod, int32_t rm) { Setcc(kConditionBelowOrEqual, mod, rm); }
void IA32OpWriter::Sete(int32_t mod, int32_t rm) { Setcc(kConditionEqual, mod, rm); }
void IA32OpWriter::Setl(int32_t mod, int32_t rm) { Setcc(kConditionLess, mod, rm); }
void IA32OpWriter::Setle(int32_t mod, int32_t rm) { Setcc(kConditionLessOrEqual, mod, rm); }
void IA32OpWriter::Setne(int32_t mod, int32_t rm) { Setcc(kConditionNotEqual, mod, rm); }

// ---- Register in the opcode byte

// 0F C8+reg: the second byte has the layout of a register ModRM with digit 1.
void IA32OpWriter::Bswap(int32_t reg) { ModRMForm(0x0F, kModRegister, kDigitBswap, reg); }
// Leaves the carry flag as it was, unlike a subtraction of 1, so it cannot supply the borrow for a
// following Sbb.
void IA32OpWriter::Dec(int32_t reg) { OpcodeRegForm(0x48, reg); }
void IA32OpWriter::Pop(int32_t reg) { OpcodeRegForm(0x58, reg); }
void IA32OpWriter::Push(int32_t reg) { OpcodeRegForm(0x50, reg); }
// Register 0 gives 0x90, the same byte as Nop, since exchanging EAX with itself does nothing.
void IA32OpWriter::XchgEax(int32_t reg) { OpcodeRegForm(0x90, reg); }

// Does not change the flags, so it may stand between a comparison and the instruction that tests
// it, even to load 0.
void IA32OpWriter::MovImm32(int32_t reg, int32_t imm32) {
  Encoding e;
  WriteOpcodeReg(e, 0xB8, reg);
  e.Put32(imm32);
  Append(e);
}

// XCHG r/m8, r8 with the high byte register (AH..BH are 4..7) in reg.
void IA32OpWriter::XchgHighLow8(int32_t rm) {
  // Only registers 0 to 3 have a high byte. For EAX this gives 86 E0, which swaps AL and AH and so
  // reverses the two bytes of AX.
  ENGINE_ASSERT(rm < 4);
  ModRMForm(0x86, kModRegister, rm + 4, rm);
}

// ---- Fixed instructions

void IA32OpWriter::Cbw() { Bytes({0x66, 0x98}); }
// Fills EDX with the sign bit of EAX, the dividend that Idiv expects.
void IA32OpWriter::Cdq() { Bytes({0x99}); }
// Extends AX to EAX. The same opcode behind the 0x66 prefix is Cbw, which extends AL to AX.
void IA32OpWriter::Cwde() { Bytes({0x98}); }
void IA32OpWriter::Nop() { Bytes({0x90}); }
void IA32OpWriter::Ret() { Bytes({0xC3}); }
// Sets ESP from EBP and then pops EBP, so it needs EBP to still point at the saved one.
void IA32OpWriter::Leave() { Bytes({0xC9}); }

// ---- Calls and jumps

void IA32OpWriter::CallIndirect(int32_t mod, int32_t rm) { ModRMForm(0xFF, mod, kDigitCall, rm); }
// The distance counts from the end of the instruction, which is 5 bytes long: a call at 100 to a
// target at 200 needs 95.
void IA32OpWriter::CallRel32(int32_t rel32) { OpcodeImm32Form(0xE8, rel32); }
void IA32OpWriter::JmpRel32(int32_t rel32) { OpcodeImm32Form(0xE9, rel32); }
void IA32OpWriter::JccRel32(IA32Condition condition, int32_t rel32) {
  // With its two opcode bytes this jump is 6 bytes long, so the same distance from 100 to 200 is
  // 94.
  OpcodeImm32Form({0x0F, 0x80 + condition}, rel32);
}
void IA32OpWriter::JbRel32(int32_t rel32) { JccRel32(kConditionBelow, rel32); }
void IA32OpWriter::JeRel32(int32_t rel32) { JccRel32(kConditionEqual, rel32); }
void IA32OpWriter::JlRel32(int32_t rel32) { JccRel32(kConditionLess, rel32); }
void IA32OpWriter::JneRel32(int32_t rel32) { JccRel32(kConditionNotEqual, rel32); }
// Both names test the same zero flag, so one encoding serves them.
void IA32OpWriter::JnzRel32(int32_t rel32) { JneRel32(rel32); }

void IA32OpWriter::Loop(int32_t disp8) {
  // The jump reaches only as far as a signed byte, counted from the end of these two bytes. LOOP
  // lowers ECX by one and jumps while it is not zero, so entering with ECX at 0 runs the loop 2^32
  // times.
  ENGINE_ASSERT(disp8 >= -128 and disp8 <= 127);
  Encoding e;
  WriteByte(e, 0xE2);
  e.Put8(disp8);
  Append(e);
}

// ---- Data movement

void IA32OpWriter::LeaDisp(int32_t mod, int32_t reg, int32_t rm, int32_t disp) {
  // Computes the address without reading memory or changing the flags, so it can add a constant
  // where the flags are still needed.
  DispForm(0x8D, mod, reg, rm, disp);
}

// The forms of a register-memory move, from its one opcode: plain and
// displacement; integer moves have the SIB form too.
#define IA32_MOVE_FORMS(name, ...)                                                    \
  void IA32OpWriter::name(int32_t mod, int32_t reg, int32_t rm) {                     \
    ModRMForm({__VA_ARGS__}, mod, reg, rm);                                           \
  }                                                                                   \
  void IA32OpWriter::name##Disp(int32_t mod, int32_t reg, int32_t rm, int32_t disp) { \
    DispForm({__VA_ARGS__}, mod, reg, rm, disp);                                      \
  }
// The opcode comes as variable arguments because one such as 0x66, 0x8B contains a comma, which
// would split it into two macro parameters.
#define IA32_INTEGER_MOVE_FORMS(name, ...)                                               \
  IA32_MOVE_FORMS(name, __VA_ARGS__)                                                     \
  void IA32OpWriter::name##Sib(int32_t mod, int32_t reg, int32_t rm, int32_t scale,      \
                               int32_t index, int32_t base) {                            \
    SibForm({__VA_ARGS__}, mod, reg, rm, scale, index, base);                            \
  }
// Loads of 8 and 16 bits leave the rest of the register as it was, so the caller has to clear or
// extend it. In the 8-bit moves, reg 4 to 7 name AH to BH, not the low bytes of ESP to EDI.
IA32_INTEGER_MOVE_FORMS(MovLoad32, 0x8B)
IA32_INTEGER_MOVE_FORMS(MovLoad8, 0x8A)
IA32_INTEGER_MOVE_FORMS(MovLoad16, 0x66, 0x8B)
IA32_INTEGER_MOVE_FORMS(MovStore32, 0x89)
IA32_INTEGER_MOVE_FORMS(MovStore8, 0x88)
IA32_INTEGER_MOVE_FORMS(MovStore16, 0x66, 0x89)
#undef IA32_INTEGER_MOVE_FORMS

void IA32OpWriter::MovStoreImmDisp(int32_t mod, int32_t rm, int32_t disp, int32_t imm) {
  Encoding e;
  // This MOV has no form with a sign-extended byte, so even a 0 takes four immediate bytes. They
  // follow the displacement, the order in which the processor reads them.
  WriteDispFields(e, 0xC7, mod, kDigitMovImm, rm, disp);
  e.Put32(imm);
  Append(e);
}

void IA32OpWriter::MovStoreImmSib(int32_t size, int32_t scale, int32_t index, int32_t base, int32_t imm) {
  Encoding e;
  // The immediate must be as wide as the operand, or the processor would run its surplus bytes as
  // code. Under 0x66 it has two bytes, low one first: 0x1234 is written 34 12. A size other than 1
  // or 2 is stored as four bytes.
  if (size == 1) {
    WriteSibFields(e, 0xC6, kModIndirect, kDigitMovImm, kRmSib, scale, index, base);
    e.Put8(imm & 0xFF);
  } else if (size == 2) {
    WriteSibFields(e, {0x66, 0xC7}, kModIndirect, kDigitMovImm, kRmSib, scale, index, base);
    e.Put8(imm & 0xFF);
    e.Put8((imm >> 8) & 0xFF);
  } else {
    WriteSibFields(e, 0xC7, kModIndirect, kDigitMovImm, kRmSib, scale, index, base);
    e.Put32(imm);
  }
  Append(e);
}

void IA32OpWriter::PopDisp(int32_t mod, int32_t rm, int32_t disp) {
  DispForm(0x8F, mod, kDigitPop, rm, disp);
}
// Pushes a word straight from memory, so no register is needed to pass it on.
void IA32OpWriter::PushDisp(int32_t mod, int32_t rm, int32_t disp) {
  DispForm(0xFF, mod, kDigitPush, rm, disp);
}
void IA32OpWriter::PushImm32(int32_t imm32) { OpcodeImm32Form(0x68, imm32); }

// ---- x87

void IA32OpWriter::Faddp() { Bytes({0xDE, 0xC1}); }
void IA32OpWriter::Fchs() { Bytes({0xD9, 0xE0}); }
// Compares ST(0) with ST(1) and removes both. The result stays in the x87 status word, from which
// Fnstsw fetches it.
void IA32OpWriter::Fcompp() { Bytes({0xDE, 0xD9}); }
// Divides ST(1) by ST(0) and pops, so the dividend is loaded first: 6, then 3, leaves 2. Fsubp
// takes its operands in the same order.
void IA32OpWriter::Fdivp() { Bytes({0xDE, 0xF9}); }
void IA32OpWriter::Fld1() { Bytes({0xD9, 0xE8}); }
// Marks all x87 registers as empty. It is needed between MMX code and x87 code, and it drops
// whatever the x87 stack still holds.
void IA32OpWriter::Emms() { Bytes({0x0F, 0x77}); }
void IA32OpWriter::Fldz() { Bytes({0xD9, 0xEE}); }
void IA32OpWriter::Fmulp() { Bytes({0xDE, 0xC9}); }
// Overwrites AX, so a value held in EAX must be saved first.
void IA32OpWriter::Fnstsw() { Bytes({0xDF, 0xE0}); }
void IA32OpWriter::Fsubp() { Bytes({0xDE, 0xE9}); }

// The [ESP]-reaching and displacement forms of an x87 memory operation.
#define IA32_X87_FORMS(name, opcode, digit)                                    \
  void IA32OpWriter::name(int32_t mod, int32_t rm) {                           \
    X87MemoryForm(opcode, digit, mod, rm);                                     \
  }                                                                            \
  void IA32OpWriter::name##Disp(int32_t mod, int32_t rm, int32_t disp) {       \
    DispForm(opcode, mod, digit, rm, disp);                                    \
  }
// The opcode gives the operand's type and the digit the operation: 0xD9 is a single, 0xDD a double
// and 0xDB a 32-bit integer in memory. The store forms with digit 3 also pop ST(0); the arithmetic
// forms leave their result there.
IA32_X87_FORMS(FldSingle, 0xD9, kDigitFld)
IA32_X87_FORMS(FldDouble, 0xDD, kDigitFld)
IA32_X87_FORMS(FildInt32, 0xDB, kDigitFld)
IA32_X87_FORMS(FstpSingle, 0xD9, kDigitFstp)
IA32_X87_FORMS(FstpDouble, 0xDD, kDigitFstp)
IA32_X87_FORMS(FaddSingle, 0xD8, kDigitFadd)
IA32_X87_FORMS(FsubSingle, 0xD8, kDigitFsub)
IA32_X87_FORMS(FmulSingle, 0xD8, kDigitFmul)
IA32_X87_FORMS(FdivSingle, 0xD8, kDigitFdiv)
#undef IA32_X87_FORMS

void IA32OpWriter::FstSingleDisp(int32_t mod, int32_t rm, int32_t disp) {
  // Stores without popping, so the value can be used again. Something must still pop it later, as
  // the x87 stack has only eight places.
  DispForm(0xD9, mod, kDigitFst, rm, disp);
}
void IA32OpWriter::FstDoubleDisp(int32_t mod, int32_t rm, int32_t disp) {
  DispForm(0xDD, mod, kDigitFst, rm, disp);
}
void IA32OpWriter::FaddDoubleDisp(int32_t mod, int32_t rm, int32_t disp) {
  // 0xDC is the double counterpart of 0xD8 and uses the same digits.
  DispForm(0xDC, mod, kDigitFadd, rm, disp);
}
void IA32OpWriter::FsubDoubleDisp(int32_t mod, int32_t rm, int32_t disp) {
  // Computes ST(0) minus memory, so the minuend must be the value already loaded.
  DispForm(0xDC, mod, kDigitFsub, rm, disp);
}
void IA32OpWriter::FmulDoubleDisp(int32_t mod, int32_t rm, int32_t disp) {
  DispForm(0xDC, mod, kDigitFmul, rm, disp);
}
void IA32OpWriter::FdivDoubleDisp(int32_t mod, int32_t rm, int32_t disp) {
  // Memory is the divisor: with 10 in ST(0) and 4 in memory, ST(0) becomes 2.5.
  DispForm(0xDC, mod, kDigitFdiv, rm, disp);
}

// ---- SSE2

void IA32OpWriter::AddPd(int32_t mod, int32_t reg, int32_t rm) {
  // The packed forms work on two doubles at once, with reg as destination. An operand in memory
  // must be aligned to 16 bytes, or the processor faults.
  ModRMForm({0x66, 0x0F, 0x58}, mod, reg, rm);
}
void IA32OpWriter::DivPd(int32_t mod, int32_t reg, int32_t rm) {
  // The upper halves are divided too, even if only the low result is wanted, so a zero there can
  // raise a floating-point exception flag.
  ModRMForm({0x66, 0x0F, 0x5E}, mod, reg, rm);
}
void IA32OpWriter::MulPd(int32_t mod, int32_t reg, int32_t rm) {
  ModRMForm({0x66, 0x0F, 0x59}, mod, reg, rm);
}
void IA32OpWriter::SubPd(int32_t mod, int32_t reg, int32_t rm) {
  ModRMForm({0x66, 0x0F, 0x5C}, mod, reg, rm);
}

// In the load forms reg is the destination, in the store forms the source. A load from memory
// clears the rest of the XMM register, while a move between registers keeps it. Ucomisd sets the
// flags as an unsigned comparison does, so the below and equal conditions fit; with a NaN it sets
// zero, parity and carry, and both conditions hold.
IA32_MOVE_FORMS(MovsdLoad, 0xF2, 0x0F, 0x10)
IA32_MOVE_FORMS(MovsdStore, 0xF2, 0x0F, 0x11)
IA32_MOVE_FORMS(MovssLoad, 0xF3, 0x0F, 0x10)
IA32_MOVE_FORMS(MovssStore, 0xF3, 0x0F, 0x11)
IA32_MOVE_FORMS(AddSd, 0xF2, 0x0F, 0x58)
IA32_MOVE_FORMS(SubSd, 0xF2, 0x0F, 0x5C)
IA32_MOVE_FORMS(Ucomisd, 0x66, 0x0F, 0x2E)
#undef IA32_MOVE_FORMS
