// The shared steps of the statement compilers.
#include "statements/StatementCode.h"

#include "codegen/InterRep.h"
#include "codegen/Intrinsics.h"
#include "declarations/LabelUtilities.h"
#include "declarations/MethodDeclaration.h"
#include "declarations/SymbolUtilities.h"
#include "engine/utility.h"
#include "frontend/ParseStart.h"
#include "frontend/Scanner.h"
#include "frontend/SrcContext.h"
#include "frontend/StatementWrappers.h"
#include "semantics/SemanticsEntryPoints.h"

TacAddr* ReturnLabel() {
  if (gContext->mRoutineReturn != nullptr) return gContext->mRoutineReturn;
  if (gContext->mMainBodyEnd == nullptr) gContext->mMainBodyEnd = NewLabel();
  return gContext->mMainBodyEnd;
}

namespace {

// The Boolean result of a condition that is code holding it alone, as a
// conversion to Boolean would take it; empty for any other condition.
SemRef BooleanResultOfCode(const SemBase& condition) {
  static const DataType kBoolean(kBooleanType);
  if (condition.mClass != kSemCodeTag) return SemRef();
  SemRef result = condition.SoleResultValue();
  if (!result || *ValueTypeInPlace(*result) != kBoolean) return SemRef();
  return result;
}

}  // namespace

TacAddr* AppendBooleanTest(const SemRef& condition, const SemRef& code) {
  // A condition whose own action failed has been reported already.
  if (!condition) return gFalse;
  // Such code joins the statement itself, with the range and releases a
  // test value of its own would have given it.
  if (SemRef result = BooleanResultOfCode(*condition)) {
    condition->ExtendSourceRange(LineRange(static_cast<uint32_t>(CurrentLine())));
    ReleaseTemporaries(condition);
    code->Append(condition);
    return result->GetAddr();
  }
  SemRef test = NewStatementCode();
  SemRef converted = ConvertOperandToType(condition, DataType(kBooleanType), test);
  test = ReleaseTemporaries(test);
  AppendIfCode(code, test);
  return converted ? converted->GetAddr() : nilTacAddr;
}

// One record of the name for every routine: each Function declares the
// variable and each routine asks for it.
SemRef ReturnVariableName() {
  static const QUORstring kReturnName("Return");
  return NewSemIdentifier(kReturnName);
}

SemRef ReturnVariableValue() {
  const auto* method = static_cast<const MethodDeclaration*>(gContext->blocks.CurrentMethod());
  if (method == nullptr || method->mReturnType.GetMainType() == kNoType) return SemRef();
  return LookupVariableValue(ReturnVariableName());
}

// An identifier's name is read where it lies: the headers ask of each of
// their words whether it is a role word.
bool NameIs(const SemRef& value, const char* word) {
  if (!value) return false;
  if (value->mClass == kSemIdentifierTag) {
    return CStringCompareNoCase(static_cast<const SemIdentifier&>(*value).mName.CString(), word) == 0;
  }
  return CStringCompareNoCase(value->toString().CString(), word) == 0;
}

void AddYieldIfBackgroundTasks(const SemRef& code) {
  if (gContext->mOptions.mBackgroundTasks) {
    code->AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicQUORYieldToQV), nilTacAddr, nilTacAddr);
  }
}

void PushLoopLabels(int32_t kind, const QUORstring& name) {
  gContext->mExitLabelStack.Push(kind, name);
  gContext->mContinueLabelStack.Push(kind, name);
}
