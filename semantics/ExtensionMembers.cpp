// Extension methods as members: a module method whose first parameter is
// Extends takes the base before the point. The last resort of every member
// handler, and the one that reports when nothing fits.
#include "declarations/ModuleDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/ArgumentPairing.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

constexpr uint8_t kExtensionCall = 2;
constexpr uint8_t kExtensionSetterCall = 4;

}  // namespace

SemRef& ResolveMember(SemRef& result, SemRef expr, SemRef ident, SemRef args, SemRef value,
                      uint8_t shouldHaveResult, uint8_t ifFailedErr) {
  if (!ENGINE_ASSERT(expr) || !ENGINE_ASSERT(ident)) return result = NewSemCode(DataType(kNoType));
  auto* module = static_cast<ModuleDeclaration*>(gContext->blocks.CurrentModule());
  MethodListRef candidates;
  if (module != nullptr) {
    candidates = module->FindMethodsInScope(ident->toString(), value ? kExtensionSetterCall : kExtensionCall);
  }
  if (candidates && candidates->size() > 0) {
    SemRef callArgs = CallArguments(args, value);
    MethodDeclaration* chosen = ResolveOverload(candidates, expr, callArgs, shouldHaveResult, &ifFailedErr);
    if (chosen != nullptr) return result = BuildCall(chosen, expr, callArgs);
  }
  ReportErrorAt(ifFailedErr, MergeSourceRanges(expr->mRange, ident->mRange));
  return result = NewSemCode(DataType(shouldHaveResult == kRequireFunctionResult ? kSInt32Type : kNoType));
}
