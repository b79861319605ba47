// The arithmetic and comparison operators, and the plain bitwise and shift
// lines: each operand's code, its conversion to the operand type, then one
// operation line (or the string entry's call) into a new temporary.
#include <utility>

#include "codegen/Intrinsics.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "semantics/OperatorLines.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

constexpr uint8_t kRefused = Nop;  // the operator is not defined for the operand type

bool HoldsValue(const SemRef& value) { return static_cast<bool>(value); }


const DataType kDoubleType(kReal64Type);
const DataType kInt32Type(kSInt32Type);

const DataType& OperandType(uint32_t opCode, const DataType& common) {
  switch (opCode) {
    case kOperatorDivide:
    case kOperatorPower:
      return kDoubleType;
    case kOperatorIntegerDivide:
    case kOperatorModulo:
      return common.IsInteger() ? common : kInt32Type;
    default:
      return common;
  }
}

// The operation line for a numeric operand type, or kRefused.
uint8_t NumericOperation(uint32_t opCode, const DataType& operandType) {
  MainType main = operandType.GetMainType();
  bool arithmetic = operandType.IsInteger() || operandType.IsFloat() || main == kCurrencyType || main == kPtrType;
  if (IsComparisonOperator(opCode)) {
    bool ordered = arithmetic;
    bool equality = arithmetic || main == kBooleanType || main == kColorType;
    if (opCode == kOperatorEqual || opCode == kOperatorNotEqual) return equality ? ComparisonOperation(opCode) : kRefused;
    return ordered ? ComparisonOperation(opCode) : kRefused;
  }
  if (!arithmetic || (opCode == kOperatorMultiply && main == kPtrType)) return kRefused;
  return ArithmeticOperation(opCode);
}

void EmitStringOperation(SemRef& left, uint32_t opCode, SemRef& right, const SemRef& code, TacAddr* result,
                         const SourceRange& range) {
  static const DataType kString(kStringType);
  TacAddr* leftOperand = ConvertedOperand(left, kString, code);
  TacAddr* rightOperand = ConvertedOperand(right, kString, code);
  code->AddLine(Argument, leftOperand, nilTacAddr, nilTacAddr);
  code->AddLine(Argument, rightOperand, nilTacAddr, nilTacAddr);
  if (opCode == kOperatorAdd) {
    code->AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicRuntimeAddString), nilTacAddr, result);
    return;
  }
  SemRef order = NewWrittenTemp(code, DataType(kSInt32Type));
  TacAddr* t = order->GetAddr();
  code->AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicRuntimeStringCompare), nilTacAddr, t);
  if (!IsComparisonOperator(opCode)) {
    ReportErrorAt(kErrorOperatorNotApplicable, range);
    return;
  }
  bool exchanged = opCode == kOperatorGreater || opCode == kOperatorGreaterEqual;
  code->AddLine(ComparisonOperation(opCode), exchanged ? gIntZero : t, exchanged ? t : gIntZero, result);
}

void EmitNumericOperation(SemRef& left, uint32_t opCode, SemRef& right, const DataType& operandType,
                          const SemRef& code, TacAddr* result, const SourceRange& range) {
  if (opCode == kOperatorGreater || opCode == kOperatorGreaterEqual) std::swap(left, right);
  TacAddr* leftOperand = ConvertedOperand(left, operandType, code);
  TacAddr* rightOperand = ConvertedOperand(right, operandType, code);
  uint8_t operation = NumericOperation(opCode, operandType);
  if (operation == kRefused) {
    ReportErrorAt(kErrorOperatorNotApplicable, range);
    return;
  }
  code->AddLine(operation, leftOperand, rightOperand, result);
}

