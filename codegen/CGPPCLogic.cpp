// CGPPC negation, bitwise operations, shifts and power: the 32-bit and
// float forms inline, pairs word by word, 64-bit shifts and power through
// run-time intrinsics.
#include "codegen/CGPPC.h"
#include "codegen/Intrinsics.h"
#include "engine/EngineAssert.h"

void CGPPC::GenerateNeg(const TacLine& line) {
  if (IsFloatOperation(line)) {
    const int32_t a = RegisterFor(line.opA);
    const int32_t d = AllocateRegister(true, kAnyRegister);
    Fneg(d, a);
    StoreTacAddr(d, line.result);
  } else if (Is64BitOperation(line)) {
    int32_t aH = 0, aL = 0;
    Load64IntoNewRegisters(line.opA, &aH, &aL);
    Subfic(aL, aL, 0);  // carry set only when the low word was 0
    Subfze(aH, aH);
    Store64(aH, aL, line.result);
  } else {
    const int32_t a = RegisterFor(line.opA);
    const int32_t d = AllocateRegister(false, kAnyRegister);
    Neg(d, a);
    StoreTacAddr(d, line.result);
  }
}

void CGPPC::EmitBitwise(const TacLine& line, ThreeRegisterOp op) {
  switch (CheckTypesMatch(line)) {
    case kSigned32Class:
    case kUnsigned32Class:
      EmitRegisterOperation(line, false, op);
      break;
    case kSigned64Class:
    case kUnsigned64Class:
      EmitPairOperation(line, op, op, false);
      break;
    default:
      ENGINE_ASSERT(0);
      break;
  }
}

void CGPPC::GenerateBitAnd(const TacLine& line) { EmitBitwise(line, &PPCOpWriter::And); }

void CGPPC::GenerateBitOr(const TacLine& line) { EmitBitwise(line, &PPCOpWriter::Or); }

void CGPPC::GenerateBitXor(const TacLine& line) { EmitBitwise(line, &PPCOpWriter::Xor); }

// nor x,x is the complement; a pair is complemented in place.
void CGPPC::GenerateBitNot(const TacLine& line) {
  switch (CheckTypesMatch(line)) {
    case kSigned32Class:
    case kUnsigned32Class: {
      const int32_t a = RegisterFor(line.opA);
      const int32_t d = AllocateRegister(false, kAnyRegister);
      Nor(d, a, a);
      StoreTacAddr(d, line.result);
      break;
    }
    case kSigned64Class:
    case kUnsigned64Class: {
      int32_t aH = 0, aL = 0;
      Load64IntoNewRegisters(line.opA, &aH, &aL);
      Nor(aH, aH, aH);
      Nor(aL, aL, aL);
      Store64(aH, aL, line.result);
      break;
    }
    default:
      ENGINE_ASSERT(0);
      break;
  }
}

// The value's class alone decides: the count is an Int32 whatever the
// value's width. The right shift is logical for signed values too, and the
// hardware takes the count's low six bits, so 32 to 63 give 0.
void CGPPC::EmitShift(const TacLine& line, bool left) {
  switch (ClassifyType(line.opA->mType)) {
    case kSigned32Class:
    case kUnsigned32Class:
      EmitRegisterOperation(line, false, left ? &PPCOpWriter::Slw : &PPCOpWriter::Srw);
      break;
    case kSigned64Class:
    case kUnsigned64Class:
      CallArithmeticIntrinsic(line, left ? kIntrinsicRuntimeShiftLeftInt64 : kIntrinsicRuntimeShiftRightInt64);
      break;
    default:
      ENGINE_ASSERT(0);
      break;
  }
}

void CGPPC::GenerateShiftLeft(const TacLine& line) { EmitShift(line, true); }

void CGPPC::GenerateShiftRight(const TacLine& line) { EmitShift(line, false); }

void CGPPC::GeneratePower(const TacLine& line) {
  if (CheckTypesMatch(line) != kFloatClass) {
    ENGINE_ASSERT(0);
    return;
  }
  CallArithmeticIntrinsic(line, kIntrinsicRuntimePow);
}
