// PPCOpWriter: the buffer, the form encoders and the instruction methods.
#include "codegen/PPCOpWriter.h"

#include <cstdlib>

#include "engine/EngineAssert.h"

namespace {

// Operand fields are five bits wide. Masking keeps an oversized number from spilling into the
// field beside it.
constexpr uint32_t kRegisterMask = 0x1F;
// A condition-register field number sits in the top three bits of the
// first field; the L bit stays 0, so every compare is 32-bit.
uint32_t FieldOfCr(int32_t crD) { return static_cast<uint32_t>(crD) * 4; }
// The conversion is modulo 2^32, so -8 becomes 0xFFFFFFF8 and the encoders' masks then keep its
// two's-complement low bits.
uint32_t Bits(int32_t value) { return static_cast<uint32_t>(value); }

// Special-purpose register numbers as mfspr/mtspr place them: the two
// five-bit halves swapped.
constexpr uint32_t kLinkRegister = 8;
constexpr uint32_t kCountRegister = 9;
// BO values for the conditional branch forms: 20 (binary 10100) ignores both condition and count
// register; 16 (10000) ignores the condition, decrements the count register and branches while it
// is not zero.
constexpr uint32_t kAlwaysBranch = 20;
constexpr uint32_t kDecrementNotZero = 16;

}  // namespace

// A size of 0 still asks for one byte, so that a null pointer can only mean a failed allocation.
// mEnd is set from size itself, so that byte is never written; after a failure all three pointers
// stay null and each emit ends in BufferFull.
PPCOpWriter::PPCOpWriter(uint32_t size)
    : mStart(static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size))), mWrite(mStart), mEnd(mStart) {
  if (mStart != nullptr) mEnd = mStart + size;
}

PPCOpWriter::~PPCOpWriter() { std::free(mStart); }

// Room is tested for the whole word, so no part of one is ever written. A dropped word leaves
// mWrite, and with it Length, unchanged. Storing by shifts gives big-endian bytes on any host:
// 0x60000000 is stored as 60 00 00 00.
void PPCOpWriter::EmitWord(uint32_t word) {
  if (mEnd - mWrite < 4) {
    BufferFull();
    return;
  }
  mWrite[0] = static_cast<uint8_t>(word >> 24);
  mWrite[1] = static_cast<uint8_t>(word >> 16);
  mWrite[2] = static_cast<uint8_t>(word >> 8);
  mWrite[3] = static_cast<uint8_t>(word);
  mWrite += 4;
}

void PPCOpWriter::EmitByte(uint8_t byte) {
  if (mWrite == mEnd) {
    BufferFull();
    return;
  }
  *mWrite++ = byte;
}

// The whole word must lie inside what was written.
void PPCOpWriter::PatchWord(uint32_t offset, uint32_t word) {
  // The test against Length comes first so that the subtraction cannot wrap. With Length 8, offset
  // 4 is patched, offset 5 leaves only three bytes and returns without a report, and offset 8 is
  // reported.
  if (!ENGINE_ASSERT(offset < Length()) || Length() - offset < 4) return;
  uint8_t* at = mStart + offset;
  at[0] = static_cast<uint8_t>(word >> 24);
  at[1] = static_cast<uint8_t>(word >> 16);
  at[2] = static_cast<uint8_t>(word >> 8);
  at[3] = static_cast<uint8_t>(word);
}

// Returns 0 when the word does not lie inside the written bytes, which a caller cannot tell from a
// written zero word.
uint32_t PPCOpWriter::ReadWord(uint32_t offset) const {
  if (!ENGINE_ASSERT(offset < Length()) || Length() - offset < 4) return 0;
  const uint8_t* at = mStart + offset;
  // Each byte is widened to unsigned before the shift; promoted to int, a first byte of 0x80 or
  // more would reach the sign bit.
  return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
         static_cast<uint32_t>(at[2]) << 8 | at[3];
}

// Reports and returns, so the emitting method simply goes on without its word or byte. A single
// byte may still fit after a word was dropped.
void PPCOpWriter::BufferFull() { ReportAssertion("failed assertion: \rPPCOpWriter buffer full", __FILE__, __LINE__); }

// ---- Form encoders

void PPCOpWriter::EmitInstruction(uint32_t opcode, uint32_t rest) {
  EmitWord((opcode & 0x3F) << 26 | (rest & 0x03FFFFFF));
}

void PPCOpWriter::EmitDForm(uint32_t opcode, uint32_t a, uint32_t b, int32_t imm) {
  // Without the 16-bit mask the sign bits of a negative immediate would overwrite both register
  // fields; -8 goes in as 0xFFF8.
  EmitInstruction(opcode, (a & kRegisterMask) << 21 | (b & kRegisterMask) << 16 | (Bits(imm) & 0xFFFF));
}

void PPCOpWriter::EmitXForm(uint32_t opcode, uint32_t a, uint32_t b, uint32_t c, uint32_t xo, uint32_t rc) {
  EmitInstruction(opcode, (a & kRegisterMask) << 21 | (b & kRegisterMask) << 16 | (c & kRegisterMask) << 11 |
                              (xo & 0x3FF) << 1 | (rc != 0 ? 1u : 0u));
}

