// Calls of virtual methods on an object: the code address comes from the
// object's method table, or for an interface-typed object from the table
// that the run time finds for the interface, at the method's slot.
#include "declarations/InterfaceDeclaration.h"
#include "declarations/MethodDeclaration.h"
#include "engine/EngineAssert.h"
#include "codegen/Intrinsics.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "runtime/ClassRecord.h"
#include "runtime/ObjectHeader.h"
#include "semantics/CompilerServices.h"
#include "semantics/SemanticsEntryPoints.h"

#include <cstddef>

namespace {

// The method table for the object: an interface's looked up at run time on
// every call, a class's read from the object.
void LoadMethodTable(Declaration* hostType, const SemRef& object, TacAddr* table, const SemRef& code) {
  if (hostType->IsA(Declaration::kInterface)) {
    SemRef interfacePtr = LoadInterfaceRecord(static_cast<InterfaceDeclaration*>(hostType));
    if (!ENGINE_ASSERT(interfacePtr)) return;
    if (interfacePtr->Code() != nullptr) code->Append(interfacePtr);
    code->AddLine(Argument, object->GetAddr(), nilTacAddr, nilTacAddr);
    code->AddLine(Argument, interfacePtr->GetAddr(), nilTacAddr, nilTacAddr);
    code->AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicRuntimeLookupInterfaceVtable), nilTacAddr, table);
  } else if (hostType->IsA(Declaration::kClass)) {
    code->AddLine(Peek, object->GetAddr(), Int32Constant(offsetof(ObjectHeader, methods)), table);
  } else {
    ReportAssertion("failed assertion: \rcalling a method on a type which cannot have methods", __FILE__, __LINE__);
  }
}

}  // namespace

void BuildMethodCall(MethodDeclaration* target, SemRef baseExpr, SemRef args, TacAddr* result, SemRef code) {
  if (!ENGINE_ASSERT(baseExpr) || !ENGINE_ASSERT(code)) return;
  DataType baseExprType = baseExpr->GetType();
  if (baseExprType.GetMainType() == kReferenceType) {
    baseExprType = baseExprType.GetElementDataType();
    ENGINE_ASSERT(baseExprType.GetMainType() == kObjectType);
  }
  baseExpr = ConvertOperandToType(baseExpr, baseExprType, code);
  if (!ENGINE_ASSERT(gContext)) return;
  SemRef table = code->NewTemp(DataType(kSInt32Type), nullptr);
  Declaration* hostType = baseExpr->GetType().Declaration();
  if (!ENGINE_ASSERT(hostType)) return;
  LoadMethodTable(hostType, baseExpr, table->GetAddr(), code);
  BuildArgumentList(target, baseExpr, args, code);
  SemRef funcPtrRef = code->NewTemp(DataType(kSInt32Type), nullptr);
  if (!ENGINE_ASSERT(funcPtrRef)) return;
  code->AddLine(Peek, table->GetAddr(), Int32Constant(target->mSlot * sizeof(MethodTableEntry)),
                funcPtrRef->GetAddr());
  code->AddLine(CallIndirect, funcPtrRef->GetAddr(), nilTacAddr, result);
}
