// The steps the grammar takes itself: scopes of methods, parameter lists,
// catch clauses and property accessors; Nil; Case tests; end-word checks.
#include "frontend/GrammarActions.h"

#include "declarations/PropertyDeclaration.h"

namespace {

SemRef ScopeNumberValue(int32_t number) { return NewSemValue(Int32Constant(number)); }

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
  SemRef atLeast;
  ExprBinaryOperator(atLeast, CurrentSelectCaseTemp(), kOperatorGreaterEqual, low);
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
