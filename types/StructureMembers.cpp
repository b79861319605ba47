// Members of structure values and structure types: fields (reached at the
// structure's address plus their offset), Size, and StringValue through
// the structure's own routines. Member code works on the structure's
// address, so a field read yields a reference to the field.
#include "declarations/NameMangler.h"
#include "declarations/StructureDeclaration.h"
#include "declarations/SymbolUtilities.h"
#include "engine/EngineAssert.h"
#include "engine/utility.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/CompilerServices.h"
#include "semantics/SemanticsEntryPoints.h"
#include "types/StructureCompiler.h"

namespace {

// Ignores case, so Size, size and SIZE all name the same member.
bool IsNamed(const QUORstring& name, const char* member) { return CStringCompareNoCase(name.CString(), member) == 0; }

// The error of Size, or 0 when its value is wanted.
uint8_t SizeError(const SemRef& args, const SemRef& value, uint8_t shouldHaveResult) {
  // The first failing check decides the error: a Size with arguments that is also assigned to
  // reports too many arguments, not the assignment.
  if (args) return kErrorTooManyArguments;
  if (value) return kErrorNotAssignable;
  if (shouldHaveResult == kProhibitFunctionResult) return kErrorValueAsStatement;
  return 0;
}

// The value is a constant built at compile time from the declaration's size. No code of the
// expression before the dot goes into it, and range only places the result in the source.
SemRef SizeValue(const StructureDeclaration* decl, const SourceRange& range) {
  return NewSemValue(Int32Constant(decl->GetSize()), &range);
}

// expr as a reference to its structure: its address taken when it is the
// structure itself.
SemRef AsReference(const SemRef& expr) {
  // An expression that is already a reference passes through unchanged, so callers can hand over
  // either form and then treat the result's operand as an address.
  DataType type = expr->GetType();
  if (type.GetMainType() == kReferenceType) return expr;
  SemRef code = NewSemCode(type.MakeReference(), &expr->Range());
  TacAddr* operand = expr->GetAddr();
  // The code that computes the structure goes in ahead of AddressOf, so that the operand is filled
  // before its address is used.
  if (expr->Code() != nullptr) code->Append(expr);
  code->AddLine(AddressOf, operand, nilTacAddr, code->GetAddr());
  return code;
}

// Expects expr to be a reference already, since its operand serves as the base address. For a
// field at offset 8, a read yields base + 8 typed as a reference to the field, and an assignment
// pokes the converted value at base + 8. errorCode is written only when arguments are given;
// otherwise it keeps the caller's value.
SemRef ResolveDirectField(SemRef expr, StructureFieldDeclaration* field, SemRef args, SemRef value,
                          uint8_t* errorCode) {
  SemRef code = NewSemCode(value ? DataType(kNoType) : field->mType.MakeReference());
  TacAddr* base = expr->GetAddr();
  if (expr->Code() != nullptr) code->Append(expr);
  TacAddr* offset = Int32Constant(static_cast<uint32_t>(field->mOffset));
  if (args) {
    *errorCode = kErrorTooManyArguments;
    return SemRef();
  }
  if (value) {
    // The conversion puts its own lines into code, so it has to come before the Poke that stores
    // its result.
    SemRef converted = ConvertOperandToType(value, field->mType, code);
    code->AddLine(Poke, converted->GetAddr(), offset, base);
  } else {
    code->AddLine(Add, base, offset, code->GetAddr());
  }
  return code;
}

bool HasSize(const StructureFieldDeclaration* field) { return field->mStringSize != 0; }

// Picks the access by how the field is stored. Strings, and external strings with a size, keep
// their text inside the structure and need the sized-string path. An external string whose
// mStringSize is 0 is handled like a plain value, and arrays have their own path.
SemRef ResolveField(SemRef expr, StructureFieldDeclaration* field, SemRef args, SemRef value, uint8_t* errorCode) {
  MainType main = field->mType.GetMainType();
  if (main == kStringType || (field->mType.IsExternalString() && HasSize(field))) {
    return ResolveSizedStringField(expr, field, args, value, errorCode);
  }
  if (main == kArrayType) return ResolveArrayField(expr, field, args, value, errorCode);
  return ResolveDirectField(expr, field, args, value, errorCode);
}

// The structure's address, then the Boolean and (Set) the String, to its
// StringValue routine.
SemRef CallStringValueRoutine(const SemRef& expr, const SemRef& args, const SemRef& value) {
  StructureDeclaration* decl = StructureOfType(expr->GetType());
  SemRef code = NewSemCode(DataType(value ? kNoType : kStringType));
  // Only Get has a String result to prepare; the code built for Set has no type and its call gets
  // no result operand.
  if (!value) EmitUnlockIfRefCounted(code->GetAddr(), code);
  SemRef base = MaterializeExpression(expr, code);
  // The routine takes an address, so a structure held by value gets a reference temporary that
  // points at it.
  if (base->GetType().GetMainType() != kReferenceType) {
    SemRef address = code->NewTemp(base->GetType().MakeReference(), nullptr);
    code->AddLine(AddressOf, base->GetAddr(), nilTacAddr, address->GetAddr());
    base = address;
  }
  SemRef flag = ConvertOperandToType(args, DataType(kBooleanType), code);
  SemRef text = value ? ConvertOperandToType(value, DataType(kStringType), code) : SemRef();
  QUORstring routine = JoinQualifiedName(QUORstring(kStringValueName), QUORstring(value ? kSetName : kGetName));
  // Builds the structure's qualified name, then StringValue, then Get or Set.
  // MakeStringValueGetter and MakeStringValueSetter join their names the same way, and the call
  // finds its routine by that name, so the two sides must change together.
  QUORstring linkName = JoinQualifiedName(decl != nullptr ? decl->mQualifiedName : QUORstring(), routine);
  // Arguments go out as structure, flag, text. The routines receive them in reverse (text, flag,
  // structure), so a change of order here needs the same change there.
  code->AddLine(Argument, base->GetAddr(), nilTacAddr, nilTacAddr);
  code->AddLine(Argument, flag->GetAddr(), nilTacAddr, nilTacAddr);
  if (text) code->AddLine(Argument, text->GetAddr(), nilTacAddr, nilTacAddr);
  code->AddLine(CallByName, gContext->StringConstant(linkName), nilTacAddr, value ? nilTacAddr : code->GetAddr());
  return code;
}

// What StringValue(flag) answers, or 0 with *result set.
uint8_t StringValueMember(SemRef& result, const SemRef& expr, const SemRef& args, const SemRef& value,
                          uint8_t shouldHaveResult) {
  // The Boolean is mandatory, and a list means more than one argument was given.
  if (!args) return kErrorTooFewArguments;
  if (args->IsList()) return kErrorTooManyArguments;
  if (value) {
    // An assignment has no result, so it can't stand where a value is required.
    if (shouldHaveResult == kRequireFunctionResult) return kErrorNoValue;
    result = CallStringValueRoutine(expr, args, value);
    return 0;
  }
  if (shouldHaveResult == kProhibitFunctionResult) return kErrorValueAsStatement;
  result = CallStringValueRoutine(expr, args, SemRef());
  return 0;
}

}  // namespace

