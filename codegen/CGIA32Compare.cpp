// CGIA32 comparisons into 1 or 0, and numeric conversions: moves within the
// integers, x87 moves between floating types, run-time entries for the rest.
#include "codegen/CGIA32.h"

#include <utility>

#include "codegen/Intrinsics.h"
#include "engine/EngineAssert.h"

namespace {

using SetForm = void (IA32OpWriter::*)(int32_t mod, int32_t rm);

}  // namespace

// ---- Comparisons

namespace {

// The condition under which "opA op opB" holds.
IA32Condition ComparisonCondition(uint8_t op, bool isSigned) {
  switch (op) {
    case CmpEQ:
      return kConditionEqual;
    case CmpNE:
      return kConditionNotEqual;
    case CmpLT:
      return isSigned ? kConditionLess : kConditionBelow;
    default:
      return isSigned ? kConditionLessOrEqual : kConditionBelowOrEqual;
  }
}

// The condition that holds for (b, a) when condition holds for (a, b).
IA32Condition SwappedCondition(IA32Condition condition) {
  switch (condition) {
    case kConditionLess:
      return kConditionGreater;
    case kConditionLessOrEqual:
      return kConditionGreaterOrEqual;
    case kConditionBelow:
      return kConditionAbove;
    case kConditionBelowOrEqual:
      return kConditionAboveOrEqual;
    default:
      return condition;
  }
}

}  // namespace

// The result register is cleared before the CMP and SETcc writes its low
// byte, so the flags still hold the comparison when the result is stored
// and a jump on the result can use them (JumpOnComparisonFlags). A
// constant goes into the CMP as an immediate, on the right.
void CGIA32::EmitCompare(const TacLine& line) {
  ArithmeticClass c = CheckTypesMatch(line);
  if (c == kFloatClass) {
    EmitCompareFloat(line);
    return;
  }
  if (c != kSigned32Class && c != kUnsigned32Class) {
    EmitCompare64(line, c);
    return;
  }
  IA32Condition condition = ComparisonCondition(line.op, c == kSigned32Class);
  const TacAddr* left = line.opA;
  const TacAddr* right = line.opB;
  if (IsPlainImmediate(left) && !IsPlainImmediate(right)) {
    std::swap(left, right);
    condition = SwappedCondition(condition);
  }
  bool flagsOnly = OnlyFlagsNeeded(line);
  if (flagsOnly && TestsFlagsOfLineBefore(line.op, left, right)) {
    // The flags hold left != 0 already.
    IA32Condition nonZero = mPreviousLineFlags.condition;
    ForgetOperand(line.result, false);
    mFlags = ComparisonFlags{line.result, line.op == CmpNE ? nonZero : OppositeCondition(nonZero)};
    return;
  }
  int32_t a = LoadTacAddr(left, SchemeSparing(right));
  uint32_t resultScheme = RemoveFromScheme(a, kSelect8BitGPR);
  int32_t b = kNoRegister;
  if (!IsPlainImmediate(right)) {
    b = LoadTacAddr(right, RemoveFromScheme(a, kSelectAnyGPR));
    resultScheme = RemoveFromScheme(b, resultScheme);
  }
  int32_t r = flagsOnly ? kNoRegister : AllocateRegister(resultScheme, kNoRegister);
  if (!flagsOnly) Xor(kModRegister, r, r);
  if (b == kNoRegister) {
    CompareWithImmediate(a, ValueOf(right).uSInt32);
  } else {
    Cmp(kModRegister, a, b);
  }
  if (flagsOnly) {
    ForgetOperand(line.result, false);
  } else {
    Setcc(condition, kModRegister, r);
    StoreTacAddr(r, line.result);
  }
  mFlags = ComparisonFlags{line.result, condition};
}

bool CGIA32::TestsFlagsOfLineBefore(uint8_t op, const TacAddr* left, const TacAddr* right) const {
  return (op == CmpEQ || op == CmpNE) && left == mPreviousLineFlags.result && left != nullptr &&
         IsPlainImmediate(right) && ValueOf(right).uSInt32 == 0;
}

