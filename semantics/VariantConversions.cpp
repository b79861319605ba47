// Conversions from and to Variant: one run-time entry per type and
// direction; a Variant goes to a class or interface through the explicit
// cast, whose class test runs at run time.
#include "codegen/Intrinsics.h"
#include "declarations/Declaration.h"
#include "declarations/TypeDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "declarations/SymbolUtilities.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

// One row ties a main type to its run-time calls in both directions. A word other than kNoType
// makes both conversions go through a temporary of that 32-bit type.
struct VariantEntry {
  MainType type;
  int32_t fromVariant;  // 0: no conversion from Variant
  int32_t toVariant;    // 0: no conversion to Variant
  MainType word;        // the 32-bit type an 8- or 16-bit value passes as
};

// The 8- and 16-bit rows share the calls of the 32-bit type with the same signedness. Nil has a
// call in one direction only: it enters a Variant as an object does, and nothing converts back to
// it.
const VariantEntry kVariantEntries[] = {
    {kBooleanType, kIntrinsicVariantToBoolean, kIntrinsicBooleanToVariant, kNoType},
    {kSInt8Type, kIntrinsicVariantToInt32, kIntrinsicInt32ToVariant, kSInt32Type},
    {kUInt8Type, kIntrinsicVariantToUInt32, kIntrinsicUInt32ToVariant, kUInt32Type},
    {kSInt16Type, kIntrinsicVariantToInt32, kIntrinsicInt32ToVariant, kSInt32Type},
    {kUInt16Type, kIntrinsicVariantToUInt32, kIntrinsicUInt32ToVariant, kUInt32Type},
    {kSInt32Type, kIntrinsicVariantToInt32, kIntrinsicInt32ToVariant, kNoType},
    {kUInt32Type, kIntrinsicVariantToUInt32, kIntrinsicUInt32ToVariant, kNoType},
    {kSInt64Type, kIntrinsicVariantToInt64, kIntrinsicInt64ToVariant, kNoType},
    {kUInt64Type, kIntrinsicVariantToUInt64, kIntrinsicUInt64ToVariant, kNoType},
    {kReal32Type, kIntrinsicVariantToSingle, kIntrinsicSingleToVariant, kNoType},
    {kReal64Type, kIntrinsicVariantToDouble, kIntrinsicDoubleToVariant, kNoType},
    {kCurrencyType, kIntrinsicVariantToCurrency, kIntrinsicCurrencyToVariant, kNoType},
    {kStringType, kIntrinsicVariantToString, kIntrinsicStringToVariant, kNoType},
    {kColorType, kIntrinsicVariantToColor, kIntrinsicColorToVariant, kNoType},
    {kObjectType, kIntrinsicVariantToObject, kIntrinsicObjectToVariant, kNoType},
    {kNilType, 0, kIntrinsicObjectToVariant, kNoType},
};

// A type without a row gives nullptr. Both callers treat that like a 0 in the direction they need
// and report a type mismatch.
const VariantEntry* EntryFor(MainType type) {
  for (const VariantEntry& entry : kVariantEntries) {
    if (entry.type == type) return &entry;
  }
  return nullptr;
}

// The error text takes the target type first and the operand's type second, so the order of the
// two Append calls matters.
void ReportNoVariantConversion(const DataType& target, const SemRef& op) {
  SimpleVector<QUORstring> names;
  names.Append(TypeToName(target));
  names.Append(TypeToName(op->GetType()));
  ReportErrorWithArgs(kErrorTypeMismatch, op->mRange, names);
}

// Emits a call with one argument; the Argument line must come directly before the call that
// consumes it.
void CallEntry(int32_t intrinsic, TacAddr* value, TacAddr* result, const SemRef& code) {
  code->AddLine(Argument, value, nilTacAddr, nilTacAddr);
  code->AddLine(CallIntrinsic, GetIntrinsic(intrinsic), nilTacAddr, result);
}

// A Variant as a class or interface: the explicit cast of the Variant.
SemRef CastToObjectType(const SemRef& op, Declaration* decl, const SemRef& code) {
  // The cast expects an identifier for the type, so one is made from the declaration's name. It is
  // placed at the operand's range, where the source has no type name of its own.
  SemRef ident = NewSemIdentifierAt(decl->GetName(), op->mRange);
  // A handle of its own for the cast, so the caller's op still refers to the same operand
  // afterwards.
  SemRef argument = op;
  SemRef cast;
  ExprCast(cast, ident, static_cast<TypeDeclaration*>(decl)->GetDataType(), argument);
  return MaterializeExpression(cast, code);
}

}  // namespace

SemRef ConvertFromVariant(SemRef op, const DataType& newType, const SemRef& code) {
  SemRef out = code->NewTemp(newType, nullptr);
  // The temporary's old value is released before the call writes the new one; placed after the
  // call, this would release the fresh value instead.
  EmitUnlockIfRefCounted(out->GetAddr(), code);
  MainType target = newType.GetMainType();
  Declaration* decl = newType.Declaration();
  // Only an object type with a declaration needs the cast and its class test. Plain Object has no
  // declaration and goes on to its row in the table.
  if (target == kObjectType && decl != nullptr) {
    if (decl->IsA(Declaration::kClass) || decl->IsA(Declaration::kInterface)) return CastToObjectType(op, decl, code);
    ReportNoVariantConversion(newType, op);
    // After a reported error the caller still gets a temporary of the type it asked for, so
    // compilation can go on.
    return out;
  }
  const VariantEntry* entry = EntryFor(target);
  if (entry == nullptr || entry->fromVariant == 0) {
    ReportNoVariantConversion(newType, op);
    return out;
  }
  // With no word type the call can write straight into the result.
  if (entry->word == kNoType) {
    CallEntry(entry->fromVariant, op->GetAddr(), out->GetAddr(), code);
    return out;
  }
  // The run time delivers 32 bits here. For a UInt8 target the call fills a UInt32 temporary, and
  // the Move then brings that into the UInt8 result.
  SemRef word = code->NewTemp(DataType(entry->word), nullptr);
  CallEntry(entry->fromVariant, op->GetAddr(), word->GetAddr(), code);
  code->AddLine(Move, word->GetAddr(), nilTacAddr, out->GetAddr());
  return out;
}

// The operand's main type picks the row. newType serves only the error text, as the result is a
// plain Variant in any case.
SemRef ConvertToVariant(SemRef op, const DataType& newType, const SemRef& code) {
  const VariantEntry* entry = EntryFor(op->GetType().GetMainType());
  if (entry != nullptr && entry->word != kNoType) {
    // Widened by main type, so 8- and 16-bit enums convert as their integers do.
    SemRef word = code->NewTemp(DataType(entry->word), nullptr);
    code->AddLine(Convert, op->GetAddr(), nilTacAddr, word->GetAddr());
    op = word;
  }
  SemRef out = code->NewTemp(DataType(kVariantType), nullptr);
  // The check can wait until after the widening, since each row that widens also has a call to
  // Variant. The error therefore names the operand's original type.
  if (entry == nullptr || entry->toVariant == 0) {
    ReportNoVariantConversion(newType, op);
    return out;
  }
  // As in the other direction, the old value has to be released before the call overwrites it.
  EmitUnlockIfRefCounted(out->GetAddr(), code);
  CallEntry(entry->toVariant, op->GetAddr(), out->GetAddr(), code);
  return out;
}
