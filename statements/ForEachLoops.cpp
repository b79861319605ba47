// For Each over a one-dimensional array: a hidden index from 0 up, the
// upper bound fetched before every element, each element assigned to the
// loop variable before the body.
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "frontend/StatementWrappers.h"
#include "semantics/SemanticsEntryPoints.h"
#include "statements/StatementCode.h"
#include "statements/StatementsEntryPoints.h"
#include "types/ArrayCompiler.h"
#include "types/ArraySlotCall.h"

namespace {

// The array to walk, read through a ByRef parameter and evaluated once;
// empty after reporting 16 or 18.
SemRef ArrayToWalk(SemRef array, const SemRef& code) {
  if (array->GetType().GetMainType() == kReferenceType) {
    array = ConvertOperandToType(array, array->GetType().GetElementDataType(), code);
  }
  if (array->GetType().GetMainType() != kArrayType) {
    ReportErrorAt(kErrorNotAnArray, array->Range());
    return SemRef();
  }
  if (array->GetType().GetDimensions() != 1) {
    ReportErrorAt(kErrorTooManyIndexes, array->Range());
    return SemRef();
  }
  return EvaluatedOnce(array, code);
}

}  // namespace

SemRef BeginForEach(const SemRef& variable, const SemRef&) {
  SemRef code = NewStatementCode();
  if (!ENGINE_ASSERT(gContext) || !ENGINE_ASSERT(variable)) return code;
  PushLoopLabels(kForLoop, variable->toString());
  return AddDebuggerHook(code);
}

// The nil test stands at the top of every pass, so a body that sets the
// array variable to Nil ends the loop instead of reading the table of a
// nil array.
SemRef CompileForEach(const SemRef& variable, const SemRef& collection, const SemRef& start, const SemRef& body,
                      const SemRef& nextName) {
  if (!ENGINE_ASSERT(variable) || !ENGINE_ASSERT(start) || !ENGINE_ASSERT(gContext)) return start;
  SemRef code = start;
  TacAddr* again = gContext->mContinueLabelStack.Pop().mLabel;
  TacAddr* exit = gContext->mExitLabelStack.Pop().mLabel;
  TacAddr* counter = NewTempOperand(code, DataType(kSInt32Type));
  TacAddr* upperBound = NewTempOperand(code, DataType(kSInt32Type));
  CheckNextVariableName(nextName, variable);
  SemRef array = collection ? ArrayToWalk(collection, code) : SemRef();
  if (!array) return code;
  code->AddLine(Move, gIntZero, nilTacAddr, counter);
  code->AddLine(Label, again, nilTacAddr, nilTacAddr);
  code->AddLine(IfEQI, array->GetAddr(), gIntZero, exit);
  EmitSlotCall(code, NewPtrTemp(code), array->GetAddr(), kSlotUBound, {gIntOne}, upperBound, CallIndirect);
  code->AddLine(IfLTI, upperBound, counter, exit);
  // The index lies within the bound just fetched unless the release of the
  // element before, which comes between, runs code that shrinks the array.
  bool indexTested = !array->GetType().GetElementDataType().RefCounted();
  SemRef element = LoadElementOfNonNilArray(array, NewSemValue(counter), indexTested);
  AppendIfCode(code, ResolveIdentifier(variable, SemRef(), element, kProhibitFunctionResult, kErrorNotFound, false));
  code->AddLine(Add, counter, gIntOne, counter);
  AppendIfCode(code, body);
  AddYieldIfBackgroundTasks(code);
  SemRef jump = NewStatementCode();
  jump->AddLine(Jump, nilTacAddr, nilTacAddr, again);
  code->Append(AddDebuggerHook(jump));
  code->AddLine(Label, exit, nilTacAddr, nilTacAddr);
  return code;
}
