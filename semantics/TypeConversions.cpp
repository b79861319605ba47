// The conversion rules: one ordered list of tests on (target, source), each
// with the converter that builds the converted value into a code value. The
// numeric and reference converters live here; the others with their kinds.
#include <cstring>

#include "declarations/ClassDeclaration.h"
#include "declarations/Declaration.h"
#include "declarations/SymbolUtilities.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

// False for a type without a declaration, so the static_casts to ClassDeclaration below are made
// only after this test.
bool IsClassType(const DataType& type) {
  return type.Declaration() != nullptr && type.Declaration()->IsA(Declaration::kClass);
}

bool IsInterfaceType(const DataType& type) {
  return type.Declaration() != nullptr && type.Declaration()->IsA(Declaration::kInterface);
}

// The report's arguments go in as target first, then source; swapping them would turn the message
// around.
void ReportNoConversion(const DataType& target, const DataType& source, const SourceRange& range) {
  SimpleVector<QUORstring> args;
  args.Append(TypeToName(target));
  args.Append(TypeToName(source));
  ReportErrorWithArgs(kErrorTypeMismatch, range, args);
}

using Converter = SemRef (*)(SemRef op, const DataType& newtype, const SemRef& code);

// For conversions that need no code: the operand comes back as it is, still carrying its source
// type rather than the type asked for.
SemRef KeepOperand(SemRef op, const DataType&, const SemRef&) { return op; }

// Both functions take the target type ahead of the source. A converter may rely on its test having
// passed for the pair, because ConvertMaterialized calls it only then.
struct ConversionRule {
  bool (*applies)(const DataType& target, const DataType& source);
  Converter convert;
};

bool SourceIsVariant(const DataType&, const DataType& source) { return IsVariantType(source); }
bool TargetIsVariant(const DataType& target, const DataType&) { return IsVariantType(target); }

// In the order they are tried; the first that applies converts.
const ConversionRule kConversionRules[] = {
    {CanConvertNumeric, ConvertNumeric},
    {CanConvertStringKind, ConvertStringKind},
    {SourceIsVariant, ConvertFromVariant},
    {TargetIsVariant, ConvertToVariant},
    {CanConvertNil, ConvertNil},
    {CanUpcastObject, KeepOperand},
    {CanConvertClassToInterface, KeepOperand},
    {CanConvertArray, ConvertArray},
    {HasOperatorConvert, ConvertByOperatorConvert},
};

// The implicit-conversion question tries the same tests in its own order.
bool (*const kImplicitTests[])(const DataType& target, const DataType& source) = {
    CanConvertNumeric,      CanConvertNil,   CanConvertStringKind,       SourceIsVariant, TargetIsVariant,
    CanUpcastObject,        CanConvertClassToInterface, HasOperatorConvert, CanConvertArray,
};

// The 64-bit integer that an integer constant holds, unsigned types read
// as unsigned.
bool IntegerConstantValue(const SemRef& op, int64_t* value, bool* isUnsigned) {
  // Types up to 32 bits are read from the 32-bit member and cut to their own width: a stored 255
  // reads as -1 for Int8 and as 255 for UInt8, and a stored -1 reads as 4294967295 for UInt32.
  // Other types answer false with *value unset.
  const ConstantValue& constant = op->GetAddr()->GetValue();
  *isUnsigned = !op->GetType().IsSigned();
  switch (op->GetType().GetMainType()) {
    case kSInt8Type: *value = static_cast<int8_t>(constant.uSInt32); return true;
    case kUInt8Type: *value = static_cast<uint8_t>(constant.uSInt32); return true;
    case kSInt16Type: *value = static_cast<int16_t>(constant.uSInt32); return true;
    case kUInt16Type: *value = static_cast<uint16_t>(constant.uSInt32); return true;
    case kSInt32Type: *value = constant.uSInt32; return true;
    case kUInt32Type: *value = static_cast<uint32_t>(constant.uSInt32); return true;
    case kSInt64Type:
    case kUInt64Type: *value = constant.AsInt64(); return true;
    default: return false;
  }
}

