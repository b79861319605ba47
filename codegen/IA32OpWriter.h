// IA32OpWriter: turns IA-32 instructions into bytes. One method per
// instruction form the code generator and the link step emit; it keeps no
// state and decides nothing. Every argument is a plain number passed as it
// will be encoded (ModRM mod/reg/rm, SIB scale/index/base, register numbers
// EAX..EDI, AL..BH or XMM0..XMM7 as 0..7), and every byte leaves through the
// three sinks that the user implements, multi-byte values least significant
// byte first.
#pragma once

#include <cstdint>

// Condition codes: the low nibble of Jcc (0F 80+cc) and SETcc (0F 90+cc).
// A condition and its opposite differ in the lowest bit.
enum IA32Condition : int32_t {
  kConditionBelow = 0x2,
  kConditionAboveOrEqual = 0x3,
  kConditionEqual = 0x4,
  kConditionNotEqual = 0x5,
  kConditionBelowOrEqual = 0x6,
  kConditionAbove = 0x7,
  kConditionLess = 0xC,
  kConditionGreaterOrEqual = 0xD,
  kConditionLessOrEqual = 0xE,
  kConditionGreater = 0xF,
};
constexpr IA32Condition OppositeCondition(IA32Condition condition) {
  return static_cast<IA32Condition>(condition ^ 1);
}

class IA32OpWriter {
 public:
  // The byte sinks. Emit16 is used by no encoder method; generators call it
  // directly for data they place in the code.
  virtual void Emit8(int32_t value) = 0;
  virtual void Emit16(int32_t value) = 0;
  virtual void Emit32(int32_t value) = 0;

  // Argument forms: (mod, reg, rm) are the ModRM fields. "Disp" forms add a
  // displacement whose width follows mod (1: 8 bits; 0 or 2: 32 bits, mod 0
  // with rm 5 being the absolute address). "Sib" forms take the SIB fields
  // and write no displacement: for mod 1 or 2 the caller emits it. Forms
  // with a fixed reg digit take (mod, rm) and are complete for mod 3 and
  // for mod 0 with rm other than 4 and 5. rel values are written unchanged.

  // Integer arithmetic and logic, r32 <- r32 op r/m32.
  void Adc(int32_t mod, int32_t reg, int32_t rm);
  void Add(int32_t mod, int32_t reg, int32_t rm);
  void And(int32_t mod, int32_t reg, int32_t rm);
  void Cmp(int32_t mod, int32_t reg, int32_t rm);
  void Imul(int32_t mod, int32_t reg, int32_t rm);
  void Or(int32_t mod, int32_t reg, int32_t rm);
  void Sbb(int32_t mod, int32_t reg, int32_t rm);
  void Sub(int32_t mod, int32_t reg, int32_t rm);
  void Test(int32_t mod, int32_t reg, int32_t rm);
  void Xor(int32_t mod, int32_t reg, int32_t rm);

  // r/m32 op immediate; the imm8 forms sign-extend and write the low 8
  // bits unchecked.
  void AddImm32(int32_t mod, int32_t rm, int32_t imm32);
  void AddImm8(int32_t mod, int32_t rm, int32_t imm8);
  void AndImm32(int32_t mod, int32_t rm, int32_t imm32);
  void AndImm8(int32_t mod, int32_t rm, int32_t imm8);
  void CmpImm32(int32_t mod, int32_t rm, int32_t imm32);
  void CmpImm8(int32_t mod, int32_t rm, int32_t imm8);
  // cmp dword [rm + disp], imm32; the displacement as the Disp forms take it.
  void CmpImm32Disp(int32_t mod, int32_t rm, int32_t disp, int32_t imm32);
  void SbbImm32(int32_t mod, int32_t rm, int32_t imm32);
  void SubImm32(int32_t mod, int32_t rm, int32_t imm32);
  void SubImm8(int32_t mod, int32_t rm, int32_t imm8);
  // r32 <- r/m32 * imm32.
  void ImulImm32(int32_t mod, int32_t reg, int32_t rm, int32_t imm32);

  // One-operand group and shifts on r/m32.
  void Div(int32_t mod, int32_t rm);
  void Idiv(int32_t mod, int32_t rm);
  void Mul(int32_t mod, int32_t rm);
  void Neg(int32_t mod, int32_t rm);
  void Not(int32_t mod, int32_t rm);
  void SalCl(int32_t mod, int32_t rm);
  void SalImm8(int32_t mod, int32_t rm, int32_t imm8);
  void SarCl(int32_t mod, int32_t rm);
  void SarImm8(int32_t mod, int32_t rm, int32_t imm8);

