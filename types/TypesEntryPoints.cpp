// Placeholder body until event declarations are compiled: it reports the
// construct as not yet supported.
#include "types/TypesEntryPoints.h"

#include "semantics/SemanticsEntryPoints.h"

SemRef CompileEventDeclaration(const SemRef&, const SemRef&, const SemRef&, const SemRef&) {
  return ReportNotYetSupported();
}
