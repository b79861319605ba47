// The EndianSwap routine of a structure: reverses in place the bytes of
// every multi-byte value of one instance, nested structures and array
// fields through their own routines.
#include "declarations/NameMangler.h"
#include "declarations/StructureDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"
#include "semantics/SemanticsEntryPoints.h"
#include "types/StructureCompiler.h"

namespace {

// One set of temporaries serves all the fields of a routine. Reuse works because each value is
// written back before the next is loaded, and addr is computed anew for each nested call. self
// holds the instance's address and must stay unchanged, since every offset is added to it.
struct SwapTemporaries {
  TacAddr* self;
  TacAddr* w2;
  TacAddr* w4;
  TacAddr* w8;
  TacAddr* addr;
};

// Calls the EndianSwap routine that belongs to owner, passing the address of the nested data. For
// a field at offset 12 the callee receives self + 12 and counts its own offsets from there.
void CallFieldSwapper(CompilerMadeRoutine& routine, const SwapTemporaries& t, TacAddr* offset,
                      const QUORstring& owner) {
  routine.Line(Add, t.self, offset, t.addr);
  routine.Pass({t.addr});
  routine.Call(JoinQualifiedName(owner, QUORstring(kEndianSwapName)));
}

// Loads, reverses and stores back at the same place: with a 4-byte w, bytes 01 02 03 04 become 04
// 03 02 01. The type of w decides how many bytes move, so it must match the field's storage size.
void SwapValue(CompilerMadeRoutine& routine, TacAddr* self, TacAddr* offset, TacAddr* w) {
  routine.Line(Peek, self, offset, w);
  routine.Line(SwapBytes, w, nilTacAddr, w);
  routine.Line(Poke, w, offset, self);
}

// A sized external-string field holds text, like String * N; only the
// 4-byte pointer forms are values.
void SwapPlainField(CompilerMadeRoutine& routine, const SwapTemporaries& t, TacAddr* offset,
                    const StructureFieldDeclaration* item) {
  if (item->mType.IsExternalString() && item->mStringSize != 0) return;
  // Storage size alone chooses the temporary, whatever the field's type. A single byte has no
  // order to reverse.
  switch (item->mType.StorageSize()) {
    case 1:
      return;
    case 2:
      return SwapValue(routine, t.self, offset, t.w2);
    case 4:
      return SwapValue(routine, t.self, offset, t.w4);
    case 8:
      return SwapValue(routine, t.self, offset, t.w8);
    // Reported while the routine is being built; no code is emitted for this field and the
    // remaining fields are still handled.
    default:
      ReportAssertion("failed assertion: \runknown storage size in MakeEndianSwapper", __FILE__, __LINE__);
      return;
  }
}

void SwapField(CompilerMadeRoutine& routine, const SwapTemporaries& t, const StructureFieldDeclaration* item) {
  const DataType& type = item->mType;
  MainType main = type.GetMainType();
  // Fields of these two kinds get no swap code.
  if (main == kNoType || main == kNamedType) return;
  TacAddr* offset = Int32Constant(static_cast<uint32_t>(item->mOffset));
  if (main == kStructureType) {
    StructureDeclaration* inner = StructureOfType(type);
    if (!ENGINE_ASSERT(inner)) return;
    CallFieldSwapper(routine, t, offset, inner->mQualifiedName);
  } else if (main == kArrayType) {
    // A nested structure uses the routine of its type, but an array uses one named after the field
    // itself, and only when its elements need swapping. String fields match no branch, so their
    // text keeps its byte order.
    if (ArrayElementsAreSwapped(type.GetElementDataType())) CallFieldSwapper(routine, t, offset, item->mQualifiedName);
  } else if (main != kStringType) {
    SwapPlainField(routine, t, offset, item);
  }
}

}  // namespace

// The loop over the fields runs at compile time and leaves straight-line code, one step after
// another in field order. Running the routine twice on an instance restores its bytes. The
// StringValue routines call it by the name joined here, with the instance's address as the single
// argument.
SemRef MakeEndianSwapper(StructureDeclaration* decl) {
  if (!ENGINE_ASSERT(decl)) return NewSemCode(DataType(kNoType));
  CompilerMadeRoutine routine(QUORstring(kEndianSwapName), JoinQualifiedName(decl->mQualifiedName, QUORstring(kEndianSwapName)));
  SwapTemporaries t;
  t.self = routine.Temp(DataType(kPtrType));
  t.w2 = routine.Temp(DataType(kSInt16Type));
  t.w4 = routine.Temp(DataType(kSInt32Type));
  t.w8 = routine.Temp(DataType(kSInt64Type));
  t.addr = routine.Temp(DataType(kPtrType));
  routine.Line(Parameter, nilTacAddr, nilTacAddr, t.self);
  const LockedList<StructureFieldDeclaration>& fields = decl->Fields();
  for (uint32_t i = 0; i < fields.size(); ++i) SwapField(routine, t, fields[i]);
  return routine.Finish();
}