  // SETcc r/m8.
  void Setcc(IA32Condition condition, int32_t mod, int32_t rm);
  void Setb(int32_t mod, int32_t rm);
  void Setbe(int32_t mod, int32_t rm);
  void Sete(int32_t mod, int32_t rm);
  void Setl(int32_t mod, int32_t rm);
  void Setle(int32_t mod, int32_t rm);
  void Setne(int32_t mod, int32_t rm);

  // Register in the opcode byte.
  void Bswap(int32_t reg);
  void Dec(int32_t reg);
  void MovImm32(int32_t reg, int32_t imm32);
  void Pop(int32_t reg);
  void Push(int32_t reg);
  void XchgEax(int32_t reg);
  // Exchanges the low and high byte of AX, CX, DX or BX (rm 0 to 3).
  void XchgHighLow8(int32_t rm);

  // Sign extension and fixed instructions.
  void Cbw();
  void Cdq();
  void Cwde();
  void Nop();
  void Ret();

  // Calls and jumps.
  void CallIndirect(int32_t mod, int32_t rm);
  void CallRel32(int32_t rel32);
  void JccRel32(IA32Condition condition, int32_t rel32);
  void JbRel32(int32_t rel32);
  void JeRel32(int32_t rel32);
  void JlRel32(int32_t rel32);
  void JmpRel32(int32_t rel32);
  void JneRel32(int32_t rel32);
  void JnzRel32(int32_t rel32);
  void Loop(int32_t disp8);

  // Data movement.
  void LeaDisp(int32_t mod, int32_t reg, int32_t rm, int32_t disp);
  void MovLoad32(int32_t mod, int32_t reg, int32_t rm);
  void MovLoad32Disp(int32_t mod, int32_t reg, int32_t rm, int32_t disp);
  void MovLoad32Sib(int32_t mod, int32_t reg, int32_t rm, int32_t scale, int32_t index,
                    int32_t base);
  void MovLoad8(int32_t mod, int32_t reg, int32_t rm);
  void MovLoad8Disp(int32_t mod, int32_t reg, int32_t rm, int32_t disp);
  void MovLoad8Sib(int32_t mod, int32_t reg, int32_t rm, int32_t scale, int32_t index,
                   int32_t base);
  void MovLoad16(int32_t mod, int32_t reg, int32_t rm);
  void MovLoad16Disp(int32_t mod, int32_t reg, int32_t rm, int32_t disp);
  void MovLoad16Sib(int32_t mod, int32_t reg, int32_t rm, int32_t scale, int32_t index,
                    int32_t base);
  void MovStore32(int32_t mod, int32_t reg, int32_t rm);
  void MovStore32Disp(int32_t mod, int32_t reg, int32_t rm, int32_t disp);
  void MovStore32Sib(int32_t mod, int32_t reg, int32_t rm, int32_t scale, int32_t index,
                     int32_t base);
  void MovStore8(int32_t mod, int32_t reg, int32_t rm);
  void MovStore8Disp(int32_t mod, int32_t reg, int32_t rm, int32_t disp);
  void MovStore8Sib(int32_t mod, int32_t reg, int32_t rm, int32_t scale, int32_t index,
                    int32_t base);
  void MovStore16(int32_t mod, int32_t reg, int32_t rm);
  void MovStore16Disp(int32_t mod, int32_t reg, int32_t rm, int32_t disp);
  void MovStore16Sib(int32_t mod, int32_t reg, int32_t rm, int32_t scale, int32_t index,
                     int32_t base);
  // mov [base + index * 2^scale], imm of size bytes (1, 2 or 4).
  void MovStoreImmSib(int32_t size, int32_t scale, int32_t index, int32_t base, int32_t imm);
  void PopDisp(int32_t mod, int32_t rm, int32_t disp);
  void PushDisp(int32_t mod, int32_t rm, int32_t disp);
  void PushImm32(int32_t imm32);

