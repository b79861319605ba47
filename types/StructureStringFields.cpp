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

TacAddr* OffsetOf(const StructureFieldDeclaration* fieldDecl) { return Int32Constant(fieldDecl->mOffset); }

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
  routine.Receive(p);
  routine.Pass({p, OffsetOf(fieldDecl), Int32Constant(size)});
  routine.CallRuntime(kIntrinsicRuntimeGetStructureString, r);
  return routine.Finish(r);
}

// The setter of String, CString and WString fields: the run-time entry
// copies the text into size bytes and zero-fills the rest.
SemRef MakeCopyingSetter(const StructureFieldDeclaration* fieldDecl, int32_t size, int32_t intrinsic) {
  FieldRoutine routine(fieldDecl, kSetName);
  TacAddr* p = routine.Temp(DataType(kPtrType));
  TacAddr* s = routine.Temp(DataType(kStringType));
  routine.Receive(s);
  routine.Receive(p);
  routine.Pass({p, OffsetOf(fieldDecl), Int32Constant(size), s});
  routine.CallRuntime(intrinsic);
  return routine.Finish();
}

// What every external-string getter starts with: p the structure, q the
// field's first byte, r the text it answers.
struct ExternalTextGetter : FieldRoutine {
  ExternalTextGetter(const StructureFieldDeclaration* fieldDecl, MainType kind)
      : FieldRoutine(fieldDecl, kGetName),
        p(Temp(DataType(kPtrType))),
        q(Temp(DataType(kind))),
        r(Temp(DataType(kStringType))) {
    Receive(p);
    Line(Add, p, OffsetOf(fieldDecl), q);
  }
  TacAddr* p;
  TacAddr* q;
  TacAddr* r;
};

// C and UTF-16 text up to its zero unit, when one lies in the field's size
// bytes. Without one, C text reads as the field's bytes and UTF-16 text as
// empty.
SemRef MakeTerminatedTextGetter(const StructureFieldDeclaration* fieldDecl, int32_t size, MainType kind) {
  bool wide = kind == kExternalWStringType;
  int32_t unitBytes = wide ? 2 : 1;
  ExternalTextGetter routine(fieldDecl, kind);
  TacAddr* at = routine.Temp(DataType(kSInt32Type));
  TacAddr* unit = routine.Temp(DataType(wide ? kUInt16Type : kUInt8Type));
  routine.Line(Clear, nilTacAddr, nilTacAddr, routine.r);
  routine.Line(Clear, nilTacAddr, nilTacAddr, at);
  TacAddr* top = NewLabel();
  TacAddr* unterminated = NewLabel();
  TacAddr* terminated = NewLabel();
  TacAddr* end = NewLabel();
  routine.Line(Label, top);
  // at > size - unitBytes: no whole unit is left in the field.
  routine.Line(IfLTI, Int32Constant(size - unitBytes), at, unterminated);
  routine.Line(Peek, routine.q, at, unit);
  routine.Line(IfEQI, unit, gIntZero, terminated);
  routine.Line(Add, Int32Constant(unitBytes), at, at);
  routine.Line(Jump, nilTacAddr, nilTacAddr, top);
  routine.Line(Label, unterminated);
  if (!wide) {
    routine.Pass({routine.q, Int32Constant(size)});
    routine.CallRuntime(kIntrinsicRuntimeGetStructureContents, routine.r);
  }
  routine.Line(Jump, nilTacAddr, nilTacAddr, end);
  routine.Line(Label, terminated);
  routine.Pass({routine.q});
  routine.CallRuntime(wide ? kIntrinsicStringFromWString : kIntrinsicStringFromCString, routine.r);
  routine.Line(Label, end);
  return routine.Finish(routine.r);
}

int32_t PStringTextRoom(int32_t size) { return (size < kLargestPStringField ? size : kLargestPStringField) - 1; }

// A length byte beyond the field's text room reads only that room.
SemRef MakePStringFieldGetter(const StructureFieldDeclaration* fieldDecl, int32_t size) {
  ExternalTextGetter routine(fieldDecl, kExternalPStringType);
  TacAddr* lengthByte = routine.Temp(DataType(kUInt8Type));
  TacAddr* length = routine.Temp(DataType(kSInt32Type));
  TacAddr* text = routine.Temp(DataType(kPtrType));
  TacAddr* room = Int32Constant(PStringTextRoom(size));
  TacAddr* clipped = NewLabel();
  TacAddr* end = NewLabel();
  routine.Line(Peek, routine.q, gIntZero, lengthByte);
  routine.Line(Convert, lengthByte, nilTacAddr, length);
  routine.Line(IfLTI, room, length, clipped);
  routine.Pass({routine.q});
  routine.CallRuntime(kIntrinsicStringFromPString, routine.r);
  routine.Line(Jump, nilTacAddr, nilTacAddr, end);
  routine.Line(Label, clipped);
  routine.Line(Add, routine.q, gIntOne, text);
  routine.Pass({text, room});
  routine.CallRuntime(kIntrinsicRuntimeGetStructureContents, routine.r);
  routine.Line(Label, end);
  return routine.Finish(routine.r);
}

// A length byte and at most room text bytes, the rest of the room zero;
// an empty text (the null handle) sets only the length byte, to 0.
SemRef MakePStringFieldSetter(const StructureFieldDeclaration* fieldDecl, int32_t size) {
  FieldRoutine routine(fieldDecl, kSetName);
  TacAddr* p = routine.Temp(DataType(kPtrType));
  TacAddr* s = routine.Temp(DataType(kStringType));
  TacAddr* n = routine.Temp(DataType(kSInt32Type));
  TacAddr* b = routine.Temp(DataType(kUInt8Type));
  TacAddr* room = Int32Constant(PStringTextRoom(size));
  TacAddr* stored = NewLabel();
  routine.Receive(s);
  routine.Receive(p);
  routine.Line(Clear, nilTacAddr, nilTacAddr, b);
  routine.Line(IfEQI, s, gIntZero, stored);
  routine.Pass({p, Int32Constant(fieldDecl->mOffset + 1), room, s});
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
  SemRef getter = MakeTerminatedTextGetter(fieldDecl, size, kExternalCStringType);
  return GetterAndSetter(getter, MakeCopyingSetter(fieldDecl, size - 1, kIntrinsicRuntimeSetStructureString));
}

SemRef MakeWStringFieldAccessors(StructureFieldDeclaration* fieldDecl, int32_t size) {
  if (!IsFieldOfKind(fieldDecl, kExternalWStringType)) return SemRef();
  SemRef getter = MakeTerminatedTextGetter(fieldDecl, size, kExternalWStringType);
  return GetterAndSetter(getter, MakeCopyingSetter(fieldDecl, size, kIntrinsicRuntimeSetStructureWString));
}
