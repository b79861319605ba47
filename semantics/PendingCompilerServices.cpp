// The services of compilers that are not built yet. Each reports "not yet
// supported" where its construct sits and answers a value the caller can
// go on with; a test of access answers yes.
#include "declarations/ConstantDeclaration.h"
#include "declarations/MethodDeclaration.h"
#include "declarations/PropertyDeclaration.h"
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

// Values that need no check pass; the check itself is pending.
SemRef EmitNilObjectCheck(SemRef value) {
  if (!gContext->mOptions.mNilObjectChecking || value->GetType().GetElementType() != kObjectType) return value;
  ReportErrorAt(kErrorNotYetSupported, value->mRange);
  return value;
}
bool IsPropertyAccessible(ClassDeclaration*, PropertyDeclaration*) { return true; }
bool IsConstantAccessible(ClassDeclaration*, ConstantDeclaration*) { return true; }
SemRef LoadPropertyField(SemRef base, PropertyDeclaration* property) {
  return Pending(base->mRange, property->mType.MakeReference());
}
SemRef CallPropertyGetter(SemRef base, PropertyDeclaration* property) { return Pending(base->mRange, property->mType); }
SemRef CallPropertySetter(SemRef base, PropertyDeclaration*, SemRef) { return Pending(base->mRange, DataType(kNoType)); }
SemRef& ResolveClassValueMember(SemRef& result, SemRef expr, SemRef ident, SemRef, SemRef, uint8_t shouldHaveResult) {
  return PendingMember(result, expr, ident, shouldHaveResult);
}
