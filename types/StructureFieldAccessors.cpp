// Member code for the fields that only their routines read and write:
// sized-string fields and array fields, called by link name with the
// structure's address (each routine adds its field's offset itself).
#include "declarations/NameMangler.h"
#include "declarations/StructureDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrors.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"
#include "types/StructureCompiler.h"

namespace {

// The accessor routines take the structure's address, so an expression that holds anything but a
// reference to a structure is refused.
bool IsStructureReference(const SemRef& expr) {
  DataType type = expr->GetType();
  return ENGINE_ASSERT(kReferenceType == type.GetMainType()) && ENGINE_ASSERT(kStructureType == type.GetElementType());
}

// The code value with the structure's code in it; its address in *base.
SemRef StartMemberCode(const DataType& type, const SemRef& expr, TacAddr** base) {
  // Sets the order of the member code: the old result is released, then the structure expression
  // is evaluated, and the caller adds its arguments and the call after that. kNoType marks an
  // assignment, which has no result to release.
  SemRef code = NewSemCode(type);
  // The result's old counted value is let go before the call refills it.
  if (type.GetMainType() != kNoType) EmitUnlockIfRefCounted(code->GetAddr(), code);
  *base = expr->GetAddr();
  // An expression without code of its own already has a usable address, so there is nothing to
  // append.
  if (expr->Code() != nullptr) code->Append(expr);
  return code;
}

void CallAccessor(const SemRef& code, const StructureFieldDeclaration* fieldDecl, const char* suffix,
                  TacAddr* result) {
  // The name must equal the link name under which the field's routine was made.
  QUORstring linkName = JoinQualifiedName(fieldDecl->mQualifiedName, QUORstring(suffix));
  code->AddLine(CallByName, gContext->StringConstant(linkName), nilTacAddr, result);
}

void AddArgument(const SemRef& code, TacAddr* operand) { code->AddLine(Argument, operand, nilTacAddr, nilTacAddr); }

}  // namespace

SemRef ResolveSizedStringField(SemRef expr, StructureFieldDeclaration* fieldDecl, SemRef args, SemRef value,
                               uint8_t* errorCode) {
  // A failed assert returns null and leaves *errorCode untouched; a misuse in the source returns
  // null with *errorCode set.
  if (!ENGINE_ASSERT(expr) || !ENGINE_ASSERT(fieldDecl) || !ENGINE_ASSERT(errorCode)) return SemRef();
  DataType fieldType = fieldDecl->mType;
  if (!ENGINE_ASSERT(kStringType == fieldType.GetMainType() or fieldType.IsExternalString())) return SemRef();
  if (!IsStructureReference(expr)) return SemRef();
  TacAddr* base = nilTacAddr;
  // Reading yields a String whichever string kind the field has, and the presence of value alone
  // decides between Set and Get.
  SemRef code = StartMemberCode(DataType(value ? kNoType : kStringType), expr, &base);
  if (args) {
    *errorCode = kErrorTooManyArguments;
    return SemRef();
  }
  if (value) {
    // The conversion may add code of its own, so it is finished before the first Argument line;
    // those lines belong to the next call.
    SemRef text = ConvertOperandToType(value, DataType(kStringType), code);
    AddArgument(code, base);
    AddArgument(code, text->GetAddr());
    CallAccessor(code, fieldDecl, kSetName, nilTacAddr);
  } else {
    AddArgument(code, base);
    CallAccessor(code, fieldDecl, kGetName, code->GetAddr());
  }
  return code;
}

SemRef ResolveArrayField(SemRef expr, StructureFieldDeclaration* fieldDecl, SemRef args, SemRef value,
                         uint8_t* errorCode) {
  if (!ENGINE_ASSERT(expr) || !ENGINE_ASSERT(fieldDecl) || !ENGINE_ASSERT(errorCode)) return SemRef();
  if (!ENGINE_ASSERT(kArrayType == fieldDecl->mType.GetMainType())) return SemRef();
  DataType element = fieldDecl->mType.GetElementDataType();
  // This has to agree with the result type that MakeArrayFieldGetter gives its routine, a
  // reference for structure elements.
  DataType resultType = element.GetMainType() == kStructureType ? element.MakeReference() : element;
  if (!IsStructureReference(expr)) return SemRef();
  TacAddr* base = nilTacAddr;
  SemRef code = StartMemberCode(value ? DataType(kNoType) : resultType, expr, &base);
  // The error is held back until the index has been converted, and *errorCode is written only when
  // there is one.
  uint8_t error = 0;
  uint32_t count = CountElements(args);
  SemRef index = FirstElement(args);
  if (count == 0) {
    error = kErrorTooFewArguments;
    // Without an argument there is no index to convert, so a temporary stands in for it. The code
    // is dropped below together with the error.
    index = code->NewTemp(DataType(kSInt32Type), nullptr);
  } else if (count > 1) {
    error = kErrorTooManyArguments;
  }
  // The routines receive the index as a signed 32-bit integer. For (a, b) the first element is
  // still converted, and then the count of 2 makes the result null.
  index = ConvertOperandToType(index, DataType(kSInt32Type), code);
  if (error != 0) {
    *errorCode = error;
    return SemRef();
  }
  if (value) {
    SemRef converted = ConvertOperandToType(value, element, code);
    // Address, index, value: the setter receives its parameters in the reverse of this order, so a
    // change here needs the same change there.
    AddArgument(code, base);
    AddArgument(code, index->GetAddr());
    AddArgument(code, converted->GetAddr());
    CallAccessor(code, fieldDecl, kSetName, nilTacAddr);
  } else {
    AddArgument(code, base);
    AddArgument(code, index->GetAddr());
    CallAccessor(code, fieldDecl, kGetName, code->GetAddr());
  }
  return code;
}
