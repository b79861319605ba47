// Placeholder bodies until the class and structure compilers are built:
// each reports the construct as not yet supported; those that close a
// scope the grammar opened still close it.
#include "types/TypesEntryPoints.h"

#include "semantics/SemanticsEntryPoints.h"

SemRef BeginClass(const SemRef&) { return ReportNotYetSupported(); }
SemRef EndClass(const SemRef&, const SemRef&, const SemRef&) { return ReportNotYetSupported(); }
SemRef BeginStructure(const SemRef&) { return ReportNotYetSupported(); }
SemRef EndStructure(const SemRef&, const SemRef&, const SemRef&) { return ReportNotYetSupported(); }
SemRef CompileEventDeclaration(const SemRef&, const SemRef&, const SemRef&, const SemRef&) {
  return ReportNotYetSupported();
}
SemRef CompileInherits(const SemRef&, const SemRef&) { return ReportNotYetSupported(); }
SemRef CompileImplements(const SemRef&) { return ReportNotYetSupported(); }
SemRef CompileStructureField(const SemRef&, const SemRef&, const SemRef&, const SemRef&) { return ReportNotYetSupported(); }
SemRef EndInterface(const SemRef&, const SemRef&) { return ReportNotYetSupportedClosingScope(); }
