// Call building: the code value of every call, its result temporary, and
// the builder of the method's dispatch kind; direct calls by link name and
// the Call statement's check live here too.
#include "codegen/Intrinsics.h"
#include "declarations/MethodDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

using CallBuilder = void (*)(MethodDeclaration* target, SemRef baseExpr, SemRef args, TacAddr* result, SemRef code);

// Indexed by dispatch kind.
const CallBuilder kCallBuilders[] = {
    BuildDirectCall,          // MethodDeclaration::Normal
    BuildMethodCall,          // MethodDeclaration::Virtual
    BuildEventCall,           // MethodDeclaration::Event
    BuildFunctionPointerCall, // MethodDeclaration::FunctionPointer
    BuildExternalCall,        // MethodDeclaration::ExternalLibrary
    BuildObjCMessageCall,     // MethodDeclaration::ObjCMessage
};
static_assert(sizeof(kCallBuilders) / sizeof(kCallBuilders[0]) == MethodDeclaration::ObjCMessage + 1,
              "one builder per dispatch kind");

// The call's code value with its result temporary, whose old counted value
// is released before anything else of the call runs.
SemRef NewCallCode(MethodDeclaration* target) {
  SemRef code = NewSemCode(target->mReturnType);
  if (target->mReturnType.GetMainType() != kNoType) EmitUnlockIfRefCounted(code->GetAddr(), code);
  return code;
}

}  // namespace

SemRef BuildCall(MethodDeclaration* target, SemRef baseExpr, SemRef args) {
  if (!ENGINE_ASSERT(target)) return NewSemCode(DataType(kNoType));
  SemRef code = NewCallCode(target);
  uint8_t kind = target->GetDispatchMethod();
  if (!ENGINE_ASSERT(kind <= MethodDeclaration::ObjCMessage)) return code;
  kCallBuilders[kind](target, baseExpr, args, code->GetAddr(), code);
  return code;
}

SemRef BuildNonVirtualCall(MethodDeclaration* target, SemRef baseExpr, SemRef args) {
  if (!ENGINE_ASSERT(target)) return NewSemCode(DataType(kNoType));
  SemRef code = NewCallCode(target);
  uint8_t kind = target->GetDispatchMethod();
  if (!ENGINE_ASSERT(kind == MethodDeclaration::Normal || kind == MethodDeclaration::Virtual)) return code;
  BuildDirectCall(target, baseExpr, args, code->GetAddr(), code);
  return code;
}

void BuildDirectCall(MethodDeclaration* target, SemRef baseExpr, SemRef args, TacAddr* result, SemRef code) {
  BuildArgumentList(target, baseExpr, args, code);
  TacAddr* library = nilTacAddr;
  if (target->GetLibrary().Length() > 0) {
    library = gContext->StringConstant(target->GetLibrary());
  } else if (target->External()) {
    // Declare routines are called another way; these are the engine's own.
    library = RuntimeLibraryOperand();
  }
  if (!ENGINE_ASSERT(target->GetLinkID().Length() > 0)) return;
  code->AddLine(CallByName, gContext->StringConstant(target->GetLinkID()), library, result);
}

SemRef CheckCallStatement(SemRef value) {
  if (value && value->Code() != nullptr) return value;
  if (value) ReportErrorAt(kErrorValueAsStatement, value->mRange);
  return NewSemCode(DataType(kNoType));
}
