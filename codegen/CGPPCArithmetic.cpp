// CGPPC arithmetic: Add, Sub, Mul, Div and Modulo by arithmetic class; the
// 32-bit and float forms inline, 64-bit add, subtract and multiply inline,
// the other 64-bit and Currency forms through run-time intrinsics.
#include "codegen/CGPPC.h"
#include "engine/EngineAssert.h"

namespace {

// Each generator asks CheckTypesMatch for the line's arithmetic class and picks an instruction
// form from it. The inline forms bring the operands into registers, compute and store to the
// line's result. The others queue both operands in mArguments and go through CallIntrinsic, after
// which the volatile registers no longer cache anything. These constants index
// mIntrinsicLinkNames, so they must keep to the order of that table.
constexpr int32_t kDivSInt64 = 6;
constexpr int32_t kDivUInt64 = 7;
constexpr int32_t kModSInt64 = 8;
constexpr int32_t kModUInt64 = 9;
constexpr int32_t kMulCurrency = 12;
constexpr int32_t kDivCurrency = 13;

bool Is64BitClass(ArithmeticClass cls) {
  // Currency counts as 64-bit here, which lets it share the integer add and subtract; a generator
  // that treats it differently must test for it first.
  return cls == kSigned64Class || cls == kUnsigned64Class || cls == kCurrencyClass;
}

}  // namespace

// Three-register operations: the operands a and b into registers of the
// result's bank, the result into a fresh register d, then stored.
void CGPPC::EmitRegisterOperation(const TacLine& line, bool floatBank, ThreeRegisterOp op) {
  const int32_t a = RegisterFor(line.opA);
  const int32_t b = RegisterFor(line.opB);
  const int32_t d = AllocateRegister(floatBank, kAnyRegister);
  (this->*op)(d, a, b);
  StoreTacAddr(d, line.result);
}

// d = operand op immediate, for the small constant of the other operand.
void CGPPC::EmitImmediateOperation(const TacLine& line, const TacAddr* operand, const TacAddr* constant,
                                   ThreeRegisterOp op) {
  // Only this operand needs a register; the constant travels inside the instruction.
  const int32_t a = RegisterFor(operand);
  const int32_t d = AllocateRegister(false, kAnyRegister);
  (this->*op)(d, a, constant->GetValue().uSInt32);
  StoreTacAddr(d, line.result);
}

// The low words first, so that the carry reaches the high words.
void CGPPC::EmitPairOperation(const TacLine& line, ThreeRegisterOp lowOp, ThreeRegisterOp highOp,
                              bool reversed) {
  int32_t aH = 0, aL = 0, bH = 0, bL = 0, dH = 0, dL = 0;
  Load64IntoNewRegisters(line.opA, &aH, &aL);
  Load64IntoNewRegisters(line.opB, &bH, &bL);
  // The low instruction sets the carry and the high one consumes it, so nothing that changes the
  // carry may come between them. Adding 1 to 0x00000000FFFFFFFF gives low word 0 with carry 1, and
  // the high word becomes 1.
  AllocateRegisterPair(&dH, &dL, kAnyRegister);
  // The subtract-from instructions take the subtrahend first, so b goes ahead of a. For
  // 0x100000000 - 1 the low word becomes 0xFFFFFFFF with the carry clear, which marks a borrow,
  // and the high word becomes 0.
  if (reversed) {
    (this->*lowOp)(dL, bL, aL);
    (this->*highOp)(dH, bH, aH);
  } else {
    (this->*lowOp)(dL, aL, bL);
    (this->*highOp)(dH, aH, bH);
  }
  Store64(dH, dL, line.result);
}

void CGPPC::CallArithmeticIntrinsic(const TacLine& line, int32_t intrinsic) {
  // The order matters: opA lands in r3 and r4, opB in r5 and r6. Anything already waiting in
  // mArguments would be passed ahead of them.
  mArguments.push_back(line.opA);
  mArguments.push_back(line.opB);
  CallIntrinsic(intrinsic, line.result);
}

void CGPPC::GenerateAdd(const TacLine& line) {
  const ArithmeticClass cls = CheckTypesMatch(line);
  if (cls == kFloatClass) {
    EmitRegisterOperation(line, true, &PPCOpWriter::Fadd);
  } else if (Is64BitClass(cls)) {
    EmitPairOperation(line, &PPCOpWriter::Addc, &PPCOpWriter::Adde, false);
  } else if (IsSmallConstant(line.opB)) {
    EmitImmediateOperation(line, line.opA, line.opB, &PPCOpWriter::Addi);
  } else if (IsSmallConstant(line.opA)) {
    // Addition commutes, so a constant on the left serves as the immediate too.
    EmitImmediateOperation(line, line.opB, line.opA, &PPCOpWriter::Addi);
  } else {
    EmitRegisterOperation(line, false, &PPCOpWriter::Add);
  }
}

