// Operators on objects, whose operator methods are not compiled yet: each
// reports "not yet supported" where the operation sits in the source and
// answers a value the caller can go on with.
#include "frontend/CompileErrorReport.h"
#include "frontend/Scanner.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

SemRef NotYetSupported(const SourceRange& range) {
  ReportErrorAt(kErrorNotYetSupported, range);
  return NewSemCode(DataType(kNoType));
}

SourceRange RangeOf(const SemRef& a, const SemRef& b) {
  if (!a) return b ? b->mRange : LineRange(static_cast<uint32_t>(CurrentLine()));
  return b ? MergeSourceRanges(a->mRange, b->mRange) : a->mRange;
}

}  // namespace

SemRef& ExprObjectBinaryOperator(SemRef& result, SemRef left, uint32_t, SemRef right) {
  return result = NotYetSupported(RangeOf(left, right));
}
SemRef& ExprObjectAnd(SemRef& result, SemRef left, SemRef right) { return result = NotYetSupported(RangeOf(left, right)); }
SemRef& ExprObjectOr(SemRef& result, SemRef left, SemRef right) { return result = NotYetSupported(RangeOf(left, right)); }
SemRef& ExprObjectNot(SemRef& result, SemRef operand) { return result = NotYetSupported(RangeOf(operand, SemRef())); }
SemRef& ExprObjectNegate(SemRef& result, SemRef operand) {
  return result = NotYetSupported(RangeOf(operand, SemRef()));
}
