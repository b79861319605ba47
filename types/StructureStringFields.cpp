// The getter and setter routines of the sized-string fields of a
// structure (String, PString, CString and WString * N): the text kept in
// the field's own N bytes. Getters never read past the field, whatever
// its bytes hold.
#include "codegen/Intrinsics.h"
#include "declarations/LabelUtilities.h"
#include "declarations/NameMangler.h"
#include "declarations/StructureDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"
#include "runtime/RuntimeStrings.h"
#include "semantics/SemanticsEntryPoints.h"
#include "types/StructureCompiler.h"

namespace {

// Bytes of a PString field beyond its length byte and 255 text bytes are
// never used.
constexpr int32_t kLargestPStringField = 256;
constexpr uint32_t kStringRecordLength = offsetof(QUORstringRecord, length);

bool IsFieldOfKind(const StructureFieldDeclaration* fieldDecl, MainType kind) {
  return ENGINE_ASSERT(fieldDecl) && ENGINE_ASSERT(kind == fieldDecl->mType.GetMainType());
}

TacAddr* Int32(int32_t value) { return Int32Constant(static_cast<uint32_t>(value)); }

TacAddr* OffsetOf(const StructureFieldDeclaration* fieldDecl) { return Int32(fieldDecl->mOffset); }

// The routine named after the field, with its scope.
struct FieldRoutine : CompilerMadeRoutine {
  FieldRoutine(const StructureFieldDeclaration* fieldDecl, const char* suffix)
      : CompilerMadeRoutine(JoinQualifiedName(fieldDecl->GetName(), QUORstring(suffix)),
                            JoinQualifiedName(fieldDecl->mQualifiedName, QUORstring(suffix))) {}
};

SemRef MakeStringFieldGetter(const StructureFieldDeclaration* fieldDecl, int32_t size) {
  FieldRoutine routine(fieldDecl, kGetName);
  TacAddr* p = routine.Temp(DataType(kPtrType));
  TacAddr* r = routine.Temp(DataType(kStringType));
  routine.Line(Parameter, nilTacAddr, nilTacAddr, p);
  routine.Line(Argument, p);
  routine.Line(Argument, OffsetOf(fieldDecl));
  routine.Line(Argument, Int32(size));
  routine.CallRuntime(kIntrinsicRuntimeGetStructureString, r);
  return routine.Finish(r);
}

// The setter of String, CString and WString fields: the run-time entry
// copies the text into size bytes and zero-fills the rest.
SemRef MakeCopyingSetter(const StructureFieldDeclaration* fieldDecl, int32_t size, int32_t intrinsic) {
  FieldRoutine routine(fieldDecl, kSetName);
  TacAddr* p = routine.Temp(DataType(kPtrType));
  TacAddr* s = routine.Temp(DataType(kStringType));
  routine.Line(Parameter, nilTacAddr, nilTacAddr, s);
  routine.Line(Parameter, nilTacAddr, nilTacAddr, p);
  routine.Line(Argument, p);
  routine.Line(Argument, OffsetOf(fieldDecl));
  routine.Line(Argument, Int32(size));
  routine.Line(Argument, s);
  routine.CallRuntime(intrinsic);
  return routine.Finish();
}

// Reads the text up to its terminator of unitBytes zero bytes, when one
// lies in the field's size bytes; otherwise r holds what fallback reads,
// or stays empty without one.
void ReadTerminatedText(FieldRoutine& routine, TacAddr* q, TacAddr* r, int32_t size, MainType unit,
                        int32_t intrinsic, bool fallback) {
  int32_t unitBytes = unit == kUInt16Type ? 2 : 1;
  TacAddr* at = routine.Temp(DataType(kSInt32Type));
  TacAddr* value = routine.Temp(DataType(unit));
  routine.Line(Clear, nilTacAddr, nilTacAddr, r);
  routine.Line(Clear, nilTacAddr, nilTacAddr, at);
  TacAddr* top = NewLabel();
  TacAddr* unterminated = NewLabel();
  TacAddr* terminated = NewLabel();
  TacAddr* end = NewLabel();
  routine.Line(Label, top);
  // at > size - unitBytes: no whole unit is left in the field.
  routine.Line(IfLTI, Int32(size - unitBytes), at, unterminated);
  routine.Line(Peek, q, at, value);
  routine.Line(IfEQI, value, gIntZero, terminated);
  routine.Line(Add, Int32(unitBytes), at, at);
  routine.Line(Jump, nilTacAddr, nilTacAddr, top);
  routine.Line(Label, unterminated);
  if (fallback) {
    routine.Line(Argument, q);
    routine.Line(Argument, Int32(size));
    routine.CallRuntime(kIntrinsicRuntimeGetStructureContents, r);
  }
  routine.Line(Jump, nilTacAddr, nilTacAddr, end);
  routine.Line(Label, terminated);
  routine.Line(Argument, q);
  routine.CallRuntime(intrinsic, r);
  routine.Line(Label, end);
}

// A C text without its zero byte in the field reads as the field's bytes.
SemRef MakeCStringFieldGetter(const StructureFieldDeclaration* fieldDecl, int32_t size) {
  FieldRoutine routine(fieldDecl, kGetName);
  TacAddr* p = routine.Temp(DataType(kPtrType));
  TacAddr* q = routine.Temp(DataType(kExternalCStringType));
  TacAddr* r = routine.Temp(DataType(kStringType));
  routine.Line(Parameter, nilTacAddr, nilTacAddr, p);
  routine.Line(Add, p, OffsetOf(fieldDecl), q);
  ReadTerminatedText(routine, q, r, size, kUInt8Type, kIntrinsicStringFromCString, true);
  return routine.Finish(r);
}

// UTF-16 text without its zero unit in the field reads as empty.
SemRef MakeWStringFieldGetter(const StructureFieldDeclaration* fieldDecl, int32_t size) {
  FieldRoutine routine(fieldDecl, kGetName);
  TacAddr* p = routine.Temp(DataType(kPtrType));
  TacAddr* q = routine.Temp(DataType(kExternalWStringType));
  TacAddr* r = routine.Temp(DataType(kStringType));
  routine.Line(Parameter, nilTacAddr, nilTacAddr, p);
  routine.Line(Add, p, OffsetOf(fieldDecl), q);
  ReadTerminatedText(routine, q, r, size, kUInt16Type, kIntrinsicStringFromWString, false);
  return routine.Finish(r);
}

int32_t PStringTextRoom(int32_t size) { return (size < kLargestPStringField ? size : kLargestPStringField) - 1; }

// A length byte beyond the field's text room reads only that room.
SemRef MakePStringFieldGetter(const StructureFieldDeclaration* fieldDecl, int32_t size) {
  FieldRoutine routine(fieldDecl, kGetName);
  TacAddr* p = routine.Temp(DataType(kPtrType));
  TacAddr* q = routine.Temp(DataType(kExternalPStringType));
  TacAddr* r = routine.Temp(DataType(kStringType));
  TacAddr* lengthByte = routine.Temp(DataType(kUInt8Type));
  TacAddr* length = routine.Temp(DataType(kSInt32Type));
  TacAddr* text = routine.Temp(DataType(kPtrType));
  routine.Line(Parameter, nilTacAddr, nilTacAddr, p);
  routine.Line(Add, p, OffsetOf(fieldDecl), q);
  TacAddr* room = Int32(PStringTextRoom(size));
  TacAddr* clipped = NewLabel();
  TacAddr* end = NewLabel();
  routine.Line(Peek, q, gIntZero, lengthByte);
  routine.Line(Convert, lengthByte, nilTacAddr, length);
  routine.Line(IfLTI, room, length, clipped);
  routine.Line(Argument, q);
  routine.CallRuntime(kIntrinsicStringFromPString, r);
  routine.Line(Jump, nilTacAddr, nilTacAddr, end);
  routine.Line(Label, clipped);
  routine.Line(Add, q, gIntOne, text);
  routine.Line(Argument, text);
  routine.Line(Argument, room);
  routine.CallRuntime(kIntrinsicRuntimeGetStructureContents, r);
  routine.Line(Label, end);
  return routine.Finish(r);
}

// A length byte and at most room text bytes, the rest of the room zero;
// an empty text (the null handle) sets only the length byte, to 0.
SemRef MakePStringFieldSetter(const StructureFieldDeclaration* fieldDecl, int32_t size) {
  FieldRoutine routine(fieldDecl, kSetName);
  TacAddr* p = routine.Temp(DataType(kPtrType));
  TacAddr* s = routine.Temp(DataType(kStringType));
  TacAddr* n = routine.Temp(DataType(kSInt32Type));
  TacAddr* b = routine.Temp(DataType(kUInt8Type));
  TacAddr* room = Int32(PStringTextRoom(size));
  TacAddr* stored = NewLabel();
  routine.Line(Parameter, nilTacAddr, nilTacAddr, s);
  routine.Line(Parameter, nilTacAddr, nilTacAddr, p);
  routine.Line(Clear, nilTacAddr, nilTacAddr, b);
  routine.Line(IfEQI, s, gIntZero, stored);
  routine.Line(Argument, p);
  routine.Line(Argument, Int32(fieldDecl->mOffset + 1));
  routine.Line(Argument, room);
  routine.Line(Argument, s);
  routine.CallRuntime(kIntrinsicRuntimeSetStructureString);
  routine.Line(Peek, s, Int32Constant(kStringRecordLength), n);
  routine.Line(Convert, n, nilTacAddr, b);
  routine.Line(IfLTI, n, room, stored);
  routine.Line(Move, room, nilTacAddr, b);
  routine.Line(Label, stored);
  routine.Line(Poke, b, OffsetOf(fieldDecl), p);
  return routine.Finish();
}

SemRef GetterAndSetter(SemRef getter, SemRef setter) { return AppendToList(getter, setter); }

}  // namespace

