// Modules: the block that makes a module's scope and declaration current
// for its members, and the reading and writing of module properties that
// accessor methods serve.
#include "declarations/ModuleDeclaration.h"
#include "declarations/PropertyDeclaration.h"
#include "declarations/SymbolTable.h"
#include "declarations/SymbolUtilities.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/CompilerServices.h"
#include "semantics/SemanticsEntryPoints.h"
#include "statements/StatementCode.h"
#include "statements/StatementsEntryPoints.h"

namespace {

bool HasAccessors(const PropertyDeclaration* property) {
  return ENGINE_ASSERT(property) && ENGINE_ASSERT(property->mCustomAccessors);
}

}  // namespace

SemRef BeginModule(const SemRef& name) {
  QUORstring text = name->toString();
  int32_t number = PushScope(new ModuleScopeTable(text));
  if (!ENGINE_ASSERT(gContext)) return SemRef();
  SemRef value = NewSemValue(Int32Constant(number));
  ModuleDeclaration* outer = static_cast<ModuleDeclaration*>(gContext->blocks.CurrentModule());
  ModuleDeclaration* module = outer != nullptr ? outer->FindModule(text) : nullptr;
  // Without its declaration the block is not opened, and the value says so
  // to its end.
  if (!ENGINE_ASSERT(module)) return SemRef();
  gContext->blocks.Push(module);
  return value;
}

SemRef EndModule(const SemRef& start, const SemRef& body) {
  if (!ENGINE_ASSERT(gContext)) return body;
  if (start) gContext->blocks.Pop(gContext->blocks.CurrentModule());
  PopScope();
  return body;
}

SemRef CompileModulePropertyGet(PropertyDeclaration* property) {
  if (!HasAccessors(property)) return NewStatementCode();
  SemRef code = NewSemCode(property->mType);
  if (property->Getter() == nullptr) ReportError(kErrorNoGetter);
  AddAccessorCall(code, property->Getter(), code->GetAddr());
  return code;
}

SemRef CompileModulePropertySet(PropertyDeclaration* property, SemRef value) {
  SemRef code = NewStatementCode();
  if (!HasAccessors(property) || !value) return code;
  if (property->Setter() == nullptr) ReportError(kErrorNoSetter);
  value = ConvertOperandToType(value, property->mType, code);
  code->AddLine(Argument, value ? value->GetAddr() : nilTacAddr, nilTacAddr, nilTacAddr);
  AddAccessorCall(code, property->Setter(), nilTacAddr);
  return code;
}
