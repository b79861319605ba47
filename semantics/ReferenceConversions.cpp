// Conversions of the reference-like types: Nil takes the type it goes to,
// an array of objects is wrapped to stand for an array of a more general
// element type, and String converts to and from the external string kinds.
#include "codegen/Intrinsics.h"
#include "declarations/ClassDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

struct StringKindEntry {
  MainType from;
  MainType to;
  int32_t intrinsic;
};

const StringKindEntry kStringKindConversions[] = {
    {kStringType, kExternalPStringType, kIntrinsicStringToPString},
    {kStringType, kExternalCStringType, kIntrinsicStringToCString},
    {kStringType, kExternalWStringType, kIntrinsicStringToWString},
    {kStringType, kCFStringRefType, kIntrinsicStringToCFString},
    {kStringType, kOSTypeType, kIntrinsicStringToOSType},
    {kExternalPStringType, kStringType, kIntrinsicStringFromPString},
    {kExternalCStringType, kStringType, kIntrinsicStringFromCString},
    {kExternalWStringType, kStringType, kIntrinsicStringFromWString},
    {kCFStringRefType, kStringType, kIntrinsicStringFromCFString},
    {kOSTypeType, kStringType, kIntrinsicStringFromOSType},
};

// The class record that guards stores into the wrapper: that of the source
// elements' class. Elements without a class (interfaces, plain Object)
// need no guard, and a nil record makes the run time hand the array back.
SemRef ElementClassRecord(const DataType& source) {
  Declaration* element = source.Declaration();
  if (element != nullptr && element->IsA(Declaration::kClass)) {
    return LoadClassRecord(static_cast<ClassDeclaration*>(element));
  }
  return NewSemValue(gContext->Constant(kEmptyConstantValue, DataType(kNilType)));
}

}  // namespace

SemRef ConvertNil(SemRef op, const DataType& newtype, const SemRef&) {
  if (!ENGINE_ASSERT(op) || !ENGINE_ASSERT(kNilType == op->GetType().GetMainType()) ||
      !ENGINE_ASSERT(op->IsConstant()) || !ENGINE_ASSERT(0 == op->GetValue().uSInt32) || !ENGINE_ASSERT(gContext)) {
    return op;
  }
  return NewSemValue(gContext->Constant(op->GetValue(), newtype));
}

SemRef ConvertArray(SemRef op, const DataType& newtype, const SemRef& code) {
  if (!ENGINE_ASSERT(kArrayType == newtype.GetMainType()) || !ENGINE_ASSERT(op) ||
      !ENGINE_ASSERT(kArrayType == op->GetType().GetMainType())) {
    return op;
  }
  if (op->GetType().GetDimensions() > 1) ReportErrorAt(kErrorMultiDimensionalConversion, op->mRange);
  SemRef record = ElementClassRecord(op->GetType());
  if (!record) return op;
  SemRef out = code->NewTemp(newtype, nullptr);
  EmitUnlockIfRefCounted(out->GetAddr(), code);
  if (record->Code() != nullptr) code->Append(record);
  code->AddLine(Argument, op->GetAddr(), nilTacAddr, nilTacAddr);
  code->AddLine(Argument, record->GetAddr(), nilTacAddr, nilTacAddr);
  code->AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicRuntimeCreateArrayCastWrapper), nilTacAddr, out->GetAddr());
  return out;
}

SemRef ConvertStringKind(SemRef op, const DataType& newtype, const SemRef& code) {
  if (!ENGINE_ASSERT(op) || !ENGINE_ASSERT(code)) return op;
  MainType from = op->GetType().GetMainType();
  MainType to = newtype.GetMainType();
  for (const StringKindEntry& entry : kStringKindConversions) {
    if (entry.from != from || entry.to != to) continue;
    SemRef out = code->NewTemp(newtype, nullptr);
    EmitUnlockIfRefCounted(out->GetAddr(), code);
    code->AddLine(Argument, op->GetAddr(), nilTacAddr, nilTacAddr);
    code->AddLine(CallIntrinsic, GetIntrinsic(entry.intrinsic), nilTacAddr, out->GetAddr());
    return out;
  }
  ENGINE_ASSERT(0);
  return op;
}