// The integer is converted straight to the target's width, so it is rounded once. An unsigned
// source goes through bits: a UInt64 with all bits set arrives as value -1, yet must become about
// 1.8e19 and not -1.0. The handle is empty when the operand's type is not one of the integer types
// read above.
SemRef FoldIntegerToFloat(const SemRef& op, const DataType& newtype) {
  int64_t value;
  bool isUnsigned;
  if (!IntegerConstantValue(op, &value, &isUnsigned)) return SemRef();
  uint64_t bits = static_cast<uint64_t>(value);
  if (newtype.GetMainType() == kReal32Type) {
    float single = isUnsigned ? static_cast<float>(bits) : static_cast<float>(value);
    uint32_t word;
    // A 32-bit float constant is stored as its bit pattern in an integer word, so the bytes are
    // copied; a cast would store the rounded number instead.
    std::memcpy(&word, &single, sizeof word);
    return NewSemValue(gContext->Constant(ConstantValue(static_cast<int32_t>(word)), DataType(kReal32Type)));
  }
  double real = isUnsigned ? static_cast<double>(bits) : static_cast<double>(value);
  return NewSemValue(gContext->Constant(ConstantValue(real), DataType(kReal64Type)));
}

// Signed targets take the 32-bit truncation (the most negative value out of
// range); unsigned ones the run time's rule: the 64-bit truncation, low word.
SemRef FoldFloatToWord(const SemRef& op, const DataType& newtype) {
  const ConstantValue& constant = op->GetAddr()->GetValue();
  double real = op->GetType().GetMainType() == kReal32Type ? constant.AsReal32() : constant.AsReal64();
  if (newtype.IsSigned()) {
    // 3.7 gives 3 and -3.7 gives -3; 3000000000.0 does not fit and gives -2147483648.
    int32_t word = TruncateToSInt32(real);
    return NewSemValue(Int32Constant(word));
  }
  // Going through 64 bits lets values above the signed 32-bit range survive: 3000000000.0 stays
  // 3000000000. Keeping the low word wraps the rest, so -1.0 gives 4294967295 and 4294967298.0
  // gives 2.
  int64_t whole = TruncateToSInt64(real);
  return NewSemValue(gContext->IntegerConstant(static_cast<uint32_t>(whole), 0, kUInt32Type));
}

}  // namespace

// A target that is itself a reference is refused here, so two reference types are compared whole
// and not by what they refer to.
bool CanUnwrapReference(const DataType& target, const DataType& source) {
  return source.GetMainType() == kReferenceType && target.GetMainType() != kReferenceType;
}

// A numeric type that has a declaration is refused on either side, which leaves such a pair to the
// later rules.
bool CanConvertNumeric(const DataType& target, const DataType& source) {
  return target.IsNumeric() && source.IsNumeric() && target.Declaration() == nullptr &&
         source.Declaration() == nullptr;
}

bool CanConvertStringKind(const DataType& target, const DataType& source) {
  return (source.GetMainType() == kStringType && target.IsExternalString()) ||
         (source.IsExternalString() && target.GetMainType() == kStringType);
}

// A reference to a Variant counts as a Variant too, without being unwrapped first.
bool IsVariantType(const DataType& type) {
  return type.GetMainType() == kVariantType ||
         (type.GetMainType() == kReferenceType && type.GetElementType() == kVariantType);
}

bool IsNilOrVariantType(const DataType& type) { return type.GetMainType() == kNilType || IsVariantType(type); }

// Only the listed target kinds accept nil. In the conversion rules a Variant target is caught
// earlier by TargetIsVariant, so nil reaches a Variant through ConvertToVariant; the Variant case
// here serves callers that ask this test directly or in another order.
bool CanConvertNil(const DataType& target, const DataType& source) {
  if (source.GetMainType() != kNilType) return false;
  switch (target.GetMainType()) {
    case kVariantType:
    case kObjectType:
    case kArrayType:
    case kPtrType:
    case kExternalCStringType:
    case kExternalPStringType:
    case kWindowPtrType:
    case kExternalWStringType:
    case kCFStringRefType:
      return true;
    default:
      return false;
  }
}

