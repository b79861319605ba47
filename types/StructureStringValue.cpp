// The StringValue.Get and StringValue.Set routines of a structure: its
// bytes as a String and back, in the byte order the caller's Boolean asks
// for (True little-endian), swapped through EndianSwap when that is not
// the target's order.
#include "codegen/Intrinsics.h"
#include "declarations/LabelUtilities.h"
#include "declarations/NameMangler.h"
#include "declarations/StructureDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"
#include "types/StructureCompiler.h"

namespace {

// The Boolean that means "the target's own order".
TacAddr* TargetOrder() { return gContext->mTargetBigEndian ? gFalse : gTrue; }

QUORstring StringValueName(const char* suffix) {
  return JoinQualifiedName(QUORstring(kStringValueName), QUORstring(suffix));
}

QUORstring SwapperOf(const StructureDeclaration* decl) {
  return JoinQualifiedName(decl->mQualifiedName, QUORstring(kEndianSwapName));
}

TacAddr* SizeOf(const StructureDeclaration* decl) { return Int32Constant(decl->GetSize()); }

}  // namespace

SemRef MakeStringValueGetter(StructureDeclaration* decl) {
  if (!ENGINE_ASSERT(decl)) return NewSemCode(DataType(kNoType));
  CompilerMadeRoutine routine(StringValueName(kGetName), JoinQualifiedName(decl->mQualifiedName, StringValueName(kGetName)));
  TacAddr* ref = routine.Temp(decl->GetDataType().MakeReference());
  TacAddr* flag = routine.Temp(DataType(kBooleanType));
  TacAddr* text = routine.Temp(DataType(kStringType));
  TacAddr* copy = routine.Temp(decl->GetDataType());
  routine.Receive(flag);
  routine.Receive(ref);
  TacAddr* target = TargetOrder();
  TacAddr* inTargetOrder = NewLabel();
  // The caller's structure stays as it is: a copy is swapped.
  routine.Line(IfEQI, flag, target, inTargetOrder);
  routine.Line(Peek, ref, gIntZero, copy);
  routine.Line(AddressOf, copy, nilTacAddr, ref);
  routine.Pass({ref});
  routine.Call(SwapperOf(decl));
  routine.Line(Label, inTargetOrder);
  routine.Pass({ref, SizeOf(decl)});
  routine.CallRuntime(kIntrinsicRuntimeGetStructureContents, text);
  return routine.Finish(text);
}

SemRef MakeStringValueSetter(StructureDeclaration* decl) {
  if (!ENGINE_ASSERT(decl)) return NewSemCode(DataType(kNoType));
  CompilerMadeRoutine routine(StringValueName(kSetName), JoinQualifiedName(decl->mQualifiedName, StringValueName(kSetName)));
  TacAddr* p = routine.Temp(DataType(kPtrType));
  TacAddr* flag = routine.Temp(DataType(kBooleanType));
  TacAddr* text = routine.Temp(DataType(kStringType));
  routine.Receive(text);
  routine.Receive(flag);
  routine.Receive(p);
  routine.Pass({p, gIntZero, SizeOf(decl), text});
  routine.CallRuntime(kIntrinsicRuntimeSetStructureString);
  TacAddr* target = TargetOrder();
  TacAddr* inTargetOrder = NewLabel();
  routine.Line(IfEQI, flag, target, inTargetOrder);
  routine.Pass({p});
  routine.Call(SwapperOf(decl));
  routine.Line(Label, inTargetOrder);
  return routine.Finish();
}
