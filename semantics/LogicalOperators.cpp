// And, Or and Xor: by the operand types an operator method of a class, the
// Variant run time, a bitwise line on integers, or the Boolean operation,
// And and Or with short-circuit jumps. Two Boolean constants fold.
#include <utility>

#include "declarations/LabelUtilities.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "semantics/CodeLines.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

using PairHandler = SemRef& (*)(SemRef& result, SemRef left, SemRef right);

struct LogicalOperator {
  PairHandler objectHandler;   // null: refused with error 12
  PairHandler variantHandler;  // null: refused with error 12
  uint8_t bitwiseOperation;
  bool (*fold)(bool a, bool b);
  // Short-circuit jump on the left value; Nop: both sides are compared.
  uint8_t jump;
};

bool FoldAnd(bool a, bool b) { return a && b; }
bool FoldOr(bool a, bool b) { return a || b; }
bool FoldXor(bool a, bool b) { return a != b; }

// There is no operator method for an exclusive or: objects are refused
// rather than given another operator; Variants combine And, Or and Not.
const LogicalOperator kAnd = {ExprObjectAnd, ExprVariantAnd, BitAnd, FoldAnd, IfEQI};
const LogicalOperator kOr = {ExprObjectOr, ExprVariantOr, BitOr, FoldOr, IfNEI};
const LogicalOperator kXor = {nullptr, ExprVariantXor, BitXor, FoldXor, Nop};


bool ConstantTruth(const SemRef& value) { return value->GetAddr()->GetValue().uSInt32 != 0; }

SemRef& Refuse(SemRef& result, const SemRef& left, const SemRef& right) {
  ReportErrorAt(kErrorOperatorNotApplicable, MergeSourceRanges(left->mRange, right->mRange));
  return result = NewSemCode(DataType(kBooleanType));
}

void EmitShortCircuit(const LogicalOperator& op, TacAddr* leftOperand, SemRef& right, const SemRef& code,
                      TacAddr* firstLabel, TacAddr* secondLabel) {
  static const DataType kBoolean(kBooleanType);
  TacAddr* t = ResultOperandOf(*code);
  bool isAnd = op.jump == IfEQI;
  CodeLines lines(*code);
  lines.Add(op.jump, leftOperand, gFalse, firstLabel);
  lines.Add(op.jump, ConvertedOperand(right, kBoolean, code), gFalse, firstLabel);
  lines.Add(Move, isAnd ? gTrue : gFalse, nilTacAddr, t);
  lines.Add(Jump, nilTacAddr, nilTacAddr, secondLabel);
  lines.Add(Label, firstLabel, nilTacAddr, nilTacAddr);
  lines.Add(Move, isAnd ? gFalse : gTrue, nilTacAddr, t);
  lines.Add(Label, secondLabel, nilTacAddr, nilTacAddr);
}

void EmitExclusive(TacAddr* leftOperand, SemRef& right, const SemRef& code) {
  static const DataType kBoolean(kBooleanType);
  TacAddr* t = ResultOperandOf(*code);
  TacAddr* rightOperand = ConvertedOperand(right, kBoolean, code);
  code->AddLine(CmpEQ, leftOperand, rightOperand, t);
  code->AddLine(CmpEQ, t, gFalse, t);
}

// The Boolean operation, each operand converted to Boolean; bothBoolean:
// no operand needs converting, so two constants fold.
SemRef& BooleanOperation(const LogicalOperator& op, SemRef& result, SemRef& left, SemRef& right, bool bothBoolean) {
  static const DataType kBoolean(kBooleanType);
  SourceRange range = MergeSourceRanges(left->mRange, right->mRange);
  if (bothBoolean && left->IsConstant() && right->IsConstant()) {
    return result = NewSemValue(op.fold(ConstantTruth(left), ConstantTruth(right)) ? gTrue : gFalse, &range);
  }
  TacAddr* firstLabel = nullptr;
  TacAddr* secondLabel = nullptr;
  if (op.jump != Nop) {
    firstLabel = NewLabel();
    secondLabel = NewLabel();
  }
  // As the binary operators: code that the operator alone holds takes the
  // lines after its own.
  TacAddr* leftOperand;
  SemRef code;
  if (SemCode* own = SoleCodeOfType(left, kBoolean, result)) {
    leftOperand = own->ContinueWithNewResult(kBoolean, range);
    code = std::move(left);
  } else {
    code = NewComputedSemCode(kBoolean, &range);
    leftOperand = ConvertedOperand(left, kBoolean, code);
  }
  if (op.jump != Nop) {
    EmitShortCircuit(op, leftOperand, right, code, firstLabel, secondLabel);
  } else {
    EmitExclusive(leftOperand, right, code);
  }
  return result = std::move(code);
}

// The operator on operands of the two types, each already looked through
// a reference.
SemRef& LogicalOperation(const LogicalOperator& op, SemRef& result, SemRef& left, SemRef& right,
                         const DataType& leftType, const DataType& rightType) {
  static const DataType kBoolean(kBooleanType);
  DataType common = CommonOperandType(leftType, rightType);
  bool objectOperand = leftType.GetMainType() == kObjectType || rightType.GetMainType() == kObjectType;
  if (common.GetMainType() == kObjectType || (common.GetMainType() == kNoType && objectOperand)) {
    return op.objectHandler ? op.objectHandler(result, left, right) : Refuse(result, left, right);
  }
  if (common.GetMainType() == kVariantType) {
    return op.variantHandler ? op.variantHandler(result, left, right) : Refuse(result, left, right);
  }
  if (common.IsInteger()) return ExprBitwiseOperator(result, std::move(left), std::move(right), op.bitwiseOperation);
  return BooleanOperation(op, result, left, right, leftType == kBoolean && rightType == kBoolean);
}

SemRef& ExprLogical(const LogicalOperator& op, SemRef& result, SemRef& left, SemRef& right) {
  if (!left || !right) {
    ReportError(kErrorSyntax);
    return result = NewSemCode(DataType(kBooleanType));
  }
  // Variables' and constants' types lie in their operands, which outlive
  // this operator; a reference's element type is made.
  const DataType* leftType = OperandTypeInPlace(*left);
  const DataType* rightType = OperandTypeInPlace(*right);
  if (leftType != nullptr && rightType != nullptr) {
    // Two Booleans, the commonest pair: no other kind of the operator applies.
    if (leftType->GetMainType() == kBooleanType && rightType->GetMainType() == kBooleanType) {
      return BooleanOperation(op, result, left, right, *leftType == kBooleanType && *rightType == kBooleanType);
    }
    // Two whole numbers of one type: their common type is theirs.
    if (*leftType == *rightType && leftType->IsInteger()) {
      return ExprBitwiseOperator(result, std::move(left), std::move(right), op.bitwiseOperation);
    }
    if (leftType->GetMainType() != kReferenceType && rightType->GetMainType() != kReferenceType) {
      return LogicalOperation(op, result, left, right, *leftType, *rightType);
    }
  }
  DataType leftCopy = LookThroughReference(left->GetType());
  DataType rightCopy = LookThroughReference(right->GetType());
  return LogicalOperation(op, result, left, right, leftCopy, rightCopy);
}

}  // namespace

SemRef& ExprAnd(SemRef& result, SemRef left, SemRef right) { return ExprLogical(kAnd, result, left, right); }
SemRef& ExprOr(SemRef& result, SemRef left, SemRef right) { return ExprLogical(kOr, result, left, right); }
SemRef& ExprXor(SemRef& result, SemRef left, SemRef right) { return ExprLogical(kXor, result, left, right); }
