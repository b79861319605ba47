// Constant folding of the binary operators: two constant operands give a
// constant computed now. Each operand is first taken as the run time
// would hold it in the operation's type, so a folded value and the value
// the same operation computes at run time are the same; where the run time
// decides something the fold cannot know (a zero divisor, a quotient that
// does not fit), nothing is folded and run-time code is compiled.
#include <cmath>

#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

SemRef Truth(bool value, const SourceRange& range) { return NewSemValue(value ? gTrue : gFalse, &range); }

// A three-way result against the comparison operator; NaN comparisons
// take the unordered answer instead.
template <class T>
bool Compare(uint32_t opCode, T a, T b) {
  switch (opCode) {
    case kOperatorEqual: return a == b;
    case kOperatorNotEqual: return a != b;
    case kOperatorLess: return a < b;
    case kOperatorLessEqual: return a <= b;
    case kOperatorGreater: return a > b;
    default: return a >= b;
  }
}

// The readers take what they can read; Currency and the 16-byte number are
// left to the run time.
bool IsReadableNumber(const TacAddr& operand) {
  MainType main = operand.mType.GetMainType();
  return (main >= kSInt8Type && main <= kReal64Type);
}

SemRef FoldRealQuotient(uint32_t opCode, double a, double b, const SourceRange& range) {
  static const DataType kDouble(kReal64Type);
  if (opCode == kOperatorDivide) return MakeSemConstant(a / b, kDouble, &range);
  return MakeSemConstant(std::pow(a, b), kDouble, &range);
}

// The whole-number classes share everything but the reading and the
// arithmetic of the two operands, which are in T (int64_t or uint64_t)
// after narrowing to the operation's type.
template <class T>
SemRef FoldInteger(uint32_t opCode, T a, T b, const TacAddr& left, const TacAddr& right, const DataType& common,
                   const SourceRange& range) {
  if (IsComparisonOperator(opCode)) return Truth(Compare(opCode, a, b), range);
  const uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
  switch (opCode) {
    case kOperatorAdd: return MakeSemConstant(static_cast<T>(ua + ub), common, &range);
    case kOperatorSubtract: return MakeSemConstant(static_cast<T>(ua - ub), common, &range);
    case kOperatorMultiply: return MakeSemConstant(static_cast<T>(ua * ub), common, &range);
    case kOperatorIntegerDivide:
    case kOperatorModulo:
      break;
    default:
      return FoldRealQuotient(opCode, ConstantAsDouble(left), ConstantAsDouble(right), range);
  }
  if (b == 0) return SemRef();
  // The most negative value over -1: quotient itself, remainder 0.
  if (static_cast<T>(-1) < 0 && b == static_cast<T>(-1)) {
    return MakeSemConstant(static_cast<T>(opCode == kOperatorModulo ? 0 : 0 - ua), common, &range);
  }
  return MakeSemConstant(static_cast<T>(opCode == kOperatorModulo ? a % b : a / b), common, &range);
}

// The operand as the run time holds it in the common integer type; an
// Int32 is read in place, the commonest case.
int64_t AsSigned(const TacAddr& operand, const DataType& common) {
  if (operand.mType.GetMainType() == kSInt32Type) return operand.GetValue().uSInt32;
  int64_t value = ConstantAsSInt64(operand);
  return common.StorageSize() == 4 ? static_cast<int32_t>(value) : value;
}

uint64_t AsUnsigned(const TacAddr& operand, const DataType& common) {
  uint64_t value = ConstantAsUInt64(operand);
  return common.StorageSize() == 4 ? static_cast<uint32_t>(value) : value;
}


// The Int32 operand of a floating "\" or "%": a floating constant
// truncated, an integer one narrowed to its low word, as each is converted.
int32_t AsQuotientOperand(const TacAddr& operand) {
  if (operand.mType.IsFloat()) return TruncateToSInt32(ConstantAsDouble(operand));
  return static_cast<int32_t>(ConstantAsSInt64(operand));
}

