// The routines of an array field of a structure: Get and Set of one
// element with the bound tests, and EndianSwap over every element. The
// elements lie one after another from the field's offset.
#include "codegen/Intrinsics.h"
#include "declarations/LabelUtilities.h"
#include "declarations/NameMangler.h"
#include "declarations/StructureDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"
#include "semantics/SemanticsEntryPoints.h"
#include "types/StructureCompiler.h"

namespace {

// The null test must stay first, as the second test reads through the pointer. The Make routines
// below call this before they open a scope.
bool IsArrayField(const StructureFieldDeclaration* fieldDecl) {
  return ENGINE_ASSERT(fieldDecl) && ENGINE_ASSERT(kArrayType == fieldDecl->mType.GetMainType());
}

// The bound is written into the routines as a constant operand, so its value has to be known when
// they are built.
bool IsConstantBound(const SemRef& ubound) {
  return ENGINE_ASSERT(ubound) && ENGINE_ASSERT(ubound->IsConstant()) && ENGINE_ASSERT(ubound->GetType().IsInteger());
}

DataType ElementType(const StructureFieldDeclaration* fieldDecl) { return fieldDecl->mType.GetElementDataType(); }

// String elements are stringBytes of text each.
uint32_t ElementSize(const DataType& element, int32_t stringBytes) {
  // Text lies in the structure itself, so the declared size is the distance between elements;
  // stringBytes is ignored for other element types.
  return element.GetMainType() == kStringType ? static_cast<uint32_t>(stringBytes) : element.StorageSize();
}

// The bound is the highest valid index, not the number of elements: a bound of 4 means five
// elements.
TacAddr* BoundOperand(const SemRef& ubound) { return Int32Constant(ubound->GetValue().uSInt32); }

QUORstring ScopeName(const StructureFieldDeclaration* fieldDecl, const char* suffix) {
  return JoinQualifiedName(fieldDecl->GetName(), QUORstring(suffix));
}

// Callers reach a routine by this name alone. CallAccessor builds the same name from the field's
// qualified name and suffix, so the two must change together.
QUORstring LinkName(const StructureFieldDeclaration* fieldDecl, const char* suffix) {
  return JoinQualifiedName(fieldDecl->mQualifiedName, QUORstring(suffix));
}

// Indexes 0 to ubound reach their element: p then points at the field and
// index holds the element's byte offset in it.
void AddressElement(CompilerMadeRoutine& routine, const StructureFieldDeclaration* fieldDecl, const SemRef& ubound,
                    int32_t stringBytes, TacAddr* p, TacAddr* index, TacAddr* outOfBounds) {
  // Both tests must precede the Mul, which overwrites the index with a byte offset. The second one
  // swaps its operands to test for an index above the bound. With a bound of 4 and 4-byte
  // elements, index 4 passes and becomes 16, index 5 jumps because 4 is less than 5, and index -1
  // jumps at the first test.
  routine.Line(IfLTI, index, gIntZero, outOfBounds);
  routine.Line(IfLTI, BoundOperand(ubound), index, outOfBounds);
  routine.Line(Mul, index, Int32Constant(ElementSize(ElementType(fieldDecl), stringBytes)), index);
  // The field's offset is added here, so the caller passes the address of the structure, not of
  // the field.
  routine.Line(Add, p, Int32Constant(static_cast<uint32_t>(fieldDecl->mOffset)), p);
}

// The arguments that locate a text element for the run time.
void PassTextElement(CompilerMadeRoutine& routine, TacAddr* p, TacAddr* index, int32_t stringBytes) {
  // The setter adds the value with a Pass of its own afterwards, which makes it the fourth
  // argument of the call.
  routine.Pass({p, index, Int32Constant(static_cast<uint32_t>(stringBytes))});
}

void RaiseOutOfBounds(CompilerMadeRoutine& routine, TacAddr* outOfBounds) {
  TacAddr* end = NewLabel();
  // A successful access runs straight into this code, so without the jump it would raise as well.
  // Both paths meet again at the end label, where the routine returns.
  routine.Line(Jump, nilTacAddr, nilTacAddr, end);
  routine.Line(Label, outOfBounds);
  routine.CallRuntime(kIntrinsicRaiseOutOfBoundsException);
  routine.Line(Label, end);
}

void SwapElement(CompilerMadeRoutine& routine, const DataType& element, TacAddr* p, TacAddr* off,
                 TacAddr* elementTemp) {
  // A nested structure has fields of different sizes and cannot be swapped as one value, so its
  // own EndianSwap routine is called with the element's address. In this case elementTemp holds a
  // reference, not a value.
  if (element.GetMainType() == kStructureType) {
    StructureDeclaration* inner = StructureOfType(element);
    if (!ENGINE_ASSERT(inner)) return;
    routine.Line(Add, p, off, elementTemp);
    routine.Pass({elementTemp});
    routine.Call(JoinQualifiedName(inner->mQualifiedName, QUORstring(kEndianSwapName)));
    return;
  }
  // The element is swapped in place through the temporary. The operand orders differ: Peek takes
  // the address, the offset and the result, Poke takes the value, the offset and the address.
  routine.Line(Peek, p, off, elementTemp);
  routine.Line(SwapBytes, elementTemp, nilTacAddr, elementTemp);
  routine.Line(Poke, elementTemp, off, p);
}

}  // namespace

