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

TacAddr* Truth(bool value) { return value ? gTrue : gFalse; }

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

const DataType kDouble(kReal64Type);
const DataType kInt32(kSInt32Type);

TacAddr* FoldRealQuotient(uint32_t opCode, double a, double b) {
  if (opCode == kOperatorDivide) return NumberConstant(a / b, kDouble);
  return NumberConstant(std::pow(a, b), kDouble);
}

// The whole-number classes share everything but the reading and the
// arithmetic of the two operands, which are in T (int64_t or uint64_t)
// after narrowing to the operation's type.
template <class T>
TacAddr* FoldInteger(uint32_t opCode, T a, T b, const TacAddr& left, const TacAddr& right, const DataType& common) {
  if (IsComparisonOperator(opCode)) return Truth(Compare(opCode, a, b));
  const uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
  switch (opCode) {
    case kOperatorAdd: return NumberConstant(static_cast<T>(ua + ub), common);
    case kOperatorSubtract: return NumberConstant(static_cast<T>(ua - ub), common);
    case kOperatorMultiply: return NumberConstant(static_cast<T>(ua * ub), common);
    case kOperatorIntegerDivide:
    case kOperatorModulo:
      break;
    default:
      return FoldRealQuotient(opCode, ConstantAsDouble(left), ConstantAsDouble(right));
  }
  if (b == 0) return nullptr;
  // The most negative value over -1: quotient itself, remainder 0.
  if (static_cast<T>(-1) < 0 && b == static_cast<T>(-1)) {
    return NumberConstant(static_cast<T>(opCode == kOperatorModulo ? 0 : 0 - ua), common);
  }
  return NumberConstant(static_cast<T>(opCode == kOperatorModulo ? a % b : a / b), common);
}

int64_t WidenedSigned(const TacAddr& operand, const DataType& common) {
  int64_t value = ConstantAsSInt64(operand);
  return common.StorageSize() == 4 ? static_cast<int32_t>(value) : value;
}

// The operand as the run time holds it in the common integer type. Inline
// for an Int32, the commonest case, read in place.
inline int64_t AsSigned(const TacAddr& operand, const DataType& common) {
  if (operand.mType.GetMainType() == kSInt32Type) return ValueOf(&operand).uSInt32;
  return WidenedSigned(operand, common);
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
TacAddr* FoldReal(uint32_t opCode, const TacAddr& left, const TacAddr& right, const DataType& common) {
  double a = ConstantAsDouble(left), b = ConstantAsDouble(right);
  if (IsComparisonOperator(opCode)) {
    if (std::isnan(a) || std::isnan(b)) return Truth(opCode == kOperatorNotEqual);
    return Truth(Compare(opCode, a, b));
  }
  switch (opCode) {
    case kOperatorAdd: return NumberConstant(a + b, common);
    case kOperatorSubtract: return NumberConstant(a - b, common);
    case kOperatorMultiply: return NumberConstant(a * b, common);
    case kOperatorDivide: return NumberConstant(a / b, kDouble);
    case kOperatorPower: return NumberConstant(std::pow(a, b), kDouble);
    default: break;
  }
  int32_t ta = AsQuotientOperand(left), tb = AsQuotientOperand(right);
  if (tb == 0 || (ta == INT32_MIN && tb == -1)) return nullptr;
  return NumberConstant(static_cast<int32_t>(opCode == kOperatorModulo ? ta % tb : ta / tb), kInt32);
}

TacAddr* FoldString(uint32_t opCode, const QUORstring& a, const QUORstring& b) {
  if (opCode == kOperatorAdd) return gContext->StringConstant(a + b);
  if (!IsComparisonOperator(opCode)) return nullptr;
  return Truth(Compare(opCode, a.Compare(b), 0));
}

TacAddr* FoldWords(uint32_t opCode, uint32_t a, uint32_t b) {
  if (opCode == kOperatorEqual) return Truth(a == b);
  if (opCode == kOperatorNotEqual) return Truth(a != b);
  return nullptr;
}

uint32_t LowWord(const TacAddr& operand) { return static_cast<uint32_t>(ValueOf(&operand).uSInt32); }

// Two Int32 operands in an Int32 of no declaration, the commonest fold:
// read in place, the sum, difference or product wrapped to 32 bits as the
// whole-number fold narrows it, the constant the pool shares. False leaves
// the quotients and every other pair to the folds below.
bool FoldPlainInt32(const TacAddr& a, uint32_t opCode, const TacAddr& b, const DataType& common,
                    TacAddr** folded) {
  if (common.GetMainType() != kSInt32Type || common.Declaration() != nullptr || gContext == nullptr ||
      a.mType.GetMainType() != kSInt32Type || b.mType.GetMainType() != kSInt32Type) {
    return false;
  }
  int32_t x = ValueOf(&a).uSInt32, y = ValueOf(&b).uSInt32;
  uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
  if (IsComparisonOperator(opCode)) {
    *folded = Truth(Compare(opCode, x, y));
    return true;
  }
  switch (opCode) {
    case kOperatorAdd: *folded = gContext->Int32Constant(static_cast<int32_t>(ux + uy)); return true;
    case kOperatorSubtract: *folded = gContext->Int32Constant(static_cast<int32_t>(ux - uy)); return true;
    case kOperatorMultiply: *folded = gContext->Int32Constant(static_cast<int32_t>(ux * uy)); return true;
    default: return false;
  }
}

}  // namespace

// Each operand's constant is read once, without copies of its value or type.
TacAddr* FoldedConstant(const TacAddr& a, uint32_t opCode, const TacAddr& b, const DataType& common) {
  TacAddr* folded;
  if (FoldPlainInt32(a, opCode, b, common, &folded)) return folded;
  switch (common.GetMainType()) {
    case kBooleanType:
      return FoldWords(opCode, LowWord(a) != 0, LowWord(b) != 0);
    case kColorType:
      return FoldWords(opCode, LowWord(a), LowWord(b));
    case kStringType:
      if (!ENGINE_ASSERT(gContext)) return nullptr;
      return FoldString(opCode, ValueOf(&a).uString, ValueOf(&b).uString);
    default:
      break;
  }
  if (!IsReadableNumber(a) || !IsReadableNumber(b)) return nullptr;
  switch (common.GetMainType()) {
    case kSInt32Type:
    case kSInt64Type:
      return FoldInteger<int64_t>(opCode, AsSigned(a, common), AsSigned(b, common), a, b, common);
    case kUInt32Type:
    case kUInt64Type:
      return FoldInteger<uint64_t>(opCode, AsUnsigned(a, common), AsUnsigned(b, common), a, b, common);
    case kReal32Type:
    case kReal64Type:
      return FoldReal(opCode, a, b, common);
    default:
      return nullptr;
  }
}

SemRef& FoldBinaryOperator(SemRef& result, const SemRef& left, uint32_t opCode, const SemRef& right,
                           const DataType& common, const SourceRange& range) {
  result = SemRef();
  if (!ENGINE_ASSERT(left && left->IsConstant()) || !ENGINE_ASSERT(right && right->IsConstant())) return result;
  if (!ENGINE_ASSERT(gContext)) return result;
  TacAddr* folded = FoldedConstant(*left->GetAddr(), opCode, *right->GetAddr(), common);
  if (folded != nullptr) result = NewSemValue(folded, &range);
  return result;
}
