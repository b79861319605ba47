// Calls of events, through the handler address in the object's event table
// (skipped when no handler is set), and of host routines, at the address
// the engine stored in the declaration.
#include <cstddef>

#include "declarations/LabelUtilities.h"
#include "declarations/MethodDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "runtime/ClassRecord.h"
#include "runtime/ObjectHeader.h"
#include "semantics/SemanticsEntryPoints.h"

void BuildEventCall(MethodDeclaration* target, SemRef baseExpr, SemRef args, TacAddr* result, SemRef code) {
  if (!ENGINE_ASSERT(code) || !ENGINE_ASSERT(baseExpr)) return;
  DataType baseType = baseExpr->GetType();
  if (baseType.GetMainType() == kReferenceType) baseType = baseType.GetElementDataType();
  baseExpr = ConvertOperandToType(baseExpr, baseType, code);
  SemRef funcPtrRef = code->NewTemp(DataType(kSInt32Type), nullptr);
  SemRef evTablePtrRef = code->NewTemp(DataType(kSInt32Type), nullptr);
  if (!ENGINE_ASSERT(funcPtrRef) || !ENGINE_ASSERT(evTablePtrRef)) return;
  code->AddLine(Peek, baseExpr->GetAddr(), Int32Constant(offsetof(ObjectHeader, events)), evTablePtrRef->GetAddr());
  code->AddLine(Peek, evTablePtrRef->GetAddr(), Int32Constant(target->mSlot * sizeof(EventTableEntry)),
                funcPtrRef->GetAddr());
  // Without a handler the result is still defined: zero (a counted result
  // was cleared by its Unlock).
  if (result != nilTacAddr && !result->mType.RefCounted() && result->mType.GetMainType() != kStructureType) {
    code->AddLine(Move, gContext->Constant(kEmptyConstantValue, result->mType), nilTacAddr, result);
  }
  TacConstant* skip = NewLabel();
  code->AddLine(IfEQI, funcPtrRef->GetAddr(), gIntZero, skip);
  BuildArgumentList(target, baseExpr, args, code);
  code->AddLine(CallIndirect, funcPtrRef->GetAddr(), nilTacAddr, result);
  code->AddLine(Label, skip, nilTacAddr, nilTacAddr);
}

void BuildFunctionPointerCall(MethodDeclaration* target, SemRef baseExpr, SemRef args, TacAddr* result,
                              SemRef code) {
  BuildArgumentList(target, baseExpr, args, code);
  code->AddLine(CallIndirect, Int32Constant(target->mSlot), nilTacAddr, result);
}
