// Append, Insert, Remove and Pop: one-dimensional arrays grow and shrink
// through the Insert and Remove slots; Append and Pop find their place
// with the UBound slot.
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "semantics/ArgumentPairing.h"
#include "semantics/SemanticsEntryPoints.h"
#include "types/ArrayCompiler.h"
#include "types/ArraySlotCall.h"

// Compiles the methods that change an array's length into calls of its UBound, Get, Insert and
// Remove slots. Each handler builds its lines in a code node of its own and assigns it to result
// only at the end; a refusal goes through DeclineArrayMethod, which leaves result empty and sets
// the error number, and the unfinished node is dropped. CompileArrayMethod reads a filled result
// as a call taken and otherwise tries other members of the name.
SemRef& CompileArrayAppend(SemRef& result, SemRef array, SemRef args, const DataType& elementType, uint8_t& whyFailed) {
  SemRef code = NewSemCode(DataType(kNoType));
  if (!args) return DeclineArrayMethod(result, whyFailed, kErrorTooFewArguments);
  // A single argument arrives as a plain expression, so a list here means more than one.
  if (args->IsList()) return DeclineArrayMethod(result, whyFailed, kErrorTooManyArguments);
  if (!ParamAndArgAreCompatible(elementType, args, nullptr))
    return DeclineArrayMethod(result, whyFailed, kErrorArgumentMismatch);
  TacAddr* arrayOperand = OneDimensionalArray(array, elementType, code);
  TacAddr* value = PassElementValue(args, elementType, code);
  TacAddr* fn = NewPtrTemp(code);
  TacAddr* upperBound = code->NewTemp(DataType(kSInt32Type), nullptr)->GetAddr();
  EmitSlotCall(code, fn, arrayOperand, kSlotUBound, {gIntOne}, upperBound, CallIndirect);
  // Insert takes the index the new element will have, one past the last: elements 0 to 2 give an
  // upper bound of 2 and an insert at 3; an empty array gives -1 and an insert at 0.
  code->AddLine(Add, upperBound, gIntOne, upperBound);
  // The same fn serves again because EmitSlotCall reloads it from the array; after the first call
  // it still holds the address of UBound.
  EmitSlotCall(code, fn, arrayOperand, kSlotInsert, {upperBound, value}, nilTacAddr, CallIndirect);
  return result = code;
}

SemRef& CompileArrayInsert(SemRef& result, SemRef array, SemRef args, const DataType& elementType, uint8_t& whyFailed) {
  SemRef code = NewSemCode(DataType(kNoType));
  SimpleVector<SemRef> values = ArgumentVector(args);
  // ArgumentVector makes a missing, single or listed argument one case, so only the size needs
  // testing before values[0] and values[1] are read.
  if (values.size() < 2) return DeclineArrayMethod(result, whyFailed, kErrorTooFewArguments);
  if (!ParamAndArgAreCompatible(DataType(kSInt32Type), values[0], nullptr)) {
    return DeclineArrayMethod(result, whyFailed, kErrorArgumentMismatch);
  }
  TacAddr* arrayOperand = OneDimensionalArray(array, elementType, code);
  TacAddr* index = ConvertOperandToType(values[0], DataType(kSInt32Type), code)->GetAddr();
  // Tested after the index, so a call with three arguments and an unsuitable index is refused as a
  // mismatch, not as too many arguments.
  if (values.size() > 2) return DeclineArrayMethod(result, whyFailed, kErrorTooManyArguments);
  if (!ParamAndArgAreCompatible(elementType, values[1], nullptr))
    return DeclineArrayMethod(result, whyFailed, kErrorArgumentMismatch);
  // A structure is passed by address, as for the Set slot.
  TacAddr* value = PassElementValue(values[1], elementType, code);
  EmitSlotCall(code, NewPtrTemp(code), arrayOperand, kSlotInsert, {index, value}, nilTacAddr, CallIndirect);
  return result = code;
}

SemRef& CompileArrayRemove(SemRef& result, SemRef array, SemRef args, const DataType& elementType, uint8_t& whyFailed) {
  SemRef code = NewSemCode(DataType(kNoType));
  if (!args) return DeclineArrayMethod(result, whyFailed, kErrorTooFewArguments);
  if (args->IsList()) return DeclineArrayMethod(result, whyFailed, kErrorTooManyArguments);
  if (!ParamAndArgAreCompatible(DataType(kSInt32Type), args, nullptr))
    return DeclineArrayMethod(result, whyFailed, kErrorArgumentMismatch);
  TacAddr* arrayOperand = OneDimensionalArray(array, elementType, code);
  TacAddr* index = ConvertOperandToType(args, DataType(kSInt32Type), code)->GetAddr();
  // The slot gets the index as given; no bounds test is emitted here, whatever BoundsChecking
  // says.
  EmitSlotCall(code, NewPtrTemp(code), arrayOperand, kSlotRemove, {index}, nilTacAddr, CallIndirect);
  return result = code;
}

// Get always tests the index, so Pop of an empty array raises whatever
// BoundsChecking says. A structure element is copied out of the array
// before Remove frees its place.
SemRef& CompileArrayPop(SemRef& result, SemRef array, SemRef args, const DataType& elementType, uint8_t& whyFailed) {
  SemRef code = NewSemCode(elementType);
  // Get writes over the result, so a counted value left there by an earlier pass of a loop must be
  // released first or its reference would be lost.
  EmitUnlockIfRefCounted(code->GetAddr(), code);
  TacAddr* upperBound = code->NewTemp(DataType(kSInt32Type), nullptr)->GetAddr();
  if (args) return DeclineArrayMethod(result, whyFailed, kErrorTooManyArguments);
  TacAddr* table = NewPtrTemp(code);
  TacAddr* slot = NewPtrTemp(code);
  TacAddr* arrayOperand = OneDimensionalArray(array, elementType, code);
  bool structure = elementType.GetMainType() == kStructureType;
  // Get writes other elements directly into the result; for a structure it writes an address,
  // which needs a temporary of its own until the Peek below copies the value.
  TacAddr* element = structure ? code->NewTemp(elementType.MakeReference(), nullptr)->GetAddr() : code->GetAddr();
  // The table address stays in its own temporary, so the three slots are loaded from one read of
  // it; slot is overwritten before each call.
  LoadFunctionTable(code, arrayOperand, table);
  LoadSlot(code, table, kSlotUBound, slot);
  AppendArguments(code, {arrayOperand, gIntOne});
  code->AddLine(CallIndirect, slot, nilTacAddr, upperBound);
  LoadSlot(code, table, kSlotGet, slot);
  // With three elements the upper bound is 2, and both Get and Remove receive 2. It is computed
  // once, before the array shrinks.
  AppendArguments(code, {arrayOperand, upperBound});
  code->AddLine(CallIndirectNative, slot, nilTacAddr, element);
  if (structure) code->AddLine(Peek, element, nilTacAddr, code->GetAddr());
  LoadSlot(code, table, kSlotRemove, slot);
  AppendArguments(code, {arrayOperand, upperBound});
  code->AddLine(CallIndirect, slot, nilTacAddr, nilTacAddr);
  return result = code;
}
