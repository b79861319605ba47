// PPCOpWriter: turns PowerPC instructions into 32-bit words and appends
// them, most significant byte first, to a buffer of fixed size. One method
// per instruction the PowerPC generator writes; every argument is a plain
// number, masked to its field's width (never range-checked). The writer
// knows nothing of registers in use, labels or operands.
#pragma once

#include <cstdint>

// The one operation every instruction leaves through.
class PPCWordSink {
 public:
  virtual void EmitWord(uint32_t word) = 0;

 protected:
  ~PPCWordSink() = default;
};

class PPCOpWriter : public PPCWordSink {
 public:
  explicit PPCOpWriter(uint32_t size);
  virtual ~PPCOpWriter();
  PPCOpWriter(const PPCOpWriter&) = delete;
  PPCOpWriter& operator=(const PPCOpWriter&) = delete;

  // Appends when the word fits, else calls BufferFull and drops it.
  void EmitWord(uint32_t word) override;
  void EmitByte(uint8_t byte);
  // Reads and rewrites a word already written (branch and frame fix-ups);
  // the offset must lie below Length.
  void PatchWord(uint32_t offset, uint32_t word);
  uint32_t ReadWord(uint32_t offset) const;
  uint32_t Length() const { return static_cast<uint32_t>(mWrite - mStart); }
  // Writing starts again at the start of the buffer.
  void Rewind() { mWrite = mStart; }
  const uint8_t* Bytes() const { return mStart; }

  // Form encoders; shifts count from bit 0, the least significant bit.
  void EmitInstruction(uint32_t opcode, uint32_t rest);
  void EmitDForm(uint32_t opcode, uint32_t a, uint32_t b, int32_t imm);
  void EmitXForm(uint32_t opcode, uint32_t a, uint32_t b, uint32_t c, uint32_t xo, uint32_t rc);
  void EmitXLForm(uint32_t opcode, uint32_t a, uint32_t b, uint32_t c, uint32_t xo, uint32_t rc);
  void EmitXOForm(uint32_t opcode, uint32_t d, uint32_t a, uint32_t b, uint32_t oe, uint32_t xo, uint32_t rc);
  void EmitAForm(uint32_t opcode, uint32_t d, uint32_t a, uint32_t b, uint32_t c, uint32_t xo, uint32_t rc);
  void EmitMForm(uint32_t opcode, uint32_t s, uint32_t a, uint32_t b, uint32_t mb, uint32_t me, uint32_t rc);
  void EmitIForm(uint32_t opcode, int32_t displacement, uint32_t aa, uint32_t lk);
  void EmitBForm(uint32_t opcode, uint32_t bo, uint32_t bi, int32_t displacement, uint32_t aa, uint32_t lk);

#define PPC_THREE(name) void name(int32_t first, int32_t second, int32_t third);
#define PPC_TWO(name) void name(int32_t first, int32_t second);
#define PPC_D(name, op) PPC_THREE(name)
#define PPC_D_LOGICAL(name, op) PPC_THREE(name)
#define PPC_D_COMPARE(name, op) PPC_THREE(name)
#define PPC_X(name, op, xo) PPC_THREE(name)
#define PPC_X_LOGICAL(name, op, xo) PPC_THREE(name)
#define PPC_X_UNARY(name, op, xo) PPC_TWO(name)
#define PPC_X_FLOAT_UNARY(name, op, xo) PPC_TWO(name)
#define PPC_X_COMPARE(name, op, xo) PPC_THREE(name)
#define PPC_XO(name, op, xo) PPC_THREE(name)
#define PPC_XO_UNARY(name, op, xo) PPC_TWO(name)
#define PPC_A(name, op, xo) PPC_THREE(name)
#include "codegen/PPCInstructions.def"
#undef PPC_THREE
#undef PPC_TWO

  // Branches: displacements are byte distances from the branch itself.
  void B(int32_t displacement);
  void Bl(int32_t displacement);
  void Bc(int32_t bo, int32_t bi, int32_t displacement);
  // Decrement the count register, branch while it is not zero.
  void Bdnz(int32_t displacement);
  void Blr();
  void Bctrl();

  // Fixed fields and simplified mnemonics.
  void Fmul(int32_t frD, int32_t frA, int32_t frC);
  void Li(int32_t rD, int32_t simm);
  void Lis(int32_t rD, int32_t simm);
  void Subi(int32_t rD, int32_t rA, int32_t value);
  void Mr(int32_t rA, int32_t rS);
  void OrDot(int32_t rA, int32_t rS, int32_t rB);
  void Nop();
  void Rlwinm(int32_t rA, int32_t rS, int32_t shift, int32_t maskBegin, int32_t maskEnd);
  // rlwinm rA,rS,32-n,n,31.
  void Srwi(int32_t rA, int32_t rS, int32_t count);
  void Mfcr(int32_t rD);
  void Mflr(int32_t rD);
  void Mtcr(int32_t rS);
  void Mtctr(int32_t rS);
  void Mtlr(int32_t rS);

 protected:
  // The default reports the full buffer as a case that must not occur.
  virtual void BufferFull();

 private:
  uint8_t* mStart;
  uint8_t* mWrite;
  uint8_t* mEnd;
};
