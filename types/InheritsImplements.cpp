// The Inherits and Implements lines of a class body. The declaration pass
// already linked the superclass and listed the interfaces; these lines are
// checked against that, and Implements builds the class's table for the
// interface.
#include "declarations/ClassDeclaration.h"
#include "declarations/InterfaceDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "frontend/TypeNames.h"
#include "types/ClassCompiler.h"
#include "types/TypesEntryPoints.h"

namespace {

ClassDeclaration* CurrentClass() { return static_cast<ClassDeclaration*>(gContext->blocks.CurrentClass()); }

bool InClassBody(const SemRef& ident) {
  return ENGINE_ASSERT(ident) && ENGINE_ASSERT(gContext) && ENGINE_ASSERT(CurrentClass());
}

Declaration* NamedDeclaration(const SemRef& ident) { return IdentName(ident)->GetType().Declaration(); }

}  // namespace

SemRef CompileInherits(const SemRef& ident, const SemRef& unused) {
  if (!InClassBody(ident)) return unused;
  if (ident->toString().Compare(CurrentClass()->GetSuperclassName()) != 0) {
    ReportErrorAt(kErrorSuperclassMismatch, ident->Range());
  }
  Declaration* decl = NamedDeclaration(ident);
  if (decl == nullptr) {
    ReportErrorAt(kErrorNotFound, ident->Range());
  } else if (!decl->IsA(Declaration::kClass)) {
    ReportErrorAt(kErrorNotAClass, ident->Range());
  } else if (CurrentClass()->GetSuperclass() == nullptr) {
    // The layout links no superclass whose chain leads back to the class.
    ReportErrorAt(kErrorCircularInheritance, ident->Range());
  }
  return unused;
}

SemRef CompileImplements(const SemRef& ident) {
  if (!InClassBody(ident)) return SemRef();
  Declaration* decl = NamedDeclaration(ident);
  if (decl == nullptr) {
    ReportErrorAt(kErrorNotFound, ident->Range());
    return SemRef();
  }
  if (!decl->IsA(Declaration::kInterface)) {
    ReportErrorAt(kErrorNotAnInterface, ident->Range());
    return SemRef();
  }
  ClassDeclaration* superclass = CurrentClass()->GetSuperclass();
  // End Class builds the tables of the interfaces the superclass implements.
  if (superclass != nullptr && superclass->Implements(decl)) return SemRef();
  auto* interfaceDecl = static_cast<InterfaceDeclaration*>(decl);
  if (StaticClassTables()) {
    EmitInterfaceVtable(interfaceDecl, false);
    return NewSemCode(DataType(kNoType));
  }
  return CompileInterfaceVtableLookup(interfaceDecl, false);
}