// Looks for a declared field first, so a field named Size or StringValue hides the built-in
// member. Whatever can't be answered here goes on to ResolveMember together with the error found
// so far.
SemRef& ResolveStructureMember(SemRef& result, SemRef expr, SemRef ident, SemRef args, SemRef value,
                               uint8_t shouldHaveResult) {
  if (!ENGINE_ASSERT(expr) || !ENGINE_ASSERT(ident)) return result = NewSemCode(DataType(kNoType));
  StructureDeclaration* decl = StructureOfType(expr->GetType());
  if (!ENGINE_ASSERT(decl)) return result = NewSemCode(DataType(kNoType));
  QUORstring name = ident->toString();
  StructureFieldDeclaration* field = decl->FindField(name);
  uint8_t error = kErrorNotFound;
  if (field == nullptr) {
    if (IsNamed(name, kSizeName)) {
      error = SizeError(args, value, shouldHaveResult);
      if (error == 0) return result = SizeValue(decl, MergeSourceRanges(expr->Range(), ident->Range()));
    } else if (IsNamed(name, kStringValueName)) {
      error = StringValueMember(result, expr, args, value, shouldHaveResult);
      if (error == 0) return result;
    }
  } else {
    expr = AsReference(expr);
    error = 0;
    SemRef member = ResolveField(expr, field, args, value, &error);
    // Checked after the field is resolved, so a field read used as a statement reports this error
    // even when ResolveField has already set another, such as too many arguments.
    if (shouldHaveResult == kProhibitFunctionResult && !value) {
      error = kErrorValueAsStatement;
    } else if (member) {
      return result = member;
    }
  }
  return ResolveMember(result, expr, ident, args, value, shouldHaveResult, error);
}

// Handles a member named on the structure type instead of a value. Only Size has an answer,
// because it depends on the declaration alone; any other name, fields and StringValue included, is
// reported as not found. Errors are reported directly here, and the caller still gets a code node
// without a type.
SemRef& ResolveStructureTypeMember(SemRef& result, SemRef typeExpr, SemRef ident, SemRef args, SemRef value,
                                   uint8_t shouldHaveResult) {
  if (!ENGINE_ASSERT(typeExpr) || !ENGINE_ASSERT(ident)) return result = NewSemCode(DataType(kNoType));
  StructureDeclaration* decl = StructureOfType(typeExpr->GetType());
  if (!ENGINE_ASSERT(decl)) return result = NewSemCode(DataType(kNoType));
  SourceRange range = MergeSourceRanges(typeExpr->Range(), ident->Range());
  uint8_t error = kErrorNotFound;
  if (IsNamed(ident->toString(), kSizeName)) {
    error = SizeError(args, value, shouldHaveResult);
    if (error == 0) return result = SizeValue(decl, range);
  }
  ReportErrorAt(error, range);
  return result = NewSemCode(DataType(kNoType));
}
