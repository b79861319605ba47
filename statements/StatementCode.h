// Small steps that every statement compiler takes: a new empty code value,
// appending a value's code when it has any, Int32 constants, a condition
// turned into a Boolean whose temporaries are released, and the one-line
// operators on plain numbers.
#pragma once

#include <cstdint>

#include "engine/QUORstring.h"
#include "semantics/SemBase.h"

class TacAddr;

// Inline, as the next: every statement compiler takes them, most several
// times.
inline SemRef NewStatementCode() { return NewSemCode(DataType(kNoType)); }
// Nothing for an empty value or one without code; only code values have
// any, and the class tag says so without a call.
inline void AppendIfCode(const SemRef& code, const SemRef& value) {
  if (value && value->mClass == kSemCodeTag) code->Append(value);
}
// A temporary of the code as its operand alone: no value object is made
// for it. writtenBeforeRead as for NewComputedSemCode. Null, reported, for
// a value that is no code.
inline TacAddr* NewTempOperand(const SemRef& code, const DataType& type, bool writtenBeforeRead = false) {
  if (code->mClass == kSemCodeTag) return static_cast<SemCode&>(*code).MakeTempOperand(type, writtenBeforeRead);
  SemRef temp = code->NewTemp(type, nullptr);
  return temp ? temp->GetAddr() : nullptr;
}
// Where a Return jumps: the open routine's return label, or outside
// routines the main body's end.
TacAddr* ReturnLabel();
// The condition's code and its conversion to Boolean, its temporaries
// released, appended to code; the Boolean's operand.
TacAddr* AppendBooleanTest(const SemRef& condition, const SemRef& code);
// An identifier of the variable a Function's result goes to, at the line
// being read.
SemRef ReturnVariableName();
// That variable's value in the routine being compiled; empty in a Sub and
// outside routines, which declare none.
SemRef ReturnVariableValue();
// Case-blind comparison of a value's text with a word.
bool NameIs(const SemRef& value, const char* word);
// The yield to the host at the end of a loop pass, while BackgroundTasks
// is on.
void AddYieldIfBackgroundTasks(const SemRef& code);
// A loop's entries on the exit and the continue label stacks.
void PushLoopLabels(int32_t kind, const QUORstring& name);
// Values of one plain number type (no declaration), not both constants:
// an arithmetic or comparison operator on them is one line into its own
// result (PlainOperatorCode), with no conversion and no folding. Inline:
// the loops and Case ranges ask before each such operator.
inline bool ArePlainNumberOperands(const SemBase& left, const SemBase& right) {
  const DataType* type = ValueTypeInPlace(left);
  const DataType* rightType = ValueTypeInPlace(right);
  if (type == nullptr || rightType == nullptr || !(*type == *rightType)) return false;
  if (!(type->IsInteger() || type->IsFloat()) || type->Declaration() != nullptr) return false;
  return !static_cast<const SemValue&>(left).mAddr->IsConstant() ||
         !static_cast<const SemValue&>(right).mAddr->IsConstant();
}
