// Placeholder bodies of the delegate entry points until delegates are
// built: each reports the construct as not yet supported, so no script is
// silently accepted, and answers an empty code value that the caller can
// go on with.
#include "declarations/SymbolUtilities.h"
#include "frontend/CompileErrorReport.h"
#include "semantics/SemanticsEntryPoints.h"

SemRef ReportNotYetSupported() {
  ReportError(kErrorNotYetSupported);
  return NewSemCode(DataType(kNoType));
}

SemRef ReportNotYetSupportedClosingScope() {
  PopScope();
  return ReportNotYetSupported();
}

SemRef ExprAddressOf(SemRef) { return ReportNotYetSupported(); }
SemRef ExprAddressOfMember(SemRef, SemRef) { return ReportNotYetSupported(); }
