// Assignment of a value to a whole variable: converted to the variable's
// type, the new counted value locked before the old one is released, then
// a Move, or a Poke through the address a ByRef parameter holds.
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "semantics/SemanticsEntryPoints.h"

void CompileAssignment(TacAddr* lhs, SemRef rhs, SemRef code) {
  if (!ENGINE_ASSERT(lhs) || !ENGINE_ASSERT(rhs) || !ENGINE_ASSERT(code)) return;
  // A target that did not resolve has been reported where it failed.
  if (lhs == nilTacAddr) return;
  if (lhs->IsConstant()) {
    ReportError(kErrorNotAssignable);
    return;
  }
  bool byRef = lhs->mType.GetMainType() == kReferenceType;
  DataType target = byRef ? lhs->mType.GetElementDataType() : lhs->mType;
  TacAddr* newValue = ConvertOperandToType(rhs, target, code)->GetAddr();
  if (newValue == lhs) return;
  if (byRef) {
    if (target.RefCounted()) {
      TacAddr* old = code->NewTemp(target, nullptr)->GetAddr();
      code->AddLine(Peek, lhs, nilTacAddr, old);
      code->AddLine(SwapLocks, newValue, old, nilTacAddr);
    }
    code->AddLine(Poke, newValue, nilTacAddr, lhs);
    return;
  }
  if (lhs->mType.RefCounted()) code->AddLine(SwapLocks, newValue, lhs, nilTacAddr);
  code->AddLine(Move, newValue, nilTacAddr, lhs);
}