// The first comparison decides unless its words are equal; the jump skips
// the rest of the sequence.
void CGIA32::EmitCompare64(const TacLine& line, ArithmeticClass category) {
  int32_t r = AllocateRegister(kSelect8BitGPR, kNoRegister);
  Xor(kModRegister, r, r);
  int32_t hiA, loA, hiB, loB;
  LoadTacAddr64(line.opA, hiA, loA, RemoveFromScheme(r, kSelectAnyGPR));
  LoadTacAddr64(line.opB, hiB, loB,
                RemoveFromScheme(loA, RemoveFromScheme(hiA, RemoveFromScheme(r, kSelectAnyGPR))));
  bool isSigned = category != kUnsigned64Class;
  if (line.op == CmpEQ || line.op == CmpNE) {
    Cmp(kModRegister, loA, loB);
    if (line.op == CmpNE) Setne(kModRegister, r);
    JneRel32(0);
    uint32_t skip = LocalJumpFieldPosition();
    Cmp(kModRegister, hiA, hiB);
    if (line.op == CmpEQ) {
      PatchLocalJump(skip);
      Sete(kModRegister, r);
    } else {
      Setne(kModRegister, r);
      PatchLocalJump(skip);
    }
  } else {
    Cmp(kModRegister, hiA, hiB);
    if (isSigned) {
      Setl(kModRegister, r);
    } else {
      Setb(kModRegister, r);
    }
    JneRel32(0);
    uint32_t skip = LocalJumpFieldPosition();
    Cmp(kModRegister, loA, loB);
    if (line.op == CmpLT) {
      Setb(kModRegister, r);
    } else {
      Setbe(kModRegister, r);
    }
    PatchLocalJump(skip);
  }
  StoreTacAddr(r, line.result);
}

// FCOMPP compares ST(0) with ST(1); C0 (0x100) below, C2 (0x400) unordered,
// C3 (0x4000) equal; an unordered pair sets all three. CmpLT pushes its
// operands the other way round. CmpLE tests "opB not below opA, and
// ordered" (C0 and C2 clear), so a NaN gives 0 as IEEE and the folder do.
void CGIA32::EmitCompareFloat(const TacLine& line) {
  bool lessThan = line.op == CmpLT;
  PushFloatTacAddr(lessThan ? line.opB : line.opA);
  PushFloatTacAddr(lessThan ? line.opA : line.opB);
  Fcompp();
  Fnstsw();
  ClaimRegister(kEAX);
  bool equality = line.op == CmpEQ || line.op == CmpNE;
  AndImm32(kModRegister, kEAX, equality ? 0x4400 : 0x500);
  int32_t r = AllocateRegister(RemoveFromScheme(kEAX, kSelect8BitGPR), kNoRegister);
  Xor(kModRegister, r, r);
  CmpImm32(kModRegister, kEAX, equality ? 0x4000 : lessThan ? 0x100 : 0);
  IA32Condition condition = line.op == CmpNE ? kConditionNotEqual : kConditionEqual;
  Setcc(condition, kModRegister, r);
  StoreTacAddr(r, line.result);
  mFlags = ComparisonFlags{line.result, condition};
}

void CGIA32::GenerateCmpEQ(const TacLine& line) { EmitCompare(line); }
void CGIA32::GenerateCmpNE(const TacLine& line) { EmitCompare(line); }
void CGIA32::GenerateCmpLT(const TacLine& line) { EmitCompare(line); }
void CGIA32::GenerateCmpLE(const TacLine& line) { EmitCompare(line); }

// ---- Conversions

