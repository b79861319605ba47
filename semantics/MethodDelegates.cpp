// AddressOf: the code address of a script method as a Ptr value. A
// virtual method reached through an object is read from the object's
// method table, so an override is taken; every other script method is
// addressed by its link name.
#include "declarations/ClassDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/SymbolTable.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "runtime/ClassRecord.h"
#include "runtime/ObjectHeader.h"
#include "semantics/CompilerServices.h"
#include "semantics/SemanticsEntryPoints.h"

#include <cstddef>

namespace {

constexpr uint8_t kPlainCall = 1;

SemRef NewDelegateCode() { return NewSemCode(DataType(kPtrType)); }

bool HasEntries(const MethodListRef& list) { return list && list->size() > 0; }

void RemoveAt(MethodList& list, uint32_t index) {
  for (uint32_t k = index; k + 1 < list.size(); ++k) list[k] = list[k + 1];
  list.pop_back();
}

// Drops repeated leading entries; true when two different methods remain
// at the head.
bool MethodListIsAmbiguous(MethodList& list) {
  while (list.size() >= 2) {
    if (list[0] != list[1]) return true;
    RemoveAt(list, 0);
  }
  return false;
}

void KeepSharedMethods(MethodList& list) {
  for (uint32_t i = list.size(); i-- > 0;) {
    if (list[i]->HasImplicitSelf()) RemoveAt(list, i);
  }
}

// The slot's code address in the object's own method table.
void LoadVirtualAddress(MethodDeclaration* method, SemRef object, const SemRef& code) {
  // The loads read through the object, so a nil one must not reach them.
  object = EmitNilObjectCheck(object);
  object = ConvertOperandToType(object, LookThroughReference(object->GetType()), code);
  TacAddr* temp = code->GetAddr();
  code->AddLine(Peek, object->GetAddr(), Int32Constant(offsetof(ObjectHeader, methods)), temp);
  code->AddLine(Peek, temp, Int32Constant(method->mSlot * sizeof(MethodTableEntry)), temp);
}

void BuildDelegate(MethodDeclaration* method, const SemRef& object, const SemRef& code, const SourceRange& name) {
  uint8_t kind = method->GetDispatchMethod();
  if (kind == MethodDeclaration::Virtual && object) {
    LoadVirtualAddress(method, object, code);
  } else if (kind == MethodDeclaration::Normal || kind == MethodDeclaration::Virtual) {
    code->AddLine(SymbolAddress, gContext->StringConstant(method->GetLinkID()),
                  gContext->StringConstant(method->GetLibrary()), code->GetAddr());
  } else {
    // Events, Declare routines and the like have no script code to point
    // at: the script's author hears of it as of any misused operator.
    ReportErrorAt(kErrorOperatorNotApplicable, name);
  }
}

// The delegate of the list's first method, once the list is checked.
SemRef DelegateFromList(MethodListRef list, const SemRef& object, const SemRef& name, const SemRef& code) {
  if (!HasEntries(list)) {
    ReportErrorAt(kErrorNotFound, name->mRange);
    return code;
  }
  if (MethodListIsAmbiguous(*list)) ReportErrorAt(kErrorAmbiguous, name->mRange);
  BuildDelegate((*list)[0], object, code, name->mRange);
  return code;
}

// The methods a bare name denotes here: the routines of the open method's
// scopes, else the open class's (with Self where there is one), else the
// module's.
MethodListRef FindNamedMethods(const QUORstring& name, SemRef* object) {
  BlockStack& blocks = gContext->blocks;
  MethodListRef list;
  if (blocks.CurrentMethod() != nullptr) list = gContext->mSymbols->FindMethods(name, kPlainCall);
  auto* open = static_cast<ClassDeclaration*>(blocks.CurrentClass());
  if (!list && open != nullptr) {
    list = open->FindMethods(name, kPlainCall);
    if (HasEntries(list) && IsInstanceContext()) ExprSelf(*object);
  }
  auto* module = static_cast<ModuleDeclaration*>(blocks.CurrentModule());
  if (!list && module != nullptr) list = module->FindMethodsInScope(name, kPlainCall);
  return list;
}

SemRef AddressOfNamedMember(const SemRef& qualifier, const SemRef& name, const SemRef& code) {
  QUORstring qualifierName = qualifier->toString();
  auto* module = static_cast<ModuleDeclaration*>(gContext->blocks.CurrentModule());
  if (TypeDeclaration* type = module != nullptr ? module->FindType(qualifierName) : nullptr) {
    if (!type->IsA(Declaration::kClass)) {
      ReportErrorAt(kErrorSyntax, qualifier->mRange);
      return code;
    }
    MethodListRef list = static_cast<ClassDeclaration*>(type)->FindMethods(name->toString(), kPlainCall);
    if (list) KeepSharedMethods(*list);
    return DelegateFromList(list, SemRef(), name, code);
  }
  ModuleDeclaration* named = module != nullptr ? module->FindModule(qualifierName) : nullptr;
  if (named == nullptr) {
    ReportErrorAt(kErrorSyntax, qualifier->mRange);
    return code;
  }
  return DelegateFromList(named->MethodContainer::FindMethods(name->toString(), kPlainCall), SemRef(), name, code);
}

SemRef AddressOfObjectMember(const SemRef& object, const SemRef& name, const SemRef& code) {
  DataType type = LookThroughReference(object->GetType());
  Declaration* decl = type.GetMainType() == kObjectType ? type.Declaration() : nullptr;
  if (decl == nullptr || !decl->IsA(Declaration::kClass)) {
    ReportErrorAt(kErrorSyntax, object->mRange);
    return code;
  }
  MethodListRef list = static_cast<ClassDeclaration*>(decl)->FindMethods(name->toString(), kPlainCall);
  return DelegateFromList(list, object, name, code);
}

}  // namespace

SemRef ExprAddressOf(SemRef name) {
  SemRef code = NewDelegateCode();
  if (!ENGINE_ASSERT(name) || !ENGINE_ASSERT(gContext)) return code;
  SemRef object;
  MethodListRef list = FindNamedMethods(name->toString(), &object);
  return DelegateFromList(list, object, name, code);
}

SemRef ExprAddressOfMember(SemRef qualifier, SemRef name) {
  SemRef code = NewDelegateCode();
  if (!ENGINE_ASSERT(qualifier) || !ENGINE_ASSERT(name) || !ENGINE_ASSERT(gContext)) return code;
  if (qualifier->IsIdentifier()) return AddressOfNamedMember(qualifier, name, code);
  return AddressOfObjectMember(qualifier, name, code);
}
