// CGPPC comparisons into 1 or 0: words and floats compare into cr0 and the
// wanted bit is taken from a copy of the condition register; 64-bit pairs
// use branch-free carry chains and leave the condition register alone.
#include "codegen/CGPPC.h"
#include "engine/EngineAssert.h"

namespace {

// rlwinm d,d,n,31,31 brings cr0 bit n-1 (LT 1, GT 2, EQ 3) to bit 0.
constexpr int32_t kLessBit = 1;
constexpr int32_t kGreaterBit = 2;
constexpr int32_t kEqualBit = 3;
constexpr int32_t kLowBit = 31;

constexpr int32_t kSignBitHigh = 0x8000;

}  // namespace

bool CGPPC::IsSmallUnsignedConstant(const TacAddr* operand) {
  if (!operand->IsConstant()) return false;
  const int32_t value = operand->GetValue().uSInt32;
  return value >= 0 && value <= 32767;
}

// cr0 from operand against other, other folded when it is a small
// constant of the compare's kind; a result register, when wanted, is
// allocated after the operands.
int32_t CGPPC::CompareWordOperands(const TacAddr* operand, const TacAddr* other, bool isUnsigned, bool withResult) {
  const bool immediate = isUnsigned ? IsSmallUnsignedConstant(other) : IsSmallConstant(other);
  const int32_t a = RegisterFor(operand);
  const int32_t b = immediate ? 0 : RegisterFor(other);
  const int32_t d = withResult ? AllocateRegister(false, kAnyRegister) : 0;
  if (immediate) {
    const int32_t value = other->GetValue().uSInt32;
    if (isUnsigned) {
      Cmplwi(0, a, value);
    } else {
      Cmpwi(0, a, value);
    }
  } else if (isUnsigned) {
    Cmplw(0, a, b);
  } else {
    Cmpw(0, a, b);
  }
  return d;
}

// Equality compares signed and may fold a small constant from either side;
// the ordered tests fold only opB.
int32_t CGPPC::CompareWords(const TacLine& line, Relation relation, bool isUnsigned) {
  if (relation == Relation::kEqual || relation == Relation::kNotEqual) {
    if (!IsSmallConstant(line.opB) && IsSmallConstant(line.opA))
      return CompareWordOperands(line.opB, line.opA, false, true);
    return CompareWordOperands(line.opA, line.opB, false, true);
  }
  return CompareWordOperands(line.opA, line.opB, isUnsigned, true);
}

int32_t CGPPC::CompareFloats(const TacLine& line) {
  const int32_t a = RegisterFor(line.opA);
  const int32_t b = RegisterFor(line.opB);
  const int32_t d = AllocateRegister(false, kAnyRegister);
  Fcmpu(0, a, b);
  return d;
}

// An unordered float compare (a NaN operand) sets none of LT, GT and EQ,
// so float <= is LT or EQ rather than not GT, and is false for a NaN.
void CGPPC::ReadCondition(int32_t d, Relation relation, bool isFloat) {
  Mfcr(d);
  switch (relation) {
    case Relation::kEqual:
      Rlwinm(d, d, kEqualBit, kLowBit, kLowBit);
      break;
    case Relation::kNotEqual:
      Rlwinm(d, d, kEqualBit, kLowBit, kLowBit);
      Xori(d, d, 1);
      break;
    case Relation::kLess:
      Rlwinm(d, d, kLessBit, kLowBit, kLowBit);
      break;
    case Relation::kLessOrEqual:
      if (isFloat) {
        Rlwinm(kScratchGPR, d, kLessBit, kLowBit, kLowBit);
        Rlwinm(d, d, kEqualBit, kLowBit, kLowBit);
        Or(d, d, kScratchGPR);
      } else {
        Rlwinm(d, d, kGreaterBit, kLowBit, kLowBit);
        Xori(d, d, 1);
      }
      break;
  }
}

