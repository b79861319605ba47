// Array(v1, v2, ...) and the arrays that ParamArray arguments are packed
// into: a new one-dimensional array filled through the unchecked Set slot.
#include "codegen/Intrinsics.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "semantics/ArgumentPairing.h"
#include "semantics/SemanticsEntryPoints.h"
#include "types/ArrayCompiler.h"
#include "types/ArraySlotCall.h"
#include "types/TypesEntryPoints.h"

namespace {

// The common type of the values; Variant when some pair has none.
DataType LiteralElementType(const SimpleVector<SemRef>& values) {
  DataType common = values[0]->GetType();
  for (uint32_t i = 1; i < values.size(); ++i) common = CommonOperandType(common, values[i]->GetType());
  return common.GetMainType() == kNoType ? DataType(kVariantType) : common;
}

}  // namespace

// An element type that no run-time table stores (a structure, Nil alone,
// an external string) is refused like an array of arrays rather than
// created as an array of another width.
SemRef CompileArrayLiteral(const SemRef& values, const DataType& elementType) {
  SimpleVector<SemRef> list = ArgumentVector(values);
  DataType type = elementType;
  if (type.GetMainType() == kNoType) {
    if (list.size() == 0) {
      ReportError(kErrorTooFewArguments);
      return NewSemCode(DataType(kNoType));
    }
    type = LiteralElementType(list);
  }
  uint8_t main = type.GetMainType();
  if (main != kNamedType && !HasArrayElementKind(main)) {
    ReportError(kErrorArrayOfArrays);
    return NewSemCode(DataType(kNoType));
  }
  SemRef code = NewSemCode(type.MakeArray(1));
  if (main == kNamedType) return code;
  TacAddr* array = code->GetAddr();
  int32_t count = static_cast<int32_t>(list.size());
  AppendArguments(code, {gIntOne, Int32Constant(ArrayElementKindOf(main)), Int32Constant(count - 1)});
  code->AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicCreateArray), nilTacAddr, array);
  TacAddr* fn = LoadArraySlot(code, array, kSlotSetUnchecked);
  for (int32_t i = 0; i < count; ++i) {
    TacAddr* value = ConvertOperandToType(list[i], type, code)->GetAddr();
    AppendArguments(code, {array, value, Int32Constant(i)});
    code->AddLine(CallIndirectNative, fn, nilTacAddr, nilTacAddr);
  }
  return code;
}
