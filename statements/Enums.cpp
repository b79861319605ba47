// Enums: the Enum block checked against the declaration that the miner
// made (names, base type, explicit values), and EnumName.Member resolved
// to the member's constant.
#include "declarations/EnumDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/CompilerServices.h"
#include "semantics/SemanticsEntryPoints.h"
#include "statements/StatementCode.h"
#include "statements/StatementsEntryPoints.h"

namespace {

// Checks Enum blocks against the declarations the miner left in the current module, and turns a
// member reference into a constant operand. BeginEnum pushes the enum on the context's block
// stack, CompileEnumMember finds its owner there and EndEnum pops it, so a block needs them in
// that order. The checks report where the text disagrees and leave the mined values as they are.
// ResolveEnumMember needs no open enum, only the current module.
TypeDeclaration* FindModuleType(const SemRef& name) {
  ModuleDeclaration* module = static_cast<ModuleDeclaration*>(gContext->blocks.CurrentModule());
  return module != nullptr ? module->FindType(name->toString()) : nullptr;
}

bool DeclaredHere(const Declaration* decl, const SemRef& name) {
  return decl->GetSourceLine() == static_cast<int32_t>(name->Range().startLine);
}

// The miner records literal values only; a value it could not read (a
// name) would leave the member with the value counted from the one before.
bool ValueAsMined(const ConstantDeclaration* member, const SemRef& value) {
  ConstantValue mined = member->GetValue();
  ConstantValue written = value->GetValue();
  // Both words count, so two values that agree only in uSInt32 still differ.
  return mined.uSInt32 == written.uSInt32 && mined.uHighWord == written.uHighWord;
}

// The first error that applies wins, and 0 means none. A missing member is tested first, so a
// result of 0 also promises that member is not null.
uint8_t EnumReferenceError(const ConstantDeclaration* member, const SemRef& args, const SemRef& value,
                           uint8_t shouldHaveResult) {
  if (member == nullptr) return kErrorNotFound;
  if (args) return kErrorTooManyArguments;
  if (value) return kErrorNotAssignable;
  if (shouldHaveResult == kProhibitFunctionResult) return kErrorValueAsStatement;
  return 0;
}

}  // namespace

SemRef BeginEnum(const SemRef& name, const SemRef& baseType) {
  if (!ENGINE_ASSERT(name)) return name;
  TypeDeclaration* typeDecl = FindModuleType(name);
  if (!ENGINE_ASSERT(typeDecl)) return name;
  // A duplicate is reported but not pushed, so its members are not checked against the enum that
  // owns the name.
  if (DeclaredHere(typeDecl, name)) {
    if (ENGINE_ASSERT(typeDecl->IsA(Declaration::kEnum))) gContext->blocks.Push(typeDecl);
  } else {
    ReportErrorAt(kErrorDuplicateName, name->Range());
  }
  if (baseType) {
    DataType type = baseType->GetType();
    if (!type.IsInteger()) {
      ReportErrorAt(kErrorNotIntegerType, baseType->Range());
    } else if (type.Declaration() != nullptr) {
      // An integer type may still carry a declaration of its own; such a base gets a separate
      // error.
      ReportErrorAt(kErrorEnumBaseDeclaredType, baseType->Range());
    }
  }
  return name;
}

SemRef CompileEnumMember(const SemRef& name, const SemRef& value) {
  if (!ENGINE_ASSERT(name)) return name;
  EnumDeclaration* owner = static_cast<EnumDeclaration*>(gContext->blocks.CurrentEnum());
  // No enum is open when BeginEnum refused the block; its members are then passed over without
  // further errors.
  if (owner == nullptr) return name;
  ConstantDeclaration* member = owner->FindMember(name->toString());
  if (!ENGINE_ASSERT(member)) return name;
  if (!DeclaredHere(member, name)) ReportErrorAt(kErrorDuplicateName, name->Range());
  if (!value) return name;
  if (!value->IsConstant() || !value->GetType().IsInteger()) {
    ReportErrorAt(kErrorNotIntegerType, value->Range());
  } else if (!ValueAsMined(member, value)) {
    ReportErrorAt(kErrorNotAssignable, value->Range());
  }
  return name;
}

SemRef EndEnum(const SemRef& name) {
  ENGINE_ASSERT(name);
  // Pops only what is open, because BeginEnum may have pushed nothing.
  if (Declaration* open = gContext->blocks.CurrentEnum()) gContext->blocks.Pop(open);
  return NewStatementCode();
}

SemRef& ResolveEnumMember(SemRef& result, SemRef expr, SemRef ident, SemRef args, SemRef value,
                          uint8_t shouldHaveResult) {
  if (!ENGINE_ASSERT(expr) || !ENGINE_ASSERT(ident)) return result = NewStatementCode();
  TypeDeclaration* typeDecl = FindModuleType(expr);
  if (!ENGINE_ASSERT(typeDecl) || !ENGINE_ASSERT(typeDecl->IsA(Declaration::kEnum))) {
    return result = NewStatementCode();
  }
  ConstantDeclaration* member = static_cast<EnumDeclaration*>(typeDecl)->FindMember(ident->toString());
  uint8_t error = EnumReferenceError(member, args, value, shouldHaveResult);
  // ResolveMember receives the error code along with the whole reference and supplies the result
  // in place of a constant.
  if (error != 0) return ResolveMember(result, expr, ident, args, value, shouldHaveResult, error);
  TacAddr* valAddr = gContext->Constant(member->GetValue(), member->GetType());
  ENGINE_ASSERT(valAddr);
  return result = NewSemValue(valAddr, &ident->Range());
}