  // x87. The forms without a displacement reach [ESP] by themselves: they
  // add the SIB byte that rm 4 announces for a memory operand.
  void Faddp();
  void Fchs();
  void Fcompp();
  void Fdivp();
  void Fld1();
  void Fldz();
  void Fmulp();
  void Fnstsw();
  void Fsubp();
  void FldSingle(int32_t mod, int32_t rm);
  void FldSingleDisp(int32_t mod, int32_t rm, int32_t disp);
  void FldDouble(int32_t mod, int32_t rm);
  void FldDoubleDisp(int32_t mod, int32_t rm, int32_t disp);
  void FildInt32(int32_t mod, int32_t rm);
  void FstpSingle(int32_t mod, int32_t rm);
  void FstpSingleDisp(int32_t mod, int32_t rm, int32_t disp);
  void FstpDouble(int32_t mod, int32_t rm);
  void FstpDoubleDisp(int32_t mod, int32_t rm, int32_t disp);
  // Stores ST(0) and leaves it on the stack.
  void FstSingleDisp(int32_t mod, int32_t rm, int32_t disp);
  void FstDoubleDisp(int32_t mod, int32_t rm, int32_t disp);
  void FildInt32Disp(int32_t mod, int32_t rm, int32_t disp);
  // ST(0) <- ST(0) op m64 or m32; the forms without a displacement reach
  // [ESP] as the other x87 forms do.
  void FaddSingle(int32_t mod, int32_t rm);
  void FsubSingle(int32_t mod, int32_t rm);
  void FmulSingle(int32_t mod, int32_t rm);
  void FdivSingle(int32_t mod, int32_t rm);
  void FaddDoubleDisp(int32_t mod, int32_t rm, int32_t disp);
  void FsubDoubleDisp(int32_t mod, int32_t rm, int32_t disp);
  void FmulDoubleDisp(int32_t mod, int32_t rm, int32_t disp);
  void FdivDoubleDisp(int32_t mod, int32_t rm, int32_t disp);
  void FaddSingleDisp(int32_t mod, int32_t rm, int32_t disp);
  void FsubSingleDisp(int32_t mod, int32_t rm, int32_t disp);
  void FmulSingleDisp(int32_t mod, int32_t rm, int32_t disp);
  void FdivSingleDisp(int32_t mod, int32_t rm, int32_t disp);

  // SSE2: reg is an XMM register; rm an XMM register for mod 3.
  void AddPd(int32_t mod, int32_t reg, int32_t rm);
  void DivPd(int32_t mod, int32_t reg, int32_t rm);
  void MulPd(int32_t mod, int32_t reg, int32_t rm);
  void SubPd(int32_t mod, int32_t reg, int32_t rm);
  void MovsdLoad(int32_t mod, int32_t reg, int32_t rm);
  void MovsdLoadDisp(int32_t mod, int32_t reg, int32_t rm, int32_t disp);
  void MovsdStore(int32_t mod, int32_t reg, int32_t rm);
  void MovsdStoreDisp(int32_t mod, int32_t reg, int32_t rm, int32_t disp);
  void MovssLoad(int32_t mod, int32_t reg, int32_t rm);
  void MovssLoadDisp(int32_t mod, int32_t reg, int32_t rm, int32_t disp);
  void MovssStore(int32_t mod, int32_t reg, int32_t rm);
  void MovssStoreDisp(int32_t mod, int32_t reg, int32_t rm, int32_t disp);

 protected:
  ~IA32OpWriter() = default;

 private:
  // Opcode bytes (prefixes included) of one instruction form.
  struct Opcode {
    constexpr Opcode(int32_t b0) : count(1), bytes{b0, 0, 0} {}
    constexpr Opcode(int32_t b0, int32_t b1) : count(2), bytes{b0, b1, 0} {}
    constexpr Opcode(int32_t b0, int32_t b1, int32_t b2) : count(3), bytes{b0, b1, b2} {}
    int32_t count;
    int32_t bytes[3];
  };

  // Field writers: each checks its ranges and writes as far as the sink
  // keeps a bad value.
  void WriteByte(int32_t val);
  void WriteBytes2(int32_t val1, int32_t val2);
  void WriteBytes3(int32_t val1, int32_t val2, int32_t val3);
  void WriteOpcodeReg(int32_t opcode, int32_t reg);
  void WriteModRM(int32_t mod, int32_t reg, int32_t rm);
  void WriteSIB(int32_t scale, int32_t index, int32_t base);
  void WriteDisp(int32_t mod, int32_t disp);

  // The instruction shapes the methods are made of.
  void WriteOpcode(const Opcode& opcode);
  void ModRMForm(const Opcode& opcode, int32_t mod, int32_t reg, int32_t rm);
  void DispForm(const Opcode& opcode, int32_t mod, int32_t reg, int32_t rm, int32_t disp);
  void SibForm(const Opcode& opcode, int32_t mod, int32_t reg, int32_t rm, int32_t scale,
               int32_t index, int32_t base);
  void Imm8Form(int32_t opcode, int32_t digit, int32_t mod, int32_t rm, int32_t imm8);
  void Imm32Form(int32_t opcode, int32_t digit, int32_t mod, int32_t rm, int32_t imm32);
  void X87MemoryForm(int32_t opcode, int32_t digit, int32_t mod, int32_t rm);
  void OpcodeImm32Form(const Opcode& opcode, int32_t value);
};