bool CanUpcastObject(const DataType& target, const DataType& source) {
  if (target.GetMainType() != kObjectType || source.GetMainType() != kObjectType) return false;
  // An object type without a declaration accepts every object.
  if (target.Declaration() == nullptr) return true;
  if (!IsClassType(target) || !IsClassType(source)) return false;
  // The walk starts at the source class itself, so a class passes for its own type. With C derived
  // from B and B from A, source C reaches target A on the third step, while source A never meets
  // target C and runs out at null.
  for (ClassDeclaration* c = static_cast<ClassDeclaration*>(source.Declaration()); c != nullptr;
       c = c->GetSuperclass()) {
    if (c == target.Declaration()) return true;
  }
  return false;
}

bool CanConvertClassToInterface(const DataType& target, const DataType& source) {
  if (!IsClassType(source) || !IsInterfaceType(target)) return false;
  return static_cast<ClassDeclaration*>(source.Declaration())->Implements(target.Declaration());
}

// Only the element types decide, and only by the two object tests. Numeric conversion of elements
// is not tried, so an Int32 array does not convert to a Double array.
bool CanConvertArray(const DataType& target, const DataType& source) {
  if (target.GetMainType() != kArrayType || source.GetMainType() != kArrayType) return false;
  DataType targetElement = target.GetElementDataType();
  DataType sourceElement = source.GetElementDataType();
  return CanUpcastObject(targetElement, sourceElement) || CanConvertClassToInterface(targetElement, sourceElement);
}

namespace {

// As MaterializeExpression, but a code value's own result stands for it
// where it can, instead of a new value of that result.
SemRef MaterializeOperand(const SemRef& op, const SemRef& code) {
  // The result is taken before the append, which moves the operand's lines into code. Those lines
  // must be in code before anything reads the result, since they compute it.
  SemRef result = op->SoleResultValue();
  if (!result) return MaterializeExpression(op, code);
  code->Append(op);
  return result;
}

// Whether the value is code whose result is a value of a variable or
// constant, of a type: then the code is materialized as the general path
// would after reading that type.
bool HasTypedValueResult(const SemBase& value) {
  if (value.mClass != kSemCodeTag) return false;
  const DataType* type = OperandTypeInPlace(value);
  return type != nullptr && type->GetMainType() != kNoType;
}

// The steps after the operand holds no code: unwrapping a reference, then
// the first conversion rule that applies.
SemRef ConvertMaterialized(SemRef op, DataType source, const DataType& newtype, const SemRef& code) {
  // Source must be the type of op, which must hold no code by now. For a ByRef Int32 and the
  // target Double, the reference is first read into an Int32 temporary, then the numeric rule
  // converts that; for the target Int32 the work ends after the read.
  if (source == newtype) return op;
  if (CanUnwrapReference(newtype, source)) {
    op = UnwrapReference(op, code);
    if (!ENGINE_ASSERT(op)) return op;
    source = op->GetType();
    if (source == newtype) return op;
  }
  // Several rules can fit one pair, so their order decides the converter. User-defined conversions
  // come last and cannot replace a built-in one.
  for (const ConversionRule& rule : kConversionRules) {
    if (rule.applies(newtype, source)) return rule.convert(op, newtype, code);
  }
  // After the report the operand is returned unconverted, so a caller cannot take the new type for
  // granted.
  ReportNoConversion(newtype, source, op->mRange);
  return op;
}

}  // namespace