SemRef MakeStringFieldAccessors(StructureFieldDeclaration* fieldDecl, int32_t size) {
  if (!IsFieldOfKind(fieldDecl, kStringType)) return SemRef();
  SemRef getter = MakeStringFieldGetter(fieldDecl, size);
  return GetterAndSetter(getter, MakeCopyingSetter(fieldDecl, size, kIntrinsicRuntimeSetStructureString));
}

SemRef MakePStringFieldAccessors(StructureFieldDeclaration* fieldDecl, int32_t size) {
  if (!IsFieldOfKind(fieldDecl, kExternalPStringType)) return SemRef();
  SemRef getter = MakePStringFieldGetter(fieldDecl, size);
  return GetterAndSetter(getter, MakePStringFieldSetter(fieldDecl, size));
}

// The setter leaves the field's last byte alone: it keeps the terminator.
SemRef MakeCStringFieldAccessors(StructureFieldDeclaration* fieldDecl, int32_t size) {
  if (!IsFieldOfKind(fieldDecl, kExternalCStringType)) return SemRef();
  SemRef getter = MakeCStringFieldGetter(fieldDecl, size);
  return GetterAndSetter(getter, MakeCopyingSetter(fieldDecl, size - 1, kIntrinsicRuntimeSetStructureString));
}

SemRef MakeWStringFieldAccessors(StructureFieldDeclaration* fieldDecl, int32_t size) {
  if (!IsFieldOfKind(fieldDecl, kExternalWStringType)) return SemRef();
  SemRef getter = MakeWStringFieldGetter(fieldDecl, size);
  return GetterAndSetter(getter, MakeCopyingSetter(fieldDecl, size, kIntrinsicRuntimeSetStructureWString));
}
