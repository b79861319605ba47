// Explicit conversions written as a type name applied to one value: the
// object cast checked at run time, and the reinterpreting cast between
// integers, enums and Ptr of one size. Every other pair is refused.
#include "codegen/Intrinsics.h"
#include "declarations/ClassDeclaration.h"
#include "declarations/InterfaceDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

bool IsIntegerOrPtr(const DataType& type) { return type.IsInteger() || type.GetMainType() == kPtrType; }

bool IsObjectSource(const DataType& type) {
  MainType main = type.GetMainType();
  return main == kObjectType || main == kVariantType || main == kNilType;
}

// The target type goes first and the source second, in the order the message takes them; both
// callers keep to it.
void ReportRefused(uint8_t number, const SourceRange& range, const DataType& first, const DataType& second) {
  SimpleVector<QUORstring> args;
  args.Append(TypeToName(first));
  args.Append(TypeToName(second));
  ReportErrorWithArgs(number, range, args);
}

// Plain Object has no record to check against: the value is taken over
// as it stands, with a reference of the cast's own.
void EmitObjectCast(const SemRef& code, const SemRef& argument, const DataType& target) {
  TacAddr* result = code->GetAddr();
  Declaration* typeDecl = target.Declaration();
  if (typeDecl == nullptr) {
    SemRef object = ConvertOperandToType(argument, DataType(kObjectType), code);
    code->AddLine(Move, object->GetAddr(), nilTacAddr, result);
    code->AddLine(Lock, result, nilTacAddr, nilTacAddr);
    return;
  }
  SemRef classExp;
  if (typeDecl->IsA(Declaration::kClass)) {
    classExp = LoadClassRecord(static_cast<ClassDeclaration*>(typeDecl));
  } else if (typeDecl->IsA(Declaration::kInterface)) {
    classExp = LoadInterfaceRecord(static_cast<InterfaceDeclaration*>(typeDecl));
  } else {
    QUORstring message("failed assertion: \runknown object type decl ");
    message += typeDecl->GetName();
    ReportAssertion(message.CString(), __FILE__, __LINE__);
  }
  // A declaration that is neither class nor interface leaves classExp empty, and no check is
  // emitted.
  if (!ENGINE_ASSERT(classExp)) return;
  // Loading the record may need code of its own, which has to run before its address is passed
  // below.
  if (classExp->Code() != nullptr) code->Append(classExp);
  code->AddLine(Argument, argument->GetAddr(), nilTacAddr, nilTacAddr);
  code->AddLine(Argument, classExp->GetAddr(), nilTacAddr, nilTacAddr);
  code->AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicRuntimeCheckCast), nilTacAddr, result);
}

void EmitReinterpretingCast(const SemRef& code, const SemRef& argument, const DataType& target) {
  DataType source = argument->GetType();
  // The bits are moved unchanged, so both sides must have one size: 4 bytes into 8 is refused. Two
  // types that each have a declaration are refused even at equal size; one declared type against a
  // plain integer of its size passes.
  if (target.StorageSize() != source.StorageSize() || (target.Declaration() != nullptr && source.Declaration() != nullptr)) {
    ReportRefused(kErrorTypeMismatch, argument->mRange, target, source);
  }
  code->AddLine(Move, argument->GetAddr(), nilTacAddr, code->GetAddr());
}

}  // namespace

// Makes one code node of the target type, brings the argument to a plain value and picks the cast
// by the two main types. The node is put into result before anything can fail, so each later
// return hands back a node of the target type. Lines added through code afterwards reach result as
// well, since both refer to the same node.
SemRef& ExprCast(SemRef& result, SemRef ident, const DataType& targetType, SemRef& argument) {
  if (!ENGINE_ASSERT(ident)) return result = NewSemCode(DataType(kNoType));
  SemRef code = NewSemCode(targetType);
  result = code;
  if (!argument) {
    ReportError(kErrorTooFewArguments);
    return result;
  }
  if (argument->IsList()) ReportErrorAt(kErrorTooManyArguments, argument->mRange);
  // Has to come before the cast writes its result: emitted later, it would release the new value
  // instead of the old one.
  EmitUnlockIfRefCounted(code->GetAddr(), code);
  DataType argumentType = argument->GetType();
  // An argument that is a reference is read through to its element, so the pair is judged by the
  // type of the value, not of the reference.
  if (argumentType.GetMainType() == kReferenceType) argumentType = argumentType.GetElementDataType();
  // Replaces the caller's argument too, as it is passed by reference.
  argument = ConvertOperandToType(argument, argumentType, code);
  DataType source = argument->GetType();
  if (targetType.GetMainType() == kObjectType && IsObjectSource(source)) {
    EmitObjectCast(code, argument, targetType);
  } else if (IsIntegerOrPtr(targetType) && IsIntegerOrPtr(source)) {
    EmitReinterpretingCast(code, argument, targetType);
  } else {
    // Marks the type name, while a refusal inside the reinterpreting cast marks the argument.
    ReportRefused(kErrorTypeMismatch, ident->mRange, targetType, source);
  }
  return result;
}