SemRef MakeArrayFieldAccessors(StructureFieldDeclaration* fieldDecl, const SemRef& ubound, const SemRef& stringSize) {
  if (!IsArrayField(fieldDecl) || !IsConstantBound(ubound)) return SemRef();
  int32_t stringBytes = 0;
  if (stringSize) {
    if (!ENGINE_ASSERT(stringSize->IsConstant()) || !ENGINE_ASSERT(stringSize->GetType().IsInteger())) return SemRef();
    stringBytes = static_cast<int32_t>(stringSize->GetValue().uSInt32);
    // The constant is read as a signed number, so a stored 4294967295 arrives as -1 and is refused
    // here before it can become an element size.
    if (!ENGINE_ASSERT(stringBytes >= 0)) return SemRef();
  }
  // Getter and setter must be given the same stringBytes, or they would place the same index at
  // different bytes. It stays 0 when no size was written.
  SemRef get = MakeArrayFieldGetter(fieldDecl, ubound, stringBytes);
  SemRef set = MakeArrayFieldSetter(fieldDecl, ubound, stringBytes);
  SemRef swap = MakeArrayFieldEndianSwapper(fieldDecl, ubound);
  return AppendToList(AppendToList(get, set), swap);
}

SemRef MakeArrayFieldGetter(StructureFieldDeclaration* fieldDecl, const SemRef& ubound, int32_t stringBytes) {
  if (!IsArrayField(fieldDecl) || !IsConstantBound(ubound)) return SemRef();
  DataType element = ElementType(fieldDecl);
  // A structure element is returned as a reference into the array, not as a copy, so a change made
  // through it reaches the outer structure.
  bool structure = element.GetMainType() == kStructureType;
  CompilerMadeRoutine routine(ScopeName(fieldDecl, kGetName), LinkName(fieldDecl, kGetName));
  TacAddr* p = routine.Temp(DataType(kPtrType));
  TacAddr* index = routine.Temp(DataType(kSInt32Type));
  TacAddr* r = routine.Temp(structure ? element.MakeReference() : element);
  // Parameters are received last argument first: the call passes the structure's address and then
  // the index.
  routine.Receive(index);
  routine.Receive(p);
  // An index out of bounds returns after the raise: nothing, not garbage.
  routine.Line(Clear, nilTacAddr, nilTacAddr, r);
  TacAddr* outOfBounds = NewLabel();
  AddressElement(routine, fieldDecl, ubound, stringBytes, p, index, outOfBounds);
  if (element.GetMainType() == kStringType) {
    PassTextElement(routine, p, index, stringBytes);
    routine.CallRuntime(kIntrinsicRuntimeGetStructureString, r);
  } else if (structure) {
    // After AddressElement the sum of p and index is the element's address, which is itself the
    // result; the Peek below reads the value at that address instead.
    routine.Line(Add, p, index, r);
  } else {
    routine.Line(Peek, p, index, r);
  }
  RaiseOutOfBounds(routine, outOfBounds);
  return routine.Finish(r);
}

SemRef MakeArrayFieldSetter(StructureFieldDeclaration* fieldDecl, const SemRef& ubound, int32_t stringBytes) {
  if (!IsArrayField(fieldDecl) || !IsConstantBound(ubound)) return SemRef();
  DataType element = ElementType(fieldDecl);
  CompilerMadeRoutine routine(ScopeName(fieldDecl, kSetName), LinkName(fieldDecl, kSetName));
  TacAddr* p = routine.Temp(DataType(kPtrType));
  TacAddr* index = routine.Temp(DataType(kSInt32Type));
  TacAddr* value = routine.Temp(element);
  // Receiving value, index and p in this order matches a call that passes the address, the index
  // and the value. ResolveArrayField writes its arguments in that order.
  routine.Receive(value);
  routine.Receive(index);
  routine.Receive(p);
  TacAddr* outOfBounds = NewLabel();
  AddressElement(routine, fieldDecl, ubound, stringBytes, p, index, outOfBounds);
  if (element.GetMainType() == kStringType) {
    PassTextElement(routine, p, index, stringBytes);
    routine.Pass({value});
    routine.CallRuntime(kIntrinsicRuntimeSetStructureString);
  } else {
    routine.Line(Poke, value, index, p);
  }
  RaiseOutOfBounds(routine, outOfBounds);
  return routine.Finish();
}

SemRef MakeArrayFieldEndianSwapper(StructureFieldDeclaration* fieldDecl, const SemRef& ubound) {
  if (!IsArrayField(fieldDecl) || !IsConstantBound(ubound)) return SemRef();
  DataType element = ElementType(fieldDecl);
  // This return must come before the routine object is constructed, because construction opens a
  // scope that Finish has to close.
  if (!ArrayElementsAreSwapped(element)) return SemRef();
  CompilerMadeRoutine routine(ScopeName(fieldDecl, kEndianSwapName), LinkName(fieldDecl, kEndianSwapName));
  TacAddr* p = routine.Temp(DataType(kPtrType));
  TacAddr* i = routine.Temp(DataType(kSInt32Type));
  // The byte offset has a temporary of its own, since i is still needed as the loop counter;
  // AddressElement can overwrite its index because it is used once.
  TacAddr* off = routine.Temp(DataType(kSInt32Type));
  TacAddr* elementTemp = routine.Temp(element.GetMainType() == kStructureType ? element.MakeReference() : element);
  routine.Receive(p);
  routine.Line(Clear, nilTacAddr, nilTacAddr, i);
  TacAddr* done = NewLabel();
  TacAddr* top = NewLabel();
  routine.Line(Label, top);
  // The test stands at the top of the loop and the bound is included: with a bound of 2 the body
  // runs for i = 0, 1 and 2, and i = 3 leaves because 2 is less than 3. A negative bound leaves at
  // once.
  routine.Line(IfLTI, BoundOperand(ubound), i, done);
  routine.Line(Mul, i, Int32Constant(element.StorageSize()), off);
  SwapElement(routine, element, p, off, elementTemp);
  routine.Line(Add, gIntOne, i, i);
  routine.Line(Jump, nilTacAddr, nilTacAddr, top);
  routine.Line(Label, done);
  return routine.Finish();
}
