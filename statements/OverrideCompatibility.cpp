// Result types of overriding and implementing methods: a Function that
// takes an inherited slot, or has the name and parameters of a method of
// an implemented interface, must return a type that stands in for that
// method's result.
#include "declarations/ClassDeclaration.h"
#include "declarations/InterfaceDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/DeclarationResolution.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "statements/StatementsEntryPoints.h"

namespace {

constexpr uint8_t kPlainCall = 1;  // neither setters nor extensions

// Takes the declared method's own type first and the inherited one second, the reverse of
// ReturnTypeIsCompatible's order; swapping them would exchange the two names in the error.
void ReportResultMismatch(uint8_t number, const DataType& own, const DataType& inherited, const SourceRange& range) {
  SimpleVector<QUORstring> args;
  args.Append(TypeToName(own));
  args.Append(TypeToName(inherited));
  ReportErrorWithArgs(number, range, args);
}

bool IsVirtual(const MethodDeclaration* method) { return method->GetDispatchMethod() == MethodDeclaration::Virtual; }

// Needs decl's slot to be assigned already. Slots below the superclass's virtual method count are
// inherited ones: with a count of 5, slot 4 replaces an inherited method and is checked, while
// slot 5 is new and returns at once.
void CheckSuperclassResults(ClassDeclaration* owner, MethodDeclaration* decl, const SourceRange& range) {
  ClassDeclaration* super = owner->GetSuperclass();
  if (super == nullptr || !IsVirtual(decl) || decl->mSlot >= super->mVirtualMethodCount) return;
  MethodListRef inherited = super->FindMethods(decl->GetName(), kPlainCall);
  if (!inherited) return;
  for (uint32_t i = 0; i < inherited->size(); ++i) {
    MethodDeclaration* other = (*inherited)[i];
    // The lookup by name can give several overloads; the equal slot picks out the one that decl
    // replaces.
    if (IsVirtual(other) && other->mSlot == decl->mSlot &&
        !ReturnTypeIsCompatible(other->mReturnType, decl->mReturnType)) {
      ReportResultMismatch(kErrorOverrideResultMismatch, decl->mReturnType, other->mReturnType, range);
    }
  }
}

// Interface methods are matched by name and parameters instead of by slot, so a method that is not
// virtual is checked too. Each mismatching interface method gets its own error.
void CheckInterfaceResults(ClassDeclaration* owner, MethodDeclaration* decl, const SourceRange& range) {
  for (uint32_t i = 0; i < owner->mInterfaces.size(); ++i) {
    Declaration* target = owner->GetInterfaceType(i).Declaration();
    if (target == nullptr || !target->IsA(Declaration::kInterface)) continue;
    MethodListRef methods = static_cast<InterfaceDeclaration*>(target)->FindMethods(decl->GetName(), kPlainCall);
    if (!methods) continue;
    for (uint32_t m = 0; m < methods->size(); ++m) {
      MethodDeclaration* other = (*methods)[m];
      if (ParametersMatch(other, decl) && !ReturnTypeIsCompatible(other->mReturnType, decl->mReturnType)) {
        ReportResultMismatch(kErrorInterfaceResultMismatch, decl->mReturnType, other->mReturnType, range);
      }
    }
  }
}

}  // namespace

// The order of the arguments matters. If B derives from A, an inherited result A accepts an
// overriding B, but an inherited B refuses A, since the walk up from A never meets B. Types other
// than objects must be equal.
bool ReturnTypeIsCompatible(const DataType& inherited, const DataType& overriding) {
  if (inherited == overriding) return true;
  if (inherited.GetMainType() != kObjectType || overriding.GetMainType() != kObjectType) return false;
  Declaration* wanted = inherited.Declaration();
  // An inherited object type without a declaration names no particular class, so it accepts every
  // object type.
  if (wanted == nullptr) return true;
  Declaration* own = overriding.Declaration();
  // Past the equality test, only a class can stand in for a named type; an interface or an
  // undeclared object type is refused.
  if (own == nullptr || !own->IsA(Declaration::kClass)) return false;
  ClassDeclaration* cls = static_cast<ClassDeclaration*>(own);
  if (cls->Implements(wanted)) return true;
  for (ClassDeclaration* c = cls->GetSuperclass(); c != nullptr; c = c->GetSuperclass()) {
    if (c == wanted) return true;
  }
  return false;
}

void CheckOverrideReturnTypes(MethodDeclaration* decl, const SourceRange& range) {
  if (!ENGINE_ASSERT(decl) || !ENGINE_ASSERT(gContext)) return;
  // A method without a result type has nothing to compare.
  if (decl->mReturnType.GetMainType() == kNoType) return;
  ClassDeclaration* owner = static_cast<ClassDeclaration*>(gContext->blocks.CurrentClass());
  if (owner == nullptr) return;
  CheckSuperclassResults(owner, decl, range);
  CheckInterfaceResults(owner, decl, range);
}