// The operator on operands of the two types, which are where the operands
// keep them or copies.
SemRef& BinaryOperation(SemRef& result, SemRef& left, uint32_t opCode, SemRef& right, const DataType& leftType,
                        const DataType& rightType) {
  DataType common = CommonOperandType(leftType, rightType);
  bool objectOperand =
      MainTypeThroughReference(leftType) == kObjectType || MainTypeThroughReference(rightType) == kObjectType;
  if (common.GetMainType() == kObjectType || (common.GetMainType() == kNoType && objectOperand)) {
    return ExprObjectBinaryOperator(result, left, opCode, right);
  }
  if (common.GetMainType() == kVariantType || common.GetMainType() == kNilType) {
    return ExprVariantBinaryOperator(result, left, opCode, right);
  }
  SourceRange range = MergeSourceRanges(left->mRange, right->mRange);
  if (common.GetMainType() == kNoType) {
    SimpleVector<QUORstring> args;
    args.Append(TypeToName(leftType));
    args.Append(TypeToName(rightType));
    ReportErrorWithArgs(kErrorTypeMismatch, range, args);
    return result = NewSemCode(DataType(kNoType));
  }
  if (left->IsConstant() && right->IsConstant()) {
    FoldBinaryOperator(result, left, opCode, right, common, range);
    if (result) return result;
  }
  const DataType& operandType = OperandType(opCode, common);
  SemRef code = NewComputedSemCode(OperatorResultType(opCode, operandType), &range);
  // The result's operand stays the code's own temporary throughout.
  TacAddr* resultAddr = ResultOperandOf(*code);
  EmitUnlockIfRefCounted(resultAddr, code);
  if (operandType.GetMainType() == kStringType) {
    EmitStringOperation(left, opCode, right, code, resultAddr, range);
  } else {
    EmitNumericOperation(left, opCode, right, operandType, code, resultAddr, range);
  }
  return result = std::move(code);
}

// Whole numbers and floats of no declaration: for two operands of one
// such type the common type is that type, no object, Variant or string
// rule applies, and every operator has its line.
bool IsPlainNumber(const DataType& type) {
  return (type.IsInteger() || type.IsFloat()) && type.Declaration() == nullptr;
}

// The value SemValue::IsConstant answers, without the call: only values
// of operands can be constants.
bool IsConstantValue(const SemBase& value) {
  return value.mClass == kSemValueTag && static_cast<const SemValue&>(value).mAddr->IsConstant();
}

// When an operand is code that this operator alone holds, of the operand
// type (SoleCodeOfType), the operation's line follows that code's own lines
// instead of new code taking them over: the first operand's code with the
// second converted into it, or the second's when the first is a value of
// the operand type, which needs no line. False, with nothing done, for any
// other operands or a counted result: a statement releases its temporaries
// in the order its code lists them, and continued code lists the new one
// after its own.
bool ContinueOperandCode(SemRef& result, uint8_t operation, SemRef& left, SemRef& right,
                         const DataType& operandType, const DataType& resultType, const SourceRange& range) {
  if (resultType.RefCounted()) return false;
  if (SemCode* own = SoleCodeOfType(left, operandType, result)) {
    TacAddr* leftOperand = own->ContinueWithNewResult(resultType, range);
    TacAddr* rightOperand = ConvertedOperand(right, operandType, left);
    own->AddLine(operation, leftOperand, rightOperand, ResultOperandOf(*own));
    result = std::move(left);
    return true;
  }
  const DataType* leftType = ValueTypeInPlace(*left);
  SemCode* own = leftType != nullptr && *leftType == operandType ? SoleCodeOfType(right, operandType, result) : nullptr;
  if (own == nullptr) return false;
  TacAddr* rightOperand = own->ContinueWithNewResult(resultType, range);
  own->AddLine(operation, static_cast<SemValue&>(*left).mAddr, rightOperand, ResultOperandOf(*own));
  result = std::move(right);
  return true;
}

bool EitherIsCode(const SemBase& left, const SemBase& right) {
  return left.mClass == kSemCodeTag || right.mClass == kSemCodeTag;
}