// Same layout as the X form; the lowest bit is here the link bit, which Bctrl sets through rc.
void PPCOpWriter::EmitXLForm(uint32_t opcode, uint32_t a, uint32_t b, uint32_t c, uint32_t xo, uint32_t rc) {
  EmitXForm(opcode, a, b, c, xo, rc);
}

void PPCOpWriter::EmitXOForm(uint32_t opcode, uint32_t d, uint32_t a, uint32_t b, uint32_t oe, uint32_t xo,
                             uint32_t rc) {
  // The overflow bit takes bit 10, so the extended opcode has nine bits here instead of the X
  // form's ten.
  EmitInstruction(opcode, (d & kRegisterMask) << 21 | (a & kRegisterMask) << 16 | (b & kRegisterMask) << 11 |
                              (oe != 0 ? 0x400u : 0u) | (xo & 0x1FF) << 1 | (rc != 0 ? 1u : 0u));
}

void PPCOpWriter::EmitAForm(uint32_t opcode, uint32_t d, uint32_t a, uint32_t b, uint32_t c, uint32_t xo,
                            uint32_t rc) {
  EmitInstruction(opcode, (d & kRegisterMask) << 21 | (a & kRegisterMask) << 16 | (b & kRegisterMask) << 11 |
                              (c & kRegisterMask) << 6 | (xo & 0x1F) << 1 | (rc != 0 ? 1u : 0u));
}

void PPCOpWriter::EmitMForm(uint32_t opcode, uint32_t s, uint32_t a, uint32_t b, uint32_t mb, uint32_t me,
                            uint32_t rc) {
  // The third field holds the rotate count, not a register, when Rlwinm calls this.
  EmitInstruction(opcode, (s & kRegisterMask) << 21 | (a & kRegisterMask) << 16 | (b & kRegisterMask) << 11 |
                              (mb & 0x1F) << 6 | (me & 0x1F) << 1 | (rc != 0 ? 1u : 0u));
}

void PPCOpWriter::EmitIForm(uint32_t opcode, int32_t displacement, uint32_t aa, uint32_t lk) {
  // The two lowest displacement bits are cleared because the absolute and link flags sit there.
  // Bl(-8) gives 0x48000000 | 0x03FFFFF8 | 1 = 0x4BFFFFF9. Distances beyond about 32 MB either way
  // are cut off silently.
  EmitInstruction(opcode, (Bits(displacement) & 0x03FFFFFC) | (aa != 0 ? 2u : 0u) | (lk != 0 ? 1u : 0u));
}

void PPCOpWriter::EmitBForm(uint32_t opcode, uint32_t bo, uint32_t bi, int32_t displacement, uint32_t aa,
                            uint32_t lk) {
  // Only 16 displacement bits fit, so a conditional branch reaches from -32768 to 32764 bytes;
  // farther targets wrap silently.
  EmitInstruction(opcode, (bo & kRegisterMask) << 21 | (bi & kRegisterMask) << 16 | (Bits(displacement) & 0xFFFC) |
                              (aa != 0 ? 2u : 0u) | (lk != 0 ? 1u : 0u));
}

// ---- The regular instructions, from the table

#define PPC_D(name, op) \
  void PPCOpWriter::name(int32_t t, int32_t a, int32_t imm) { EmitDForm(op, Bits(t), Bits(a), imm); }
// Logical instructions name the destination first, but the word holds the source in the first
// field, so the two are swapped here.
#define PPC_D_LOGICAL(name, op) \
  void PPCOpWriter::name(int32_t rA, int32_t rS, int32_t imm) { EmitDForm(op, Bits(rS), Bits(rA), imm); }
#define PPC_D_COMPARE(name, op) \
  void PPCOpWriter::name(int32_t crD, int32_t rA, int32_t imm) { EmitDForm(op, FieldOfCr(crD), Bits(rA), imm); }
#define PPC_X(name, op, xo)                                   \
  void PPCOpWriter::name(int32_t t, int32_t a, int32_t b) { \
    EmitXForm(op, Bits(t), Bits(a), Bits(b), xo, 0);          \
  }
#define PPC_X_LOGICAL(name, op, xo)                             \
  void PPCOpWriter::name(int32_t rA, int32_t rS, int32_t b) { \
    EmitXForm(op, Bits(rS), Bits(rA), Bits(b), xo, 0);          \
  }
#define PPC_X_UNARY(name, op, xo) \
  void PPCOpWriter::name(int32_t rA, int32_t rS) { EmitXForm(op, Bits(rS), Bits(rA), 0, xo, 0); }
// The only source goes in the third field; the second stays 0.
#define PPC_X_FLOAT_UNARY(name, op, xo) \
  void PPCOpWriter::name(int32_t frD, int32_t frB) { EmitXForm(op, Bits(frD), 0, Bits(frB), xo, 0); }