// subf subtracts its first source from its second.
void CGPPC::GenerateSub(const TacLine& line) {
  const ArithmeticClass cls = CheckTypesMatch(line);
  if (cls == kFloatClass) {
    EmitRegisterOperation(line, true, &PPCOpWriter::Fsub);
  } else if (Is64BitClass(cls)) {
    EmitPairOperation(line, &PPCOpWriter::Subfc, &PPCOpWriter::Subfe, true);
  } else if (IsSmallConstant(line.opB)) {
    // Only the right operand can be the immediate: x - 5 comes here, while 5 - x needs both values
    // in registers.
    EmitImmediateOperation(line, line.opA, line.opB, &PPCOpWriter::Subi);
  } else {
    // EmitRegisterOperation would pass a before b and so yield b - a.
    const int32_t a = RegisterFor(line.opA);
    const int32_t b = RegisterFor(line.opB);
    const int32_t d = AllocateRegister(false, kAnyRegister);
    Subf(d, b, a);
    StoreTacAddr(d, line.result);
  }
}

// The product modulo 2^64, the same for signed and unsigned operands.
void CGPPC::MultiplyPairs(const TacLine& line) {
  int32_t aH = 0, aL = 0, bH = 0, bL = 0;
  Load64IntoNewRegisters(line.opA, &aH, &aL);
  Load64IntoNewRegisters(line.opB, &bH, &bL);
  // The high word is the upper half of aL*bL plus aH*bL plus aL*bH; aH*bH lies wholly above 64
  // bits and is left out. With both operands 0x100000002 this gives 0 + 2 + 2 = 4 over a low word
  // of 4. The steps overwrite aH and bH, so these must be registers no cached operand relies on.
  Mulhwu(kScratchGPR, aL, bL);
  Mullw(aH, aH, bL);
  Add(aH, kScratchGPR, aH);
  Mullw(kScratchGPR, aL, bH);
  // Overwrites bH, so it has to follow the product above that still reads it.
  Mullw(bH, aL, bL);
  Add(kScratchGPR, aH, kScratchGPR);
  Store64(kScratchGPR, bH, line.result);
}

void CGPPC::GenerateMul(const TacLine& line) {
  const ArithmeticClass cls = CheckTypesMatch(line);
  if (cls == kFloatClass) {
    EmitRegisterOperation(line, true, &PPCOpWriter::Fmul);
  } else if (cls == kCurrencyClass) {
    // Must come before the 64-bit test, which also accepts Currency and would multiply it as a
    // plain integer.
    CallArithmeticIntrinsic(line, kMulCurrency);
  } else if (Is64BitClass(cls)) {
    MultiplyPairs(line);
  } else if (IsSmallConstant(line.opA)) {
    EmitImmediateOperation(line, line.opB, line.opA, &PPCOpWriter::Mulli);
  } else if (IsSmallConstant(line.opB)) {
    EmitImmediateOperation(line, line.opA, line.opB, &PPCOpWriter::Mulli);
  } else {
    // The low 32 bits of a product are the same for signed and unsigned operands, so one
    // instruction serves both.
    EmitRegisterOperation(line, false, &PPCOpWriter::Mullw);
  }
}

void CGPPC::GenerateDiv(const TacLine& line) {
  const ArithmeticClass cls = CheckTypesMatch(line);
  switch (cls) {
    case kFloatClass:
      EmitRegisterOperation(line, true, &PPCOpWriter::Fdiv);
      break;
    case kSigned64Class:
      CallArithmeticIntrinsic(line, kDivSInt64);
      break;
    case kUnsigned64Class:
      CallArithmeticIntrinsic(line, kDivUInt64);
      break;
    case kCurrencyClass:
      CallArithmeticIntrinsic(line, kDivCurrency);
      break;
    case kSigned32Class:
    case kUnsigned32Class:
      // Signedness changes the quotient: 0xFFFFFFFE / 2 is -1 signed but 0x7FFFFFFF unsigned.
      EmitRegisterOperation(line, false, cls == kSigned32Class ? &PPCOpWriter::Divw : &PPCOpWriter::Divwu);
      break;
    default:
      ENGINE_ASSERT(0);
      break;
  }
}

void CGPPC::GenerateModulo(const TacLine& line) {
  const ArithmeticClass cls = CheckTypesMatch(line);
  switch (cls) {
    case kSigned64Class:
      CallArithmeticIntrinsic(line, kModSInt64);
      break;
    case kUnsigned64Class:
      CallArithmeticIntrinsic(line, kModUInt64);
      break;
    case kSigned32Class:
    case kUnsigned32Class: {
      const int32_t a = RegisterFor(line.opA);
      const int32_t b = RegisterFor(line.opB);
      const int32_t d = AllocateRegister(false, kAnyRegister);
      if (cls == kSigned32Class) {
        Divw(d, a, b);
      } else {
        Divwu(d, a, b);
      }
      // The remainder is a - (a / b) * b, with d holding quotient, product and remainder in turn
      // while a and b stay intact. For -7 and 3 the quotient is -2, the product -6 and the
      // remainder -1, so the sign follows the dividend.
      Mullw(d, d, b);
      Subf(d, d, a);
      StoreTacAddr(d, line.result);
      break;
    }
    // Float and Currency have no modulo form and end here without any code.
    default:
      ENGINE_ASSERT(0);
      break;
  }
}
