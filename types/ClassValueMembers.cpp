// Members of a Class value (a run-time class record): Name reads the
// class's name from the record; other names are members as usual.
#include "engine/EngineAssert.h"
#include "engine/utility.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "runtime/ClassRecord.h"
#include "semantics/CompilerServices.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

SemRef ClassNameOf(const SemRef& classValue) {
  SemRef code = NewSemCode(DataType(kStringType), &classValue->mRange);
  SemRef record = ConvertOperandToType(classValue, DataType(kClassType), code);
  if (!ENGINE_ASSERT(record)) return code;
  code->AddLine(Peek, record->GetAddr(), Int32Constant(offsetof(ClassRecord, name)), code->GetAddr());
  code->AddLine(Lock, code->GetAddr(), nilTacAddr, nilTacAddr);
  return code;
}

}  // namespace

SemRef& ResolveClassValueMember(SemRef& result, SemRef expr, SemRef ident, SemRef args, SemRef value,
                                uint8_t shouldHaveResult) {
  if (!ENGINE_ASSERT(expr) || !ENGINE_ASSERT(ident)) return result = NewSemCode(DataType(kNoType));
  QUORstring name = ident->toString();
  if (CStringCompareNoCase(name.CString(), "Name") != 0) {
    return ResolveMember(result, expr, ident, args, value, shouldHaveResult, kErrorNotFound);
  }
  // A class's name is read-only: a store to it would otherwise be dropped.
  if (value) {
    ReportErrorAt(kErrorNoSetter, MergeSourceRanges(expr->mRange, ident->mRange));
    return result = NewSemCode(DataType(kNoType));
  }
  return result = ClassNameOf(expr);
}
