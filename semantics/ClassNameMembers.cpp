// Members of a class named before the point: inside a subclass an
// ancestor's method called on the current object by its link name (also
// Super's), and everywhere the class's shared methods, Shared properties
// and constants. An interface name has no members here.
#include "declarations/ClassDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/SymbolUtilities.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/ArgumentPairing.h"
#include "semantics/CompilerServices.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

// Passed to FindMethods as the call kind: 3 when a value is being assigned to the member, 1
// otherwise.
constexpr uint8_t kPlainCall = 1;
constexpr uint8_t kSetterCall = 3;

// Walks the superclass chain of the class being compiled. The walk starts one step up, so a class
// does not count as its own ancestor, and outside any class the answer is false.
bool IsAncestorOfOpenClass(ClassDeclaration* named) {
  auto* open = static_cast<ClassDeclaration*>(gContext->blocks.CurrentClass());
  if (open == nullptr || named == nullptr) return false;
  for (ClassDeclaration* c = open->GetSuperclass(); c != nullptr; c = c->GetSuperclass()) {
    if (c == named) return true;
  }
  return false;
}

// An ancestor's method on self, past the method table. A Declare routine
// of the ancestor has no table slot: it is called as it always is.
SemRef AncestorCall(ClassDeclaration* ancestor, const QUORstring& name, uint8_t callKind, const SemRef& callArgs,
                    uint8_t shouldHaveResult, uint8_t* error) {
  // An empty result with the error untouched lets the caller go on to the shared members and,
  // failing those, report its own default error.
  MethodListRef candidates = ancestor->FindMethods(name, callKind);
  if (!candidates) return SemRef();
  SemRef self = LookupVariableValue(NewSemIdentifier(QUORstring("self")));
  MethodDeclaration* chosen = ResolveOverload(candidates, self, callArgs, shouldHaveResult, error);
  if (chosen == nullptr) return SemRef();
  if (!IsMethodAccessible(ancestor, chosen)) {
    *error = kErrorMethodNotAccessible;
    return SemRef();
  }
  // BuildNonVirtualCall asserts a Normal or Virtual kind, so every other kind has to go through
  // BuildCall, which picks the builder by kind; self is not passed on there.
  uint8_t kind = chosen->GetDispatchMethod();
  if (kind == MethodDeclaration::Normal || kind == MethodDeclaration::Virtual) {
    return BuildNonVirtualCall(chosen, self, callArgs);
  }
  return BuildCall(chosen, SemRef(), callArgs);
}

// Tries the class's methods first, then its shared property and constant of that name. A failed
// method match does not end the search; its error code stays in place for the caller unless a
// later step replaces it.
SemRef SharedMember(ClassDeclaration* c, const SemRef& ident, const SemRef& args, const SemRef& value,
                    uint8_t callKind, const SemRef& callArgs, uint8_t shouldHaveResult, uint8_t* error) {
  QUORstring name = ident->toString();
  if (MethodListRef candidates = c->FindMethods(name, callKind)) {
    MethodDeclaration* chosen = ResolveOverload(candidates, SemRef(), callArgs, shouldHaveResult, error);
    // An overload that needs a self cannot be called here, as there is no object; the name then
    // falls through to properties and constants.
    if (chosen != nullptr && !chosen->HasImplicitSelf()) {
      if (IsMethodAccessible(c, chosen)) return BuildCall(chosen, SemRef(), callArgs);
      *error = kErrorMethodNotAccessible;
    }
  }
  // Instance properties are not reached through the class name.
  PropertyDeclaration* property = c->FindProperty(name);
  if (property != nullptr && !property->mShared) property = nullptr;
  ConstantDeclaration* constant = c->FindConstant(name);
  // The accessibility tests run only on a declaration that was found, and their answers are passed
  // along as flags.
  return MakeQualifiedMemberReference(ident, property, property && IsPropertyAccessible(c, property), constant,
                                      constant && IsConstantAccessible(c, constant), args, value, shouldHaveResult,
                                      error);
}

}  // namespace

SemRef& ResolveClassNameMember(SemRef& result, SemRef className, SemRef ident, SemRef args, SemRef value,
                               uint8_t shouldHaveResult) {
  if (!ENGINE_ASSERT(className) || !ENGINE_ASSERT(ident)) return result = NewSemCode(DataType(kNoType));
  auto* module = static_cast<ModuleDeclaration*>(gContext->blocks.CurrentModule());
  TypeDeclaration* type = module != nullptr ? module->FindType(className->toString()) : nullptr;
  // Any type that is not a class leaves this null, which skips both lookups below and ends in the
  // not-found error.
  ClassDeclaration* named = type != nullptr && type->IsA(Declaration::kClass) ? static_cast<ClassDeclaration*>(type)
                                                                              : nullptr;
  uint8_t error = kErrorNotFound;
  uint8_t callKind = value ? kSetterCall : kPlainCall;
  // Method overloads are matched against this combined list, while properties and constants
  // receive args and value separately.
  SemRef callArgs = CallArguments(args, value);
  // The ancestor call comes first so that inside a subclass the name reaches instance methods on
  // self; an empty result still leaves the shared members to try.
  if (IsAncestorOfOpenClass(named)) {
    result = AncestorCall(named, ident->toString(), callKind, callArgs, shouldHaveResult, &error);
    if (result) return result;
  }
  if (named != nullptr) {
    result = SharedMember(named, ident, args, value, callKind, callArgs, shouldHaveResult, &error);
    if (result) return result;
  }
  ReportErrorAt(error, MergeSourceRanges(className->mRange, ident->mRange));
  return result = NewSemCode(DataType(kNoType));
}