// 1 when x - y borrows, that is x < y, with x = a and y = b, or swapped.
// subfc gives the carry of the low words (set when nothing is borrowed),
// subfe carries it through the high words, and subfe d,x,x turns the final
// carry into 0 or -1. Flipping both sign bits first makes the unsigned
// order the signed one. The operand registers are overwritten.
int32_t CGPPC::PairBorrows(int32_t aH, int32_t aL, int32_t bH, int32_t bL, bool swapped, bool isSigned) {
  const int32_t xH = swapped ? bH : aH;
  const int32_t xL = swapped ? bL : aL;
  const int32_t yH = swapped ? aH : bH;
  const int32_t yL = swapped ? aL : bL;
  const int32_t d = AllocateRegister(false, kAnyRegister);
  if (isSigned) {
    Xoris(kScratchGPR, xH, kSignBitHigh);
    Xoris(aH, yH, kSignBitHigh);
    Subfc(aL, yL, xL);
    Subfe(aH, aH, kScratchGPR);
    Subfe(d, kScratchGPR, kScratchGPR);
  } else {
    Subfc(kScratchGPR, yL, xL);
    Subfe(aH, yH, xH);
    Subfe(d, xL, xL);
  }
  Neg(d, d);
  return d;
}

void CGPPC::ComparePairs(const TacLine& line, Relation relation, ArithmeticClass cls) {
  int32_t aH = 0, aL = 0, bH = 0, bL = 0;
  Load64IntoNewRegisters(line.opA, &aH, &aL);
  Load64IntoNewRegisters(line.opB, &bH, &bL);
  const bool isSigned = cls != kUnsigned64Class;
  switch (relation) {
    case Relation::kEqual:
      Xor(bL, aL, bL);
      Xor(bH, aH, bH);
      Or(bH, bL, bH);
      Cntlzw(bH, bH);  // 32 only for zero, so bit 5 is the answer
      Srwi(bH, bH, 5);
      StoreTacAddr(bH, line.result);
      break;
    case Relation::kNotEqual:
      Xor(bL, aL, bL);
      Xor(bH, aH, bH);
      OrDot(bH, bL, bH);
      Mfcr(kScratchGPR);
      Rlwinm(kScratchGPR, kScratchGPR, kEqualBit, kLowBit, kLowBit);
      Xori(kScratchGPR, kScratchGPR, 1);
      StoreTacAddr(kScratchGPR, line.result);
      mSavesCR = true;
      break;
    case Relation::kLess:
      StoreTacAddr(PairBorrows(aH, aL, bH, bL, false, isSigned), line.result);
      break;
    case Relation::kLessOrEqual: {
      // not (b < a)
      const int32_t d = PairBorrows(aH, aL, bH, bL, true, isSigned);
      Subfic(d, d, 1);
      StoreTacAddr(d, line.result);
      break;
    }
  }
}

void CGPPC::GenerateComparison(const TacLine& line, Relation relation) {
  const ArithmeticClass cls = CheckTypesMatch(line);
  switch (cls) {
    case kSigned32Class:
    case kUnsigned32Class:
    case kFloatClass: {
      const bool isFloat = cls == kFloatClass;
      const int32_t d = isFloat ? CompareFloats(line) : CompareWords(line, relation, cls == kUnsigned32Class);
      ReadCondition(d, relation, isFloat);
      StoreTacAddr(d, line.result);
      mSavesCR = true;
      break;
    }
    case kSigned64Class:
    case kUnsigned64Class:
    case kCurrencyClass:
      ComparePairs(line, relation, cls);
      break;
    default:
      ENGINE_ASSERT(0);
      break;
  }
}

void CGPPC::GenerateCmpEQ(const TacLine& line) { GenerateComparison(line, Relation::kEqual); }

void CGPPC::GenerateCmpNE(const TacLine& line) { GenerateComparison(line, Relation::kNotEqual); }

void CGPPC::GenerateCmpLT(const TacLine& line) { GenerateComparison(line, Relation::kLess); }

void CGPPC::GenerateCmpLE(const TacLine& line) { GenerateComparison(line, Relation::kLessOrEqual); }
