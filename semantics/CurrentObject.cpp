// Self, Me and Super: the current object's variable, or the name of the
// open class's superclass.
#include "declarations/ClassDeclaration.h"
#include "declarations/MethodDeclaration.h"
#include "declarations/PropertyDeclaration.h"
#include "declarations/SymbolUtilities.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"

// Finds what the three names stand for in the scopes open at this point. Self and Me are variable
// lookups, while Super gives only the name of a class. Where nothing fits, the functions still put
// an identifier into result, so the caller has an expression to go on with. IsInstanceContext
// emits nothing and only tells whether the open method or property has an instance.
SemRef& ExprSelf(SemRef& result) {
  SemRef self = NewSemIdentifier(QUORstring("self"));
  result = LookupVariableValue(self);
  if (result) return result;
  ReportError(kErrorSelfWithoutInstance);
  return result = self;
}

// A variable named me wins; without one, Me means the same as Self.
SemRef& ExprMe(SemRef& result) {
  result = LookupVariableValue(NewSemIdentifier(QUORstring("me")));
  if (result) return result;
  SemRef self = NewSemIdentifier(QUORstring("self"));
  result = LookupVariableValue(self);
  if (result) return result;
  ReportError(kErrorMeWithoutInstance);
  return result = self;
}

SemRef& ExprSuper(SemRef& result) {
  if (!ENGINE_ASSERT(gContext)) return result = NewSemIdentifier(QUORstring("Object"));
  auto* current = static_cast<ClassDeclaration*>(gContext->blocks.Current(Declaration::kClass));
  if (current == nullptr) {
    ReportError(kErrorSuperOutsideClass);
    return result = NewSemIdentifier(QUORstring("Object"));
  }
  if (current->GetSuperclass() == nullptr) {
    ReportError(kErrorSuperWithoutSuperclass);
    return result = NewSemIdentifier(QUORstring("Object"));
  }
  return result = NewSemIdentifier(current->GetSuperclass()->GetName());
}

// The open method decides first, and the property is looked at only when there is none. With
// neither open the answer is true, also outside a class.
bool IsInstanceContext() {
  if (!ENGINE_ASSERT(gContext)) return false;
  auto* method = static_cast<MethodDeclaration*>(gContext->blocks.CurrentMethod());
  if (method != nullptr) return method->HasImplicitSelf();
  auto* property = static_cast<PropertyDeclaration*>(gContext->blocks.CurrentProperty());
  return !(property != nullptr && gContext->blocks.CurrentClass() != nullptr && property->mShared);
}