// "/" and "^" give a Double whatever the operands, as they do at run time.
SemRef FoldReal(uint32_t opCode, const TacAddr& left, const TacAddr& right, const DataType& common,
                const SourceRange& range) {
  static const DataType kDouble(kReal64Type);
  double a = ConstantAsDouble(left), b = ConstantAsDouble(right);
  if (IsComparisonOperator(opCode)) {
    if (std::isnan(a) || std::isnan(b)) return Truth(opCode == kOperatorNotEqual, range);
    return Truth(Compare(opCode, a, b), range);
  }
  switch (opCode) {
    case kOperatorAdd: return MakeSemConstant(a + b, common, &range);
    case kOperatorSubtract: return MakeSemConstant(a - b, common, &range);
    case kOperatorMultiply: return MakeSemConstant(a * b, common, &range);
    case kOperatorDivide: return MakeSemConstant(a / b, kDouble, &range);
    case kOperatorPower: return MakeSemConstant(std::pow(a, b), kDouble, &range);
    default: break;
  }
  int32_t ta = AsQuotientOperand(left), tb = AsQuotientOperand(right);
  if (tb == 0 || (ta == INT32_MIN && tb == -1)) return SemRef();
  static const DataType kInt32(kSInt32Type);
  return MakeSemConstant(static_cast<int32_t>(opCode == kOperatorModulo ? ta % tb : ta / tb), kInt32, &range);
}

SemRef FoldString(uint32_t opCode, const QUORstring& a, const QUORstring& b, const SourceRange& range) {
  if (opCode == kOperatorAdd) return NewSemValue(gContext->StringConstant(a + b), &range);
  if (!IsComparisonOperator(opCode)) return SemRef();
  return Truth(Compare(opCode, a.Compare(b), 0), range);
}

SemRef FoldWords(uint32_t opCode, uint32_t a, uint32_t b, const SourceRange& range) {
  if (opCode == kOperatorEqual) return Truth(a == b, range);
  if (opCode == kOperatorNotEqual) return Truth(a != b, range);
  return SemRef();
}

uint32_t LowWord(const TacAddr& operand) { return static_cast<uint32_t>(operand.GetValue().uSInt32); }

}  // namespace

SemRef& FoldBinaryOperator(SemRef& result, const SemRef& left, uint32_t opCode, const SemRef& right,
                           const DataType& common, const SourceRange& range) {
  result = SemRef();
  if (!ENGINE_ASSERT(left && left->IsConstant()) || !ENGINE_ASSERT(right && right->IsConstant())) return result;
  if (!ENGINE_ASSERT(gContext)) return result;
  // Each operand's constant is read once, without copies of its value or type.
  const TacAddr& a = *left->GetAddr();
  const TacAddr& b = *right->GetAddr();
  switch (common.GetMainType()) {
    case kBooleanType:
      result = FoldWords(opCode, LowWord(a) != 0, LowWord(b) != 0, range);
      return result;
    case kColorType:
      result = FoldWords(opCode, LowWord(a), LowWord(b), range);
      return result;
    case kStringType:
      result = FoldString(opCode, a.GetValue().uString, b.GetValue().uString, range);
      return result;
    default:
      break;
  }
  if (!IsReadableNumber(a) || !IsReadableNumber(b)) return result;
  switch (common.GetMainType()) {
    case kSInt32Type:
    case kSInt64Type:
      result = FoldInteger<int64_t>(opCode, AsSigned(a, common), AsSigned(b, common), a, b, common, range);
      break;
    case kUInt32Type:
    case kUInt64Type:
      result = FoldInteger<uint64_t>(opCode, AsUnsigned(a, common), AsUnsigned(b, common), a, b, common, range);
      break;
    case kReal32Type:
    case kReal64Type:
      result = FoldReal(opCode, a, b, common, range);
      break;
    default:
      break;
  }
  return result;
}
