// Placeholder bodies until the statement compilers are built: each reports
// the construct as not yet supported; those that close a scope the grammar
// opened still close it, so the compile context stays balanced.
#include "statements/StatementsEntryPoints.h"

#include "codegen/InterRep.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"

SemRef BeginDoLoop(const SemRef&) { return ReportNotYetSupported(); }
SemRef CompileDoLoop(const SemRef&, const SemRef&, const SemRef&, const SemRef&) { return ReportNotYetSupported(); }
SemRef BeginEnum(const SemRef&, const SemRef&) { return ReportNotYetSupported(); }
SemRef EndEnum(const SemRef&) { return ReportNotYetSupported(); }
SemRef BeginForEach(const SemRef&, const SemRef&) { return ReportNotYetSupported(); }
SemRef CompileForEach(const SemRef&, const SemRef&, const SemRef&, const SemRef&, const SemRef&) {
  return ReportNotYetSupported();
}
SemRef BeginForLoop(const SemRef&, const SemRef&) { return ReportNotYetSupported(); }
SemRef CompileForNext(const SemRef&, const SemRef&, int32_t, const SemRef&, const SemRef&, const SemRef&,
                      const SemRef&) {
  return ReportNotYetSupported();
}
SemRef BeginModule(const SemRef&) { return ReportNotYetSupported(); }
SemRef EndModule(const SemRef&, const SemRef&) { return ReportNotYetSupported(); }
SemRef BeginSelectCase(const SemRef&) { return ReportNotYetSupported(); }
SemRef CompileSelectCase(const SemRef&, const SemRef&) { return ReportNotYetSupported(); }
SemRef BeginWhileLoop(const SemRef&) { return ReportNotYetSupported(); }
SemRef CompileWhileLoop(const SemRef&, const SemRef&, const SemRef&) { return ReportNotYetSupported(); }

bool BlockIsFunction(const SemRef& code) {
  CodeList* lines = code ? code->Code() : nullptr;
  return lines != nullptr && lines->Head() != nullptr && lines->Head()->op == FunctionEntry;
}

SemRef CompileCaseClause(const SemRef&, const SemRef&, const SemRef&) { return ReportNotYetSupported(); }
SemRef CompileCaseElse(const SemRef&, const SemRef&) { return ReportNotYetSupported(); }
SemRef CompileCatch(const SemRef&, const SemRef&, const SemRef&) { return ReportNotYetSupported(); }
SemRef CompileDeclareAlias(const SemRef&, const SemRef&) { return ReportNotYetSupported(); }
SemRef CompileElseIfClause(const SemRef&, const SemRef&) { return ReportNotYetSupported(); }
SemRef CompileEnumMember(const SemRef&, const SemRef&) { return ReportNotYetSupported(); }
SemRef CompileExit(int32_t, const SemRef&) { return ReportNotYetSupported(); }
SemRef CompileContinue(int32_t, const SemRef&) { return ReportNotYetSupported(); }
SemRef CompileExternalDeclaration(const SemRef&, const SemRef&, const SemRef&, const SemRef&, const SemRef&) {
  return ReportNotYetSupported();
}
SemRef CompileIf(const SemRef&, const SemRef&, const SemRef&, const SemRef&, const SemRef&) {
  return ReportNotYetSupported();
}
SemRef CompileLabel(const SemRef&) { return ReportNotYetSupported(); }
SemRef CompileGoTo(const SemRef&) { return ReportNotYetSupported(); }
SemRef CompileMethod(const SemRef&, const SemRef&, const SemRef&, const SemRef&, const SemRef&) {
  return ReportNotYetSupportedClosingScope();
}
SemRef CompileMethodExceptionHandler(const SemRef&) { return ReportNotYetSupported(); }
SemRef CompileMethodHeader(const SemRef&, const SemRef&, const SemRef&, const SemRef&, const SemRef&,
                           const SemRef&) {
  return ReportNotYetSupported();
}
SemRef CompileParameter(const SemRef&, const SemRef&, const SemRef&, const SemRef&) { return ReportNotYetSupported(); }
SemRef CompileRaise(const SemRef&) { return ReportNotYetSupported(); }
SemRef CompileReturn(const SemRef&) { return ReportNotYetSupported(); }
SemRef CompileTryBegin() { return ReportNotYetSupported(); }
SemRef CompileTryEnd(const SemRef&, const SemRef&) { return ReportNotYetSupported(); }
SemRef CurrentSelectCaseTemp() { return ReportNotYetSupported(); }

void DeclareImplicitSelf(const SemRef& shared) {
  if (gContext->blocks.CurrentClass() != nullptr && !shared) ReportNotYetSupported();
}

SemRef EmptyStatement(const SemRef&) { return NewSemCode(DataType(kNoType)); }

SemRef NewMeIdentifier() { return NewSemIdentifier(QUORstring("me")); }
SemRef ResolveLibConstant(const SemRef&) { return ReportNotYetSupported(); }