#define PPC_X_COMPARE(name, op, xo)                             \
  void PPCOpWriter::name(int32_t crD, int32_t a, int32_t b) { \
    EmitXForm(op, FieldOfCr(crD), Bits(a), Bits(b), xo, 0);     \
  }
#define PPC_XO(name, op, xo)                                     \
  void PPCOpWriter::name(int32_t rD, int32_t rA, int32_t rB) { \
    EmitXOForm(op, Bits(rD), Bits(rA), Bits(rB), 0, xo, 0);      \
  }
#define PPC_XO_UNARY(name, op, xo) \
  void PPCOpWriter::name(int32_t rD, int32_t rA) { EmitXOForm(op, Bits(rD), Bits(rA), 0, 0, xo, 0); }
// The fourth register field stays 0. Fmul is written by hand because its second factor belongs in
// that field and the third stays 0.
#define PPC_A(name, op, xo)                                         \
  void PPCOpWriter::name(int32_t frD, int32_t frA, int32_t frB) { \
    EmitAForm(op, Bits(frD), Bits(frA), Bits(frB), 0, xo, 0);       \
  }
#include "codegen/PPCInstructions.def"

// ---- The irregular ones

void PPCOpWriter::B(int32_t displacement) { EmitIForm(18, displacement, 0, 0); }
void PPCOpWriter::Bl(int32_t displacement) { EmitIForm(18, displacement, 0, 1); }
void PPCOpWriter::Bc(int32_t bo, int32_t bi, int32_t displacement) { EmitBForm(16, Bits(bo), Bits(bi), displacement, 0, 0); }
void PPCOpWriter::Bdnz(int32_t displacement) { EmitBForm(16, kDecrementNotZero, 0, displacement, 0, 0); }
// Encodes as 0x4E800020.
void PPCOpWriter::Blr() { EmitXLForm(19, kAlwaysBranch, 0, 0, 16, 0); }
// Calls the address in the count register, so Mtctr must have loaded it before.
void PPCOpWriter::Bctrl() { EmitXLForm(19, kAlwaysBranch, 0, 0, 528, 1); }

void PPCOpWriter::Fmul(int32_t frD, int32_t frA, int32_t frC) { EmitAForm(63, Bits(frD), Bits(frA), 0, Bits(frC), 25, 0); }
// A base field of 0 means the value zero, not register 0, so adding the immediate loads it. It is
// sign-extended from 16 bits: 0x8000 loads -32768.
void PPCOpWriter::Li(int32_t rD, int32_t simm) { EmitDForm(14, Bits(rD), 0, simm); }
void PPCOpWriter::Lis(int32_t rD, int32_t simm) { EmitDForm(15, Bits(rD), 0, simm); }
// Adds the negated value, so value must lie from -32767 to 32768; an rA of 0 reads as zero, not as
// register 0.
void PPCOpWriter::Subi(int32_t rD, int32_t rA, int32_t value) { EmitDForm(14, Bits(rD), Bits(rA), -value); }
void PPCOpWriter::Mr(int32_t rA, int32_t rS) { EmitXForm(31, Bits(rS), Bits(rA), Bits(rS), 444, 0); }
// Like Mr when rS and rB are equal, but also sets condition field 0 from the result.
void PPCOpWriter::OrDot(int32_t rA, int32_t rS, int32_t rB) { EmitXForm(31, Bits(rS), Bits(rA), Bits(rB), 444, 1); }
void PPCOpWriter::Nop() { EmitDForm(24, 0, 0, 0); }

// Mask bits count from the most significant bit, 0, to 31, both ends included.
void PPCOpWriter::Rlwinm(int32_t rA, int32_t rS, int32_t shift, int32_t maskBegin, int32_t maskEnd) {
  EmitMForm(21, Bits(rS), Bits(rA), Bits(shift), Bits(maskBegin), Bits(maskEnd), 0);
}
// Srwi(3, 4, 8) rotates left by 24 and keeps bits 8 to 31, clearing the top eight. A count of 0
// gives a shift of 32, which the field mask turns into 0, leaving a plain copy.
void PPCOpWriter::Srwi(int32_t rA, int32_t rS, int32_t count) { Rlwinm(rA, rS, 32 - count, count, 31); }

void PPCOpWriter::Mfcr(int32_t rD) { EmitXForm(31, Bits(rD), 0, 0, 19, 0); }
void PPCOpWriter::Mflr(int32_t rD) { EmitXForm(31, Bits(rD), kLinkRegister, 0, 339, 0); }
// mtcrf with all eight field-mask bits (0xFF at bits 12 to 19).
void PPCOpWriter::Mtcr(int32_t rS) { EmitInstruction(31, (Bits(rS) & kRegisterMask) << 21 | 0xFFu << 12 | 144u << 1); }
void PPCOpWriter::Mtctr(int32_t rS) { EmitXForm(31, Bits(rS), kCountRegister, 0, 467, 0); }
void PPCOpWriter::Mtlr(int32_t rS) { EmitXForm(31, Bits(rS), kLinkRegister, 0, 467, 0); }
