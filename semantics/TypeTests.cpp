// Class records and type tests: Class name, Class Of, Is and IsA.
#include "codegen/Intrinsics.h"
#include "declarations/ClassDeclaration.h"
#include "declarations/InterfaceDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/CompilerServices.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

// An operand left empty by an earlier error: reported like a missing
// operand of an operator, with a value of the form's type.
bool IsMissing(const SemRef& operand) {
  if (operand) return false;
  ReportError(kErrorSyntax);
  return true;
}

}  // namespace

// The declaration behind the name's type picks the loader: a class gives its class record, an
// interface its interface record. A type with neither, such as a plain number, is reported at the
// name, and the caller still gets a non-empty value of kNoType.
SemRef ExprClassRecord(SemRef& name) {
  if (!ENGINE_ASSERT(gContext) || !ENGINE_ASSERT(name)) return NewSemCode(DataType(kNoType));
  Declaration* decl = name->GetType().Declaration();
  if (decl != nullptr && decl->IsA(Declaration::kClass)) return LoadClassRecord(static_cast<ClassDeclaration*>(decl));
  if (decl != nullptr && decl->IsA(Declaration::kInterface)) {
    return LoadInterfaceRecord(static_cast<InterfaceDeclaration*>(decl));
  }
  ReportErrorAt(kErrorUnknownType, name->mRange);
  return NewSemCode(DataType(kNoType));
}

SemRef ExprObjectClass(SemRef& object) {
  SemRef code = NewSemCode(DataType(kClassType));
  if (IsMissing(object)) return code;
  object = ConvertOperandToType(object, DataType(kObjectType), code);
  // The nil test has to stand before the Peek, which reads through the object reference and puts
  // what it finds at offset 4 into the result.
  EmitNilTest(code, object->GetAddr());
  code->AddLine(Peek, object->GetAddr(), Int32Constant(4), code->GetAddr());
  return code;
}

SemRef ExprIs(SemRef& left, SemRef& right) {
  static const DataType kObject(kObjectType);
  SemRef code = NewSemCode(DataType(kBooleanType));
  // The test stops at the first empty operand, so two missing operands give one error, not two.
  if (IsMissing(left) || IsMissing(right)) return code;
  // Both sides become plain Object first, so operands of two different classes can be compared as
  // references.
  left = ConvertOperandToType(left, kObject, code);
  right = ConvertOperandToType(right, kObject, code);
  if (!ENGINE_ASSERT(left) || !ENGINE_ASSERT(right)) return code;
  code->AddLine(CmpEQ, left->GetAddr(), right->GetAddr(), code->GetAddr());
  return code;
}

SemRef ExprIsA(SemRef& object, SemRef& classValue) {
  SemRef code = NewSemCode(DataType(kBooleanType));
  if (IsMissing(object)) return code;
  object = ConvertOperandToType(object, DataType(kObjectType), code);
  // Without a class value the test comes down to whether the object is not nil, and no run-time
  // call is made.
  if (!classValue) {
    code->AddLine(CmpNE, object->GetAddr(), gIntZero, code->GetAddr());
    return code;
  }
  SemRef classRec = ExprClassRecord(classValue);
  if (!ENGINE_ASSERT(classRec)) return code;
  // The record's code goes in ahead of the call sequence, because the second Argument line uses
  // the address it produces.
  code->Append(classRec);
  // The object is passed first and the class record second.
  code->AddLine(Argument, object->GetAddr(), nilTacAddr, nilTacAddr);
  code->AddLine(Argument, classRec->GetAddr(), nilTacAddr, nilTacAddr);
  code->AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicRuntimeObjectIsa), nilTacAddr, code->GetAddr());
  return code;
}