// Replaces op with the converted value and adds the needed lines to code. Code operands are
// materialized first, because the rules work on a plain value; a value already of the type leaves
// both op and code untouched.
void ConvertOperandByRules(SemRef& op, const DataType& newtype, const SemRef& code) {
  if (!ENGINE_ASSERT(op) || !ENGINE_ASSERT(code)) return;
  // The commonest operands, a value already of the type and code whose
  // result is one, are passed without copies of their types.
  if (const DataType* own = ValueTypeInPlace(*op)) {
    if (own->GetMainType() != kNoType && *own == newtype) return;
  } else if (HasTypedValueResult(*op)) {
    op = MaterializeOperand(op, code);
    const DataType* result = ValueTypeInPlace(*op);
    if (result != nullptr && *result == newtype) return;
    // A copy is needed: result points into the value op holds, and that handle is moved away and
    // may be replaced during the conversion.
    DataType source = result != nullptr ? *result : op->GetType();
    op = ConvertMaterialized(std::move(op), source, newtype, code);
    return;
  }
  DataType source = op->GetType();
  // An operand without a type has nothing to convert, so it is reported and left in place before
  // any of its code is joined.
  if (source.GetMainType() == kNoType && source == DataType(kNoType)) {
    ReportNoConversion(newtype, source, op->mRange);
    return;
  }
  if (op->Code() != nullptr) {
    op = MaterializeOperand(op, code);
    // The type is read again because op now holds a different value from the one asked above.
    source = op->GetType();
  }
  op = ConvertMaterialized(std::move(op), source, newtype, code);
}

SemRef ConvertOperandToType(SemRef op, const DataType& newtype, const SemRef& code) {
  ConvertOperandByRules(op, newtype, code);
  return op;
}

// Answers without emitting code. When true, *steps is 0 for the same type and 1 for a conversion,
// after looking through a source reference: ByRef Int32 to Int32 costs 0, to Double 1. It may be
// null, and means nothing when the answer is false.
bool CanConvertImplicitly(const DataType& newtype, DataType source, int32_t* steps) {
  if (CanUnwrapReference(newtype, source)) {
    source = source.GetElementDataType();
  } else if (newtype.GetMainType() == kReferenceType && source.GetMainType() != kReferenceType) {
    // A plain value fits a reference only if the type referred to is exactly its own; no
    // conversion is considered, and *steps is left as the caller set it.
    return newtype.GetElementDataType() == source;
  }
  if (newtype == source) {
    if (steps != nullptr) *steps = 0;
    return true;
  }
  if (steps != nullptr) *steps = 1;
  for (auto test : kImplicitTests) {
    if (test(newtype, source)) return true;
  }
  return false;
}

SemRef UnwrapReference(SemRef op, const SemRef& code) {
  if (!ENGINE_ASSERT(code)) return op;
  DataType element = op->GetType().GetElementDataType();
  SemRef out = code->NewTemp(element, nullptr);
  if (!ENGINE_ASSERT(out)) return op;
  TacAddr* temp = out->GetAddr();
  // The order matters for counted types: the temporary's old value is released before Peek
  // overwrites it, and the new one is locked after, so the temporary holds a count of its own.
  // Unlocking after the Peek would release the value just read.
  if (element.RefCounted()) code->AddLine(Unlock, temp, nilTacAddr, nilTacAddr);
  code->AddLine(Peek, op->GetAddr(), nilTacAddr, temp);
  if (element.RefCounted()) code->AddLine(Lock, temp, nilTacAddr, nilTacAddr);
  return out;
}

SemRef ConvertNumeric(SemRef op, const DataType& newtype, const SemRef& code) {
  if (!ENGINE_ASSERT(op) || !ENGINE_ASSERT(code) || !ENGINE_ASSERT(gContext)) return op;
  DataType source = op->GetType();
  // These two cases are computed now and add no line to code: the constant 3 becomes 3.0 here.
  // Other constants, such as a float going to a 64-bit integer, take the run-time Convert below.
  if (op->IsConstant() && newtype.IsFloat() && source.IsInteger()) return FoldIntegerToFloat(op, newtype);
  if (op->IsConstant() && newtype.IsInteger() && newtype.StorageSize() < 8 && source.IsFloat()) {
    return FoldFloatToWord(op, newtype);
  }
  // Building the type from the main type alone loses nothing, as CanConvertNumeric admits only
  // targets without a declaration.
  SemRef out = NewWrittenTemp(code, DataType(newtype.GetMainType()));
  code->AddLine(Convert, op->GetAddr(), nilTacAddr, out->GetAddr());
  return out;
}
