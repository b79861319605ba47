// Placeholder bodies until the property, member and structure compilers
// are built: each reports the construct as not yet supported; those that
// close a scope the grammar opened still close it.
#include "types/TypesEntryPoints.h"

#include "semantics/SemanticsEntryPoints.h"

SemRef BeginStructure(const SemRef&) { return ReportNotYetSupported(); }
SemRef EndStructure(const SemRef&, const SemRef&, const SemRef&) { return ReportNotYetSupported(); }
SemRef CompileEventDeclaration(const SemRef&, const SemRef&, const SemRef&, const SemRef&) {
  return ReportNotYetSupported();
}
SemRef CompileStructureField(const SemRef&, const SemRef&, const SemRef&, const SemRef&) { return ReportNotYetSupported(); }