namespace {

enum ConversionType { kCvtSInt32, kCvtUInt32, kCvtSInt64, kCvtUInt64, kCvtReal32, kCvtReal64, kCvtCurrency, kCvtNone };

// What a conversion from a row type to a column type does: a move of a
// kind, or the run-time entry of that number.
enum ConversionAction : int32_t { kMove = -1, kPairMove = -2, kX87Move = -3, kX87IntegerLoad = -4, kUnsupported = -5 };

ConversionType Fold(MainType type, bool destination) {
  switch (type) {
    case kSInt8Type:
    case kSInt16Type:
    case kSInt32Type:
      return kCvtSInt32;
    case kUInt8Type:
    case kUInt16Type:
    case kUInt32Type:
      return kCvtUInt32;
    case kSInt64Type:
      return kCvtSInt64;
    case kUInt64Type:
      return kCvtUInt64;
    case kReal32Type:
      return destination ? kCvtReal64 : kCvtReal32;
    case kReal64Type:
      return kCvtReal64;
    case kCurrencyType:
      return kCvtCurrency;
    default:
      return kCvtNone;
  }
}

// Rows: the source (Single apart); columns: the destination (Single as
// Double, rounded by the store).
constexpr int32_t kConversions[7][7] = {
    // Int32      UInt32     Int64      UInt64     (Single)      Double   Currency
    {kMove, kMove, kPairMove, kPairMove, kUnsupported, kX87IntegerLoad, kIntrinsicRuntimeCvtSInt32ToCurrency},
    {kMove, kMove, kPairMove, kPairMove, kUnsupported, kIntrinsicRuntimeCvtUInt32ToReal64,
     kIntrinsicRuntimeCvtUInt32ToCurrency},
    {kPairMove, kPairMove, kPairMove, kPairMove, kUnsupported, kIntrinsicRuntimeCvtSInt64ToReal64,
     kIntrinsicRuntimeCvtSInt64ToCurrency},
    {kPairMove, kPairMove, kPairMove, kPairMove, kUnsupported, kIntrinsicRuntimeCvtUInt64ToReal64,
     kIntrinsicRuntimeCvtUInt64ToCurrency},
    {kIntrinsicRuntimeCvtReal32ToSInt32, kIntrinsicRuntimeCvtReal32ToUInt32,
     kIntrinsicRuntimeCvtReal32ToSInt64, kIntrinsicRuntimeCvtReal32ToUInt64, kUnsupported, kX87Move,
     kIntrinsicRuntimeCvtReal32ToCurrency},
    {kIntrinsicRuntimeCvtReal64ToSInt32, kIntrinsicRuntimeCvtReal64ToUInt32,
     kIntrinsicRuntimeCvtReal64ToSInt64, kIntrinsicRuntimeCvtReal64ToUInt64, kUnsupported, kX87Move,
     kIntrinsicRuntimeCvtReal64ToCurrency},
    {kIntrinsicRuntimeCvtCurrencyToSInt32, kIntrinsicRuntimeCvtCurrencyToUInt32,
     kIntrinsicRuntimeCvtCurrencyToSInt64, kIntrinsicRuntimeCvtCurrencyToUInt64, kUnsupported,
     kIntrinsicRuntimeCvtCurrencyToReal64, kUnsupported},
};

}  // namespace

void CGIA32::GenerateConvert(const TacLine& line) {
  ENGINE_ASSERT(line.opA->mType.IsNumeric());
  ENGINE_ASSERT(line.result->mType.IsNumeric());
  if (!ENGINE_ASSERT(not line.result->IsConstant())) return;
  if (WidensForNextSum(line)) {
    mWidening = &line;
    return;
  }
  ConversionType from = Fold(line.opA->mType.GetMainType(), false);
  ConversionType to = Fold(line.result->mType.GetMainType(), true);
  int32_t action = (from == kCvtNone || to == kCvtNone) ? kUnsupported : kConversions[from][to];
  switch (action) {
    case kMove:
      StoreTacAddr(LoadTacAddr(line.opA, kSelectAnyGPR), line.result);
      break;
    case kPairMove: {
      int32_t high, low;
      LoadTacAddr64(line.opA, high, low, kSelectAnyGPR);
      StoreTacAddr64(high, low, line.result);
      break;
    }
    case kX87Move:
      PushFloatTacAddr(line.opA);
      PopFloatTacAddr(line.result);
      break;
    case kX87IntegerLoad: {
      // FILD is exact for a signed word, as the run-time entry is, without a
      // call. A variable's memory is current even when a register holds it
      // too (only a result the next line alone reads goes unstored, and
      // that line is no conversion).
      if (line.opA->mType.GetMainType() == kSInt32Type && !line.opA->IsConstant()) {
        EmitDigitMem(DigitMemForms{nullptr, &IA32OpWriter::FildInt32Disp}, AddressOf(line.opA, 0, kSelectAnyGPR));
      } else {
        Push(LoadTacAddr(line.opA, kSelectAnyGPR));
        FildInt32(kModIndirect, kESP);
        AddImm32(kModRegister, kESP, 4);
      }
      if (line.result == mConvertKeptOnStack) {
        KeepOnX87Stack(line);
      } else {
        PopFloatTacAddr(line.result);
      }
      break;
    }
    case kUnsupported:
      ReportInternal("unsupported numeric conversion");
      break;
    default:
      mArguments.Append(line.opA);
      EmitIntrinsicCall(action, line.result);
      break;
  }
}
