// Nil tests of objects before they are used: a nil object calls the
// run time's nil-object entry, which raises instead of returning.
#include "codegen/Intrinsics.h"
#include "declarations/LabelUtilities.h"
#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/CompilerServices.h"
#include "semantics/SemanticsEntryPoints.h"

void EmitNilTest(const SemRef& code, TacAddr* object) {
  TacAddr* notNil = NewLabel();
  code->AddLine(IfNEI, object, gIntZero, notNil);
  code->AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicRuntimeNilObject), nilTacAddr, nilTacAddr);
  code->AddLine(Label, notNil, nilTacAddr, nilTacAddr);
}

SemRef EmitNilObjectCheck(SemRef object) {
  if (!ENGINE_ASSERT(object) || !gContext->mOptions.mNilObjectChecking) return object;
  DataType type = object->GetType();
  if (type.GetMainType() == kReferenceType) type = type.GetElementDataType();
  if (type.GetMainType() != kObjectType) return object;
  // The caller goes on with the value it passed (a reference stays one);
  // only the test reads the object.
  SemRef code = NewSemCodeWithResult(object, &object->mRange);
  SemRef converted = ConvertOperandToType(object, type, code);
  if (ENGINE_ASSERT(converted)) EmitNilTest(code, converted->GetAddr());
  return code;
}
