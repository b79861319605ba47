// The line an arithmetic or comparison operator makes on operands of its
// operand type: the operator code makes it, and so do the loops' tests and
// increments and the Case ranges, which skip the operator's checks for
// operands they know to be plain numbers. Inline: with the operator known
// where it is made, only its line is left.
#pragma once

#include <cstdint>

#include "semantics/SemBase.h"
#include "semantics/SemanticsEntryPoints.h"

inline uint8_t ComparisonOperation(uint32_t opCode) {
  switch (opCode) {
    case kOperatorEqual: return CmpEQ;
    case kOperatorNotEqual: return CmpNE;
    case kOperatorLess:
    case kOperatorGreater: return CmpLT;
    default: return CmpLE;
  }
}

// The operation of the operator on operands of an arithmetic type.
inline uint8_t ArithmeticOperation(uint32_t opCode) {
  if (IsComparisonOperator(opCode)) return ComparisonOperation(opCode);
  switch (opCode) {
    case kOperatorAdd: return Add;
    case kOperatorSubtract: return Sub;
    case kOperatorMultiply: return Mul;
    case kOperatorDivide: return Div;
    case kOperatorIntegerDivide: return Div;
    case kOperatorModulo: return Modulo;
    default: return Power;
  }
}

// A comparison's result is a Boolean; the distance of two Ptrs an Int32.
inline const DataType& OperatorResultType(uint32_t opCode, const DataType& operandType) {
  static const DataType kBoolean(kBooleanType);
  static const DataType kInt32Type(kSInt32Type);
  if (IsComparisonOperator(opCode)) return kBoolean;
  if (opCode == kOperatorSubtract && operandType.GetMainType() == kPtrType) return kInt32Type;
  return operandType;
}

// > and >= are < and <= with the operands exchanged.
inline void AddPlainOperatorLine(CodeList& lines, uint32_t opCode, TacAddr* left, TacAddr* right, TacAddr* result,
                                 uint32_t line) {
  bool exchanged = opCode == kOperatorGreater || opCode == kOperatorGreaterEqual;
  lines.AddLine(ArithmeticOperation(opCode), exchanged ? right : left, exchanged ? left : right, result, line);
}

// That line in new code of its own, into its result under the range.
inline SemRef PlainOperatorCode(uint32_t opCode, TacAddr* left, TacAddr* right, const DataType& resultType,
                                const SourceRange& range) {
  SemRef code = NewComputedSemCode(resultType, &range);
  SemCode& lines = static_cast<SemCode&>(*code);
  AddPlainOperatorLine(lines.mCode, opCode, left, right, ResultOperandOf(lines), range.startLine);
  return code;
}

// The same on two values of one plain number type (no declaration) that
// the operator takes as they are (not / or ^ on whole numbers): what the
// operator makes of them.
inline SemRef PlainOperatorCode(uint32_t opCode, const SemRef& left, const SemRef& right) {
  TacAddr* leftOperand = static_cast<const SemValue&>(*left).mAddr;
  return PlainOperatorCode(opCode, leftOperand, static_cast<const SemValue&>(*right).mAddr,
                           OperatorResultType(opCode, leftOperand->mType),
                           MergeSourceRanges(left->mRange, right->mRange));
}
