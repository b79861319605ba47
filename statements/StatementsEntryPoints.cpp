// Placeholder bodies of the For Each loop until the array compilers are
// built: each reports the construct as not yet supported.
#include "statements/StatementsEntryPoints.h"

#include "semantics/SemanticsEntryPoints.h"

SemRef BeginForEach(const SemRef&, const SemRef&) { return ReportNotYetSupported(); }
SemRef CompileForEach(const SemRef&, const SemRef&, const SemRef&, const SemRef&, const SemRef&) {
  return ReportNotYetSupported();
}