// The operation's line on both operands converted to the operand type:
// after an operand's own code where that code can go on, else in new code.
SemRef& OperationCode(SemRef& result, uint8_t operation, SemRef& left, SemRef& right, const DataType& operandType,
                      const DataType& resultType, const SourceRange& range) {
  if (EitherIsCode(*left, *right) &&
      ContinueOperandCode(result, operation, left, right, operandType, resultType, range)) {
    return result;
  }
  SemRef code = NewComputedSemCode(resultType, &range);
  TacAddr* leftOperand = ConvertedOperand(left, operandType, code);
  TacAddr* rightOperand = ConvertedOperand(right, operandType, code);
  code->AddLine(operation, leftOperand, rightOperand, ResultOperandOf(*code));
  return result = std::move(code);
}

// BinaryOperation for two operands of one plain number type.
SemRef& SameNumberTypeOperation(SemRef& result, SemRef& left, uint32_t opCode, SemRef& right,
                                const DataType& type) {
  SourceRange range = MergeSourceRanges(left->mRange, right->mRange);
  if (IsConstantValue(*left) && IsConstantValue(*right)) {
    TacAddr* folded = FoldedConstant(*static_cast<SemValue&>(*left).mAddr, opCode,
                                     *static_cast<SemValue&>(*right).mAddr, type);
    if (folded != nullptr) return result = NewSemValue(folded, &range);
  }
  const DataType& operandType = OperandType(opCode, type);
  const DataType& resultType = OperatorResultType(opCode, operandType);
  // Two values that the operator takes as they are: its plain line.
  if (&operandType == &type && !EitherIsCode(*left, *right)) {
    return result = PlainOperatorCode(opCode, static_cast<SemValue&>(*left).mAddr,
                                      static_cast<SemValue&>(*right).mAddr, resultType, range);
  }
  if (opCode == kOperatorGreater || opCode == kOperatorGreaterEqual) std::swap(left, right);
  return OperationCode(result, ArithmeticOperation(opCode), left, right, operandType, resultType, range);
}

}  // namespace

SemRef& ExprBinaryOperator(SemRef& result, SemRef left, uint32_t opCode, SemRef right) {
  if (!HoldsValue(left) || !HoldsValue(right)) {
    ReportError(kErrorSyntax);
    return result = NewSemCode(DataType(kNoType));
  }
  // Variables' and constants' types lie in their operands, which outlive
  // this operator.
  const DataType* leftType = OperandTypeInPlace(*left);
  const DataType* rightType = OperandTypeInPlace(*right);
  if (leftType != nullptr && rightType != nullptr) {
    if (*leftType == *rightType && IsPlainNumber(*leftType)) {
      return SameNumberTypeOperation(result, left, opCode, right, *leftType);
    }
    return BinaryOperation(result, left, opCode, right, *leftType, *rightType);
  }
  DataType leftCopy = left->GetType();
  DataType rightCopy = right->GetType();
  return BinaryOperation(result, left, opCode, right, leftCopy, rightCopy);
}

SemRef& ExprBitwiseOperator(SemRef& result, SemRef left, SemRef right, uint8_t operation) {
  if (!HoldsValue(left) || !HoldsValue(right)) {
    ReportError(kErrorSyntax);
    return result = NewSemCode(DataType(kNoType));
  }
  // Two operands of one type lying in place (no reference) have that type
  // in common; any other pair is looked through and searched.
  const DataType* leftType = OperandTypeInPlace(*left);
  const DataType* rightType = OperandTypeInPlace(*right);
  bool sameType = leftType != nullptr && rightType != nullptr && *leftType == *rightType &&
                  leftType->GetMainType() != kReferenceType;
  DataType common = sameType ? *leftType
                             : CommonOperandType(LookThroughReference(left->GetType()),
                                                 LookThroughReference(right->GetType()));
  SourceRange range = MergeSourceRanges(left->mRange, right->mRange);
  return OperationCode(result, operation, left, right, common, common, range);
}
