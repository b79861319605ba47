// Sort, SortWith, IndexOf and Shuffle: calls of the array's own ordering
// and searching slots.
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "semantics/ArgumentPairing.h"
#include "semantics/SemanticsEntryPoints.h"
#include "types/ArrayCompiler.h"
#include "types/ArraySlotCall.h"

// Compiles sorting, searching and shuffling into one slot call each, after checking the arguments
// and the element type. As with the growing methods, a handler assigns result only when the whole
// call is built, and a refusal leaves just an error number for CompileArrayMethod to pass on.
// Sort, SortWith and IndexOf work on one-dimensional arrays, while Shuffle keeps the array's own
// number of dimensions.
SemRef& CompileArraySort(SemRef& result, SemRef array, SemRef args, const DataType& elementType, uint8_t& whyFailed) {
  SemRef code = NewSemCode(DataType(kNoType));
  if (args) return DeclineArrayMethod(result, whyFailed, kErrorTooManyArguments);
  TacAddr* arrayOperand = OneDimensionalArray(array, elementType, code);
  // The conversion lines already added do no harm on refusal, since code is dropped with them.
  if (!IsSortableElementType(elementType)) return DeclineArrayMethod(result, whyFailed, kErrorNotSortable);
  EmitSlotCall(code, NewPtrTemp(code), arrayOperand, kSlotSort, {}, nilTacAddr, CallIndirect);
  return result = code;
}

// The companions end with 0, so each is tested for nil whatever
// NilObjectChecking says: a nil one would end the list early and leave the
// companions after it unsorted.
SemRef& CompileArraySortWith(SemRef& result, SemRef array, SemRef args, const DataType& elementType,
                             uint8_t& whyFailed) {
  SemRef code = NewSemCode(DataType(kNoType));
  TacAddr* arrayOperand = OneDimensionalArray(array, elementType, code);
  SimpleVector<SemRef> values = ArgumentVector(args);
  if (values.size() == 0) return DeclineArrayMethod(result, whyFailed, kErrorTooFewArguments);
  SimpleVector<TacAddr*> companions;
  for (uint32_t i = 0; i < values.size(); ++i) {
    DataType companionElement;
    // Each argument must itself be an array; one value that is not refuses the whole call.
    if (!FindArrayElementType(values[i], &companionElement)) {
      return DeclineArrayMethod(result, whyFailed, kErrorArgumentMismatch);
    }
    // A companion is converted with its own element type, which may differ from the sorted
    // array's. Only the sorted array's elements must be sortable.
    companions.Append(OneDimensionalArray(values[i], companionElement, code));
  }
  if (!IsSortableElementType(elementType)) return DeclineArrayMethod(result, whyFailed, kErrorNotSortable);
  // All tests are emitted before the first Argument line, so none falls between the arguments and
  // their call.
  for (uint32_t i = 0; i < companions.size(); ++i) EmitNilTest(code, companions[i]);
  // The sorted array gets no test here because CompileArrayMethod has already put it through
  // EmitArrayNilCheck.
  TacAddr* fn = LoadArraySlot(code, arrayOperand, kSlotSortWith);
  AppendArguments(code, {arrayOperand});
  for (uint32_t i = 0; i < companions.size(); ++i) AppendArguments(code, {companions[i]});
  // The callee gets no count, so this 0 marks the end: a.SortWith(b, c) passes a, b, c, 0.
  AppendArguments(code, {gIntZero});
  code->AddLine(CallIndirect, fn, nilTacAddr, nilTacAddr);
  return result = code;
}

// Structure arrays have no IndexOf slot: the call is refused.
SemRef& CompileArrayIndexOf(SemRef& result, SemRef array, SemRef args, const DataType& elementType,
                            uint8_t& whyFailed) {
  // The result is a 32-bit integer whatever the elements are, and the slot call writes it
  // directly.
  SemRef code = NewSemCode(DataType(kSInt32Type));
  TacAddr* arrayOperand = OneDimensionalArray(array, elementType, code);
  SimpleVector<SemRef> values = ArgumentVector(args);
  if (values.size() == 0) return DeclineArrayMethod(result, whyFailed, kErrorTooFewArguments);
  if (elementType.GetMainType() == kStructureType || !ParamAndArgAreCompatible(elementType, values[0], nullptr)) {
    return DeclineArrayMethod(result, whyFailed, kErrorArgumentMismatch);
  }
  TacAddr* value = ConvertOperandToType(values[0], elementType, code)->GetAddr();
  // The start index is optional: IndexOf(v) passes v, 0 and IndexOf(v, 5) passes v, 5.
  TacAddr* start = gIntZero;
  if (values.size() > 1) {
    if (!ParamAndArgAreCompatible(DataType(kSInt32Type), values[1], nullptr)) {
      return DeclineArrayMethod(result, whyFailed, kErrorArgumentMismatch);
    }
    start = ConvertOperandToType(values[1], DataType(kSInt32Type), code)->GetAddr();
    // A third argument is noticed only after the second has passed its type test, so an unsuitable
    // start index is the error given first.
    if (values.size() > 2) return DeclineArrayMethod(result, whyFailed, kErrorTooManyArguments);
  }
  EmitSlotCall(code, NewPtrTemp(code), arrayOperand, kSlotIndexOf, {value, start}, code->GetAddr(), CallIndirect);
  return result = code;
}

// Every table, of every shape, has a Shuffle.
SemRef& CompileArrayShuffle(SemRef& result, SemRef array, SemRef args, const DataType& elementType,
                            uint8_t& whyFailed) {
  SemRef code = NewSemCode(DataType(kNoType));
  if (args) return DeclineArrayMethod(result, whyFailed, kErrorTooManyArguments);
  // OneDimensionalArray would ask for the wrong type here: an array of two dimensions must be
  // converted to MakeArray(2), not MakeArray(1).
  uint8_t dimensions = LookThroughReference(array->GetType()).GetDimensions();
  TacAddr* arrayOperand = ConvertOperandToType(array, elementType.MakeArray(dimensions), code)->GetAddr();
  EmitSlotCall(code, NewPtrTemp(code), arrayOperand, kSlotShuffle, {}, nilTacAddr, CallIndirect);
  return result = code;
}
