// Element kinds, the bound test, the creation of an array for a declaration
// with bounds, and the nil test in front of array operations.
#include "codegen/Intrinsics.h"
#include "declarations/ArrayElementKind.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/ArgumentPairing.h"
#include "semantics/SemanticsEntryPoints.h"
#include "types/ArrayCompiler.h"
#include "types/ArraySlotCall.h"
#include "types/TypesEntryPoints.h"

namespace {

// The element types a declaration can create an array of: those with a
// kind, structures, and names left unresolved (reported where written).
bool CanCreateArrayOf(const DataType& elementType) {
  uint8_t main = elementType.GetMainType();
  return main == kStructureType || main == kNamedType || HasArrayElementKind(main);
}

}  // namespace

bool HasArrayElementKind(uint8_t mainType) { return ArrayElementKindOrNone(mainType) != kNoArrayElementKind; }

// Needs a type that HasArrayElementKind accepts; otherwise the assert fires and the Int32 kind is
// returned in its place.
int32_t ArrayElementKindOf(uint8_t mainType) {
  int32_t kind = ArrayElementKindOrNone(mainType);
  if (!ENGINE_ASSERT(kind != kNoArrayElementKind)) return kArrayInt32;
  return kind;
}

bool IsSortableElementType(const DataType& elementType) {
  uint8_t main = elementType.GetMainType();
  // The range test leans on the order of the type constants: one inserted between kSInt8Type and
  // kCurrencyType becomes sortable by that alone.
  return (main >= kSInt8Type && main <= kCurrencyType) || main == kStringType;
}

bool CheckArrayBound(const SemRef& bound) {
  if (!ENGINE_ASSERT(bound)) return false;
  if (!bound->GetType().IsInteger()) {
    ReportErrorAt(kErrorBoundNotInteger, bound->Range());
    return false;
  }
  if (!bound->IsConstant()) {
    ReportErrorAt(kErrorBoundNotConstant, bound->Range());
    return false;
  }
  // Read as signed: 0xFFFFFFFF is -1 and passes, 0xFFFFFFFE is -2 and is refused. The constant
  // test has to come first, since only a constant has a value to compare here.
  if (static_cast<int32_t>(bound->GetValue().uSInt32) < -1) {
    ReportErrorAt(kErrorBoundBelowMinusOne, bound->Range());
    return false;
  }
  return true;
}

SemRef CompileArrayAllocation(const SemRef& bounds, const DataType& elementType) {
  SimpleVector<SemRef> list = ArgumentVector(bounds);
  // No bounds at all count as one bound of -1, which gives a one-dimensional array.
  if (list.size() == 0) list.Append(NewSemValue(Int32Constant(-1)));
  uint8_t dimensions = static_cast<uint8_t>(list.size());
  if (!CanCreateArrayOf(elementType)) {
    ReportErrorAt(kErrorArrayOfArrays, list[0]->Range());
    return NewSemCode(DataType(kNoType));
  }
  SemRef code = NewSemCode(elementType.MakeArray(dimensions));
  for (uint32_t i = 0; i < list.size(); ++i) list[i] = EvaluatedOnce(list[i], code);
  // An unresolved name has neither size nor kind, so the typed value goes back without a creation
  // call.
  if (elementType.GetMainType() == kNamedType) return code;
  bool structure = elementType.GetMainType() == kStructureType;
  // One argument with two meanings: byte size for a structure, element kind otherwise. The same
  // flag picks the intrinsic below, so the two choices must stay paired.
  int32_t second =
      structure ? static_cast<int32_t>(elementType.StorageSize()) : ArrayElementKindOf(elementType.GetMainType());
  for (uint32_t i = 0; i < list.size(); ++i) {
    // A refused bound is reported once, not again by its conversion.
    if (CheckArrayBound(list[i])) list[i] = ConvertOperandToType(list[i], DataType(kSInt32Type), code);
  }
  // For bounds 3 and 4 the call receives 2, the size or kind, 3, 4.
  AppendArguments(code, {Int32Constant(dimensions), Int32Constant(second)});
  for (uint32_t i = 0; i < list.size(); ++i) AppendArguments(code, {list[i]->GetAddr()});
  code->AddLine(CallIntrinsic, GetIntrinsic(structure ? kIntrinsicRuntimeCreateStructureArray : kIntrinsicCreateArray),
                nilTacAddr, code->GetAddr());
  return code;
}


SemRef EmitArrayNilCheck(SemRef& array) {
  if (!ENGINE_ASSERT(array) || !gContext->mOptions.mNilObjectChecking) return array;
  DataType type = LookThroughReference(array->GetType());
  if (!ENGINE_ASSERT(type.GetMainType() == kArrayType)) return array;
  // Starts without a result because the converted operand exists only after the conversion below;
  // mResult is filled in once the nil test is written.
  SemRef code = NewSemCodeWithResult(SemRef(), &array->Range());
  array = ConvertOperandToType(array, type, code);
  EmitNilTest(code, array->GetAddr());
  static_cast<SemCode*>(code.Get())->mResult = array;
  return code;
}

SemRef ConvertCheckedArray(SemRef array, const DataType& type, const SemRef& code) {
  // With the test on, the operand converted here is the check's code value, which brings its nil
  // test into code ahead of any use.
  return ConvertOperandToType(EmitArrayNilCheck(array), type, code);
}
