// Reading and writing one element, a(i1, ..., iN): one call of the Get or
// Set slot (the unchecked ones while BoundsChecking is off).
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"
#include "types/ArrayCompiler.h"
#include "types/ArraySlotCall.h"

// Compiles reads and writes of a single array element into a call through the array's function
// table. Reads go through LoadElement, whose two flags say whether the nil test and the bounds
// test are wanted; writes go through StoreArrayElement. Both look through a reference first and
// report an error when the operand is not an array. Structure elements travel by address: a read
// yields a reference to the element, and PassElementValue hands a write the address of the value.
bool FindArrayElementType(const SemRef& expr, DataType* outType) {
  if (!ENGINE_ASSERT(outType) || !expr) return false;
  DataType type = LookThroughReference(expr->GetType());
  // On false outType is left untouched, so a caller may read it only after true.
  if (type.GetMainType() != kArrayType) return false;
  *outType = type.GetElementDataType();
  return true;
}

namespace {

bool BoundsChecking() { return gContext->mOptions.mBoundsChecking != 0; }

// A structure element is read as its address inside the array.
SemRef LoadElement(SemRef array, SemRef indexes, bool nilTest, bool boundsTest) {
  if (!ENGINE_ASSERT(array)) return NewSemCode(DataType(kNoType));
  SourceRange range = indexes ? MergeSourceRanges(array->Range(), indexes->Range()) : array->Range();
  DataType type = LookThroughReference(array->GetType());
  if (type.GetMainType() != kArrayType) {
    ReportErrorAt(kErrorNotAnArray, range);
    // The result keeps the operand's own type here, unlike the failed assertion above, which
    // yields no type.
    return NewSemCode(array->GetType(), &range);
  }
  DataType element = type.GetElementDataType();
  // The call below writes straight into the result, so for a structure the result must be typed as
  // a reference: Get delivers an address there, not the fields.
  DataType resultType = element.GetMainType() == kStructureType ? element.MakeReference() : element;
  SemRef code = NewSemCode(resultType, &range);
  SemRef converted = nilTest ? ConvertCheckedArray(array, type, code) : ConvertOperandToType(array, type, code);
  // Get adds a reference: the temporary lets go of what an earlier pass left.
  EmitUnlockIfRefCounted(code->GetAddr(), code);
  // Both must hold for the checked slot: with BoundsChecking on, a caller that has already tested
  // the index still gets the unchecked one.
  bool checked = boundsTest && BoundsChecking();
  TacAddr* fn = LoadArraySlot(code, converted->GetAddr(), checked ? kSlotGet : kSlotGetUnchecked);
  SimpleVector<TacAddr*> leading;
  leading.Append(converted->GetAddr());
  EmitIndexArguments(converted, leading, indexes, code);
  code->AddLine(CallIndirectNative, fn, nilTacAddr, code->GetAddr());
  return code;
}

}  // namespace

SemRef LoadArrayElement(SemRef array, SemRef indexes) { return LoadElement(array, indexes, true, true); }

// The caller vouches that the array is not nil; indexTested true also drops the bounds test.
SemRef LoadElementOfNonNilArray(SemRef array, SemRef indexes, bool indexTested) {
  return LoadElement(array, indexes, false, !indexTested);
}

// Also used by Append and Insert, whose slot takes a structure the same way.
TacAddr* PassElementValue(const SemRef& value, const DataType& element, const SemRef& code) {
  TacAddr* passed = ConvertOperandToType(value, element, code)->GetAddr();
  if (element.GetMainType() != kStructureType) return passed;
  TacAddr* address = code->NewTemp(element.MakeReference(), nullptr)->GetAddr();
  code->AddLine(AddressOf, passed, nilTacAddr, address);
  return address;
}

void StoreArrayElement(SemRef array, SemRef indexes, SemRef value, SemRef code) {
  if (!ENGINE_ASSERT(code) || !array || !value) return;
  DataType type = LookThroughReference(array->GetType());
  if (type.GetMainType() != kArrayType) {
    ReportErrorAt(kErrorNotAnArray, indexes ? MergeSourceRanges(array->Range(), indexes->Range()) : array->Range());
    return;
  }
  SemRef converted = ConvertCheckedArray(array, type, code);
  DataType element = type.GetElementDataType();
  // The value is converted before the index arguments are emitted, so its code is not placed among
  // them.
  TacAddr* passed = PassElementValue(value, element, code);
  TacAddr* fn = LoadArraySlot(code, converted->GetAddr(), BoundsChecking() ? kSlotSet : kSlotSetUnchecked);
  SimpleVector<TacAddr*> leading;
  leading.Append(converted->GetAddr());
  // Set takes the value between the array and the indexes: a(2) = 7 passes a, 7, 2.
  leading.Append(passed);
  EmitIndexArguments(converted, leading, indexes, code);
  code->AddLine(CallIndirectNative, fn, nilTacAddr, nilTacAddr);
}
