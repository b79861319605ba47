// Members of a module named before the point: its own methods, then its
// properties and constants (also those of the modules around it); Private
// members are refused through the qualified form.
#include "declarations/ModuleDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/ArgumentPairing.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

// Resolves a member written after a module's name, with the module looked up from the one being
// compiled. There is no object, so overload resolution and the call get an empty base. A search
// that finds nothing usable leaves the result empty and a number in error, and the entry point
// then makes one report over the whole qualified name and returns code without a type.
constexpr uint8_t kPlainCall = 1;
constexpr uint8_t kSetterCall = 3;

SemRef SearchModule(ModuleDeclaration* named, const SemRef& ident, const SemRef& args, const SemRef& value,
                    uint8_t shouldHaveResult, uint8_t* error) {
  QUORstring name = ident->toString();
  MethodListRef candidates = named->MethodContainer::FindMethods(name, value ? kSetterCall : kPlainCall);
  if (candidates) {
    SemRef callArgs = CallArguments(args, value);
    MethodDeclaration* chosen = ResolveOverload(candidates, SemRef(), callArgs, shouldHaveResult, error);
    if (chosen != nullptr) {
      // A private method that wins the overload choice is refused, but the search still goes on to
      // a property or constant of that name.
      if (chosen->GetScope() != Declaration::kPrivate) return BuildCall(chosen, SemRef(), callArgs);
      *error = kErrorMethodNotAccessible;
    }
  }
  PropertyDeclaration* property = named->FindProperty(name);
  ConstantDeclaration* constant = named->FindConstant(name);
  // Each member goes with a flag that is false both for a missing and for a private one; the
  // pointer beside it tells the two apart. The null test must come first, as GetScope reads
  // through the pointer.
  return MakeQualifiedMemberReference(ident, property, property && property->GetScope() != Declaration::kPrivate,
                                      constant, constant && constant->GetScope() != Declaration::kPrivate, args,
                                      value, shouldHaveResult, error);
}

}  // namespace

SemRef& ResolveModuleMember(SemRef& result, SemRef module, SemRef ident, SemRef args, SemRef value,
                            uint8_t shouldHaveResult) {
  if (!ENGINE_ASSERT(module) || !ENGINE_ASSERT(ident) || !ENGINE_ASSERT(gContext)) {
    return result = NewSemCode(DataType(kNoType));
  }
  auto* current = static_cast<ModuleDeclaration*>(gContext->blocks.CurrentModule());
  ModuleDeclaration* named = current != nullptr ? current->FindModule(module->toString()) : nullptr;
  uint8_t error = kErrorNotFound;
  // The number starts as kErrorNotFound, so a module name that leads nowhere is reported too.
  if (named != nullptr && (result = SearchModule(named, ident, args, value, shouldHaveResult, &error))) return result;
  ReportErrorAt(error, MergeSourceRanges(module->mRange, ident->mRange));
  return result = NewSemCode(DataType(kNoType));
}
