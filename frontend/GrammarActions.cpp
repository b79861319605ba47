// The steps the grammar takes itself: scopes of methods, parameter lists,
// catch clauses and property accessors; Nil; Case tests; end-word checks.
#include "frontend/GrammarActions.h"

#include "declarations/LabelUtilities.h"
#include "declarations/PropertyDeclaration.h"
#include "semantics/CodeLines.h"
#include "semantics/OperatorLines.h"
#include "statements/StatementCode.h"

namespace {

SemRef ScopeNumberValue(int32_t number) { return NewSemValue(Int32Constant(number)); }

// A subject that each bound compares with in one line.
bool IsPlainRange(const SemBase& subject, const SemBase& low, const SemBase& high) {
  return ArePlainNumberOperands(subject, low) && ArePlainNumberOperands(subject, high);
}

// low <= subject And subject <= high, made as the two comparisons and the
// short-circuit And make it: each comparison's line into its own result
// under its own range, then the And's jumps and moves into its result.
SemRef PlainRangeTest(const SemRef& subject, const SemRef& low, const SemRef& high) {
  static const DataType kBoolean(kBooleanType);
  SourceRange lowRange = MergeSourceRanges(subject->mRange, low->mRange);
  SourceRange highRange = MergeSourceRanges(subject->mRange, high->mRange);
  SourceRange range = MergeSourceRanges(lowRange, highRange);
  SemRef test = NewSemCode(DataType(kNoType), &range);
  SemCode& code = static_cast<SemCode&>(*test);
  TacAddr* atLeast = code.MakeTemp(kBoolean, &lowRange, true)->GetAddr();
  TacAddr* atMost = code.MakeTemp(kBoolean, &highRange, true)->GetAddr();
  TacAddr* outside = NewLabel();
  TacAddr* done = NewLabel();
  // The result is the code's own operand, as the And's would be: operators
  // on the test take it without a conversion.
  code.mResultOperand = code.MakeTempOperand(kBoolean, true);
  TacAddr* both = code.mResultOperand;
  CodeLines lines(code);
  AddPlainOperatorLine(code.mCode, kOperatorGreaterEqual, subject->GetAddr(), low->GetAddr(), atLeast,
                       lowRange.startLine);
  lines.Add(IfEQI, atLeast, gFalse, outside);
  AddPlainOperatorLine(code.mCode, kOperatorLessEqual, subject->GetAddr(), high->GetAddr(), atMost,
                       highRange.startLine);
  lines.Add(IfEQI, atMost, gFalse, outside);
  lines.Add(Move, gTrue, nilTacAddr, both);
  lines.Add(Jump, nilTacAddr, nilTacAddr, done);
  lines.Add(Label, outside, nilTacAddr, nilTacAddr);
  lines.Add(Move, gFalse, nilTacAddr, both);
  lines.Add(Label, done, nilTacAddr, nilTacAddr);
  return test;
}

}  // namespace

SemRef OpenMethodScope(const SemRef& methodName, const SemRef& shared) {
  int32_t number = PushScope(new MethodScopeTable(methodName->toString()));
  SemRef value = ScopeNumberValue(number);
  DeclareImplicitSelf(shared);
  return value;
}

void PushMethodScope(const SemRef& routineName) { PushScope(new MethodScopeTable(routineName->toString())); }

SemRef DeclareCatchVariable(const SemRef& variable, const SemRef& typeName) {
  PushScope(new BlockScopeTable);
  variable->SetType(typeName->GetType());
  return DeclareVariable(variable);
}

SemRef OpenPropertyAccessor(const SemRef& word, const SemRef& propertyName) {
  PropertyDeclaration* property = static_cast<PropertyDeclaration*>(gContext->blocks.CurrentProperty());
  // The property block is open whenever its compiler is built; until then
  // the name comes from the property line.
  QUORstring owner = property != nullptr ? property->GetName() : propertyName->toString();
  SemRef value = ScopeNumberValue(PushScope(new MethodScopeTable(owner + '.' + word->toString())));
  DeclareImplicitSelf(property != nullptr && property->mShared ? NewSemIdentifier(QUORstring("SHARED")) : SemRef());
  BeginPropertyAccessor(word);
  return value;
}

SemRef NilValue() { return NewSemValue(gContext->Constant(kEmptyConstantValue, DataType(kNilType))); }

SemRef CaseLineHook() {
  SemRef hook = NewSemCode(DataType(kNoType));
  return AddDebuggerHook(hook);
}

SemRef CaseRangeTest(const SemRef& low, const SemRef& high) {
  SemRef subject = CurrentSelectCaseTemp();
  if (low && high && IsPlainRange(*subject, *low, *high)) return PlainRangeTest(subject, low, high);
  SemRef atLeast;
  ExprBinaryOperator(atLeast, subject, kOperatorGreaterEqual, low);
  SemRef atMost;
  ExprBinaryOperator(atMost, CurrentSelectCaseTemp(), kOperatorLessEqual, high);
  SemRef both;
  return ExprAnd(both, atLeast, atMost);
}

void ReportUnlessClosed(const SemRef& endClause, uint8_t number, const SemRef& start) {
  if (endClause) return;
  if (start) {
    ReportErrorAt(number, start->Range());
  } else {
    ReportError(number);
  }
}
