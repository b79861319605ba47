// The Structure block: its scope and block from the Structure line to End
// Structure, where the structure's own routines are made and every
// routine the block produced is gathered into one code value.
#include "declarations/ModuleDeclaration.h"
#include "declarations/StructureDeclaration.h"
#include "declarations/SymbolTable.h"
#include "declarations/SymbolUtilities.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"
#include "statements/StatementsEntryPoints.h"
#include "types/StructureCompiler.h"
#include "types/TypesEntryPoints.h"

namespace {

// The structure the name was mined as on this line, or null: a first
// type of that name declared elsewhere hides it.
StructureDeclaration* StructureDeclaredHere(const SemRef& ident) {
  ModuleDeclaration* module = static_cast<ModuleDeclaration*>(gContext->blocks.CurrentModule());
  TypeDeclaration* found = module != nullptr ? module->FindType(ident->toString()) : nullptr;
  if (found == nullptr || !found->IsA(Declaration::kStructure)) return nullptr;
  if (found->GetSourceLine() != static_cast<int32_t>(ident->Range().startLine)) return nullptr;
  return static_cast<StructureDeclaration*>(found);
}

}  // namespace

SemRef BeginStructure(const SemRef& ident) {
  if (!ENGINE_ASSERT(ident) || !ENGINE_ASSERT(gContext)) return SemRef();
  int32_t number = PushScope(new ClassScopeTable(ident->toString()));
  SemRef value = NewSemValue(Int32Constant(static_cast<uint32_t>(number)));
  StructureDeclaration* decl = StructureDeclaredHere(ident);
  if (decl == nullptr) {
    ReportErrorAt(kErrorDuplicateName, ident->Range());
  } else {
    gContext->blocks.Push(decl);
  }
  return value;
}

SemRef EndStructure(const SemRef&, const SemRef&, const SemRef& fields) {
  SemRef result = NewSemCode(DataType(kNoType));
  if (!ENGINE_ASSERT(gContext)) return result;
  SemRef items = fields;
  Declaration* current = gContext->blocks.CurrentStructure();
  if (current != nullptr) {
    StructureDeclaration* decl = static_cast<StructureDeclaration*>(current);
    items = AppendToList(items, MakeEndianSwapper(decl));
    items = AppendToList(items, MakeStringValueGetter(decl));
    items = AppendToList(items, MakeStringValueSetter(decl));
    gContext->blocks.Pop(decl);
  }
  ForEachElement(items, [&result](const SemRef& item) {
    if (item->Code() == nullptr) return;
    if (ENGINE_ASSERT(BlockIsFunction(item))) result->Append(item);
  });
  PopScope();
  return result;
}
