// RaiseEvent: an event that the open class declares itself, raised on Self
// through the object's event table.
#include "declarations/ClassDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"

// Resolves a named call to an event that the open class declares. The event is the sole candidate
// given to ResolveOverload, and a match goes to BuildCall. Otherwise the error is reported at the
// name and a value without a type is answered.
SemRef ResolveCall(SemRef ident, SemRef args, uint8_t shouldHaveResult) {
  if (!ENGINE_ASSERT(gContext) || !ENGINE_ASSERT(gContext->mSymbols) || !ENGINE_ASSERT(ident)) return SemRef();
  uint8_t error = kErrorNotFound;
  auto* open = static_cast<ClassDeclaration*>(gContext->blocks.CurrentClass());
  MethodDeclaration* event = open != nullptr ? open->FindEvent(ident->toString()) : nullptr;
  if (event != nullptr) {
    MethodListRef candidates(new MethodList);
    candidates->Append(event);
    SemRef base;
    // Where the scope has no Self, base stays empty and is passed on that way.
    if (CurrentScopeHasSelf()) ExprSelf(base);
    if (ResolveOverload(candidates, base, args, shouldHaveResult, &error) != nullptr) {
      return BuildCall(event, base, args);
    }
  }
  ReportErrorAt(error, ident->mRange);
  return NewSemCode(DataType(kNoType));
}
