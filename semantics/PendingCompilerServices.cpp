// The services of compilers that are not built yet: Variant members.
// Each reports "not yet supported" where its construct sits and answers a
// value the caller can go on with.
#include "frontend/CompileErrorReport.h"
#include "frontend/Scanner.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/CompilerServices.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

SourceRange Here() { return LineRange(static_cast<uint32_t>(CurrentLine())); }

// The placeholder value: code without result, or an Int32 one where a
// value is needed.
SemRef Pending(const SourceRange& range, const DataType& type) {
  ReportErrorAt(kErrorNotYetSupported, range);
  return NewSemCode(type);
}

SemRef& PendingMember(SemRef& result, const SemRef& base, const SemRef& ident, uint8_t shouldHaveResult) {
  SourceRange range = base && ident ? MergeSourceRanges(base->mRange, ident->mRange) : Here();
  DataType type(shouldHaveResult == kRequireFunctionResult ? kSInt32Type : kNoType);
  return result = Pending(range, type);
}

}  // namespace

SemRef& ResolveVariantMember(SemRef& result, SemRef expr, SemRef ident, SemRef, SemRef, uint8_t shouldHaveResult) {
  return PendingMember(result, expr, ident, shouldHaveResult);
}
SemRef& ResolveVariantTypeMember(SemRef& result, SemRef base, SemRef ident, SemRef, SemRef,
                                 uint8_t shouldHaveResult) {
  return PendingMember(result, base, ident, shouldHaveResult);
}
