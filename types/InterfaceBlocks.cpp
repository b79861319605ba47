// End Interface: the interface's lookup routine and the code that
// provides its record (a static record and its registration, or the
// routine that makes it at run time); closes the interface's scope.
#include "declarations/InterfaceDeclaration.h"
#include "declarations/SymbolUtilities.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "frontend/TypeNames.h"
#include "types/ClassCompiler.h"
#include "types/TypesEntryPoints.h"

// The scope is closed on every path, so a failed block does not leave it
// current for the rest of the source.
SemRef EndInterface(const SemRef& ident, const SemRef& given) {
  SemRef code = given ? given : NewSemCode(DataType(kNoType));
  if (!ENGINE_ASSERT(ident) || !ENGINE_ASSERT(gContext)) return code;
  Declaration* decl = IdentName(ident)->GetType().Declaration();
  if (decl == nullptr || !decl->IsA(Declaration::kInterface)) {
    ReportErrorAt(decl == nullptr ? kErrorNotFound : kErrorDuplicateName, ident->Range());
    PopScope();
    return code;
  }
  if (decl->GetSourceLine() != static_cast<int32_t>(ident->Range().startLine)) {
    ReportErrorAt(kErrorDuplicateName, ident->Range());
  }
  auto* interfaceDecl = static_cast<InterfaceDeclaration*>(decl);
  SemRef classRecord = ClassRecordOperand(interfaceDecl->mQualifiedName);
  code->Append(CompileClassLookupRoutine(ident, classRecord));
  if (StaticClassTables()) {
    EmitInterfaceRecord(interfaceDecl);
    code->Append(CompileClassRegistrationRoutine(interfaceDecl->mQualifiedName, classRecord));
  } else {
    code->Append(EmitInterfaceTableInit(ident, interfaceDecl, classRecord));
  }
  PopScope();
  return code;
}
