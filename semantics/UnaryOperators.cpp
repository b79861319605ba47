// Not, unary minus and the one-symbol expression: Not complements a
// Boolean or the bits of an integer, minus negates a number; objects go to
// their operator methods, Variants to the run time; constants fold.
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {


// The signed type of the same width for an unsigned operand of minus.
DataType NegatedType(const DataType& type) {
  // Signed and floating types, and all others not listed, come back unchanged, so the caller can
  // use this for whatever operand type it has.
  switch (type.GetMainType()) {
    case kUInt8Type: return DataType(kSInt8Type);
    case kUInt16Type: return DataType(kSInt16Type);
    case kUInt32Type: return DataType(kSInt32Type);
    case kUInt64Type: return DataType(kSInt64Type);
    default: return type;
  }
}

// The one-operand line of the operation into a new temporary of resultType.
SemRef EmitUnary(uint8_t operation, SemRef& operand, const DataType& operandType, const DataType& resultType,
                 TacAddr* opB, const SourceRange* range) {
  SemRef code = NewComputedSemCode(resultType, range);
  // Conversion lines land in the same code before the operation is added, so the operation reads a
  // value that is already computed.
  TacAddr* converted = ConvertedOperand(operand, operandType, code);
  code->AddLine(operation, converted, opB, ResultOperandOf(*code));
  return code;
}

// Works on the stored bits, so no case can overflow. The caller has already narrowed main to the
// four types handled here.
ConstantValue NegatedValue(const ConstantValue& value, MainType main) {
  switch (main) {
    case kSInt32Type:
      // Unsigned subtraction wraps where signed negation would be undefined: for -2147483648 it
      // computes 0 - 0x80000000 = 0x80000000, the same number again.
      return ConstantValue(static_cast<int32_t>(0u - static_cast<uint32_t>(value.uSInt32)));
    case kSInt64Type: {
      uint64_t negated = 0 - static_cast<uint64_t>(value.AsInt64());
      // The low word goes first, then the high word. Negating 1 gives 0xFFFFFFFF in both.
      return ConstantValue(static_cast<uint32_t>(negated), static_cast<uint32_t>(negated >> 32));
    }
    case kReal32Type:
      // Flipping the sign bit also turns 0.0 into -0.0, which subtracting from zero would not do.
      // For example 1.0 goes from 0x3F800000 to 0xBF800000.
      return ConstantValue(static_cast<int32_t>(static_cast<uint32_t>(value.uSInt32) ^ 0x80000000u));
    default:
      // This is Real64: its sign bit is the top bit of the high word, and the low word passes
      // through untouched.
      return ConstantValue(static_cast<uint32_t>(value.uSInt32), value.uHighWord ^ 0x80000000u);
  }
}

}  // namespace

SemRef& ExprPassThrough(SemRef& result, SemRef& operand) { return result = operand; }

SemRef& ExprNot(SemRef& result, SemRef& operand) {
  static const DataType kBoolean(kBooleanType);
  if (!operand) {
    ReportError(kErrorSyntax);
    return result = NewSemCode(kBoolean);
  }
  // The type is taken behind a reference, so an operand passed by reference is dispatched like the
  // value it refers to.
  DataType type = LookThroughReference(operand->GetType());
  if (type.GetMainType() == kObjectType) return ExprObjectNot(result, operand);
  if (type.GetMainType() == kVariantType) return ExprVariantNot(result, operand);
  if (type.IsInteger()) return ExprBitwiseNot(result, operand);
  // A constant Boolean becomes one of the shared constants gTrue and gFalse and keeps the
  // operand's source range; no line is emitted.
  if (type.GetMainType() == kBooleanType && operand->IsConstant()) {
    bool truth = operand->GetAddr()->GetValue().uSInt32 != 0;
    return result = NewSemValue(truth ? gFalse : gTrue, &operand->mRange);
  }
  // Not x is computed as x = False, so True gives False and False gives True. Operands of the
  // remaining types also arrive here and are converted to Boolean on the way.
  return result = EmitUnary(CmpEQ, operand, kBoolean, kBoolean, gFalse, nullptr);
}

SemRef& ExprBitwiseNot(SemRef& result, SemRef& operand) {
  DataType type = operand->GetType();
  // Only the 32- and 64-bit types fold, since the constant makers accept no narrower integer. An
  // 8- or 16-bit constant leaves the switch and gets a BitNot line like a variable.
  if (operand->IsConstant()) {
    switch (type.GetMainType()) {
      case kSInt32Type:
      case kSInt64Type:
        return result = MakeSemConstant(static_cast<int64_t>(~SemConstantAsSInt64(operand)), type, &operand->mRange);
      case kUInt32Type:
      case kUInt64Type:
        // The complement is taken in 64 bits and the maker keeps the low word for UInt32: 0
        // becomes 0xFFFFFFFFFFFFFFFF and is stored as 0xFFFFFFFF.
        return result = MakeSemConstant(static_cast<uint64_t>(~SemConstantAsUInt64(operand)), type, &operand->mRange);
      default:
        break;
    }
  }
  DataType target = LookThroughReference(type);
  SourceRange range = operand->mRange;
  return result = EmitUnary(BitNot, operand, target, target, nilTacAddr, &range);
}

SemRef& ExprNegate(SemRef& result, SemRef& operand) {
  if (!operand) {
    ReportError(kErrorSyntax);
    return result = NewSemCode(DataType(kNoType));
  }
  DataType type = LookThroughReference(operand->GetType());
  if (type.GetMainType() == kObjectType) return ExprObjectNegate(result, operand);
  if (type.GetMainType() == kVariantType) return ExprVariantNegate(result, operand);
  // Constants leave before the numeric check below because NegateConstant tests the type itself.
  if (operand->IsConstant()) return NegateConstant(result, operand);
  if (!type.IsNumeric()) ReportErrorAt(kErrorOperatorNotApplicable, operand->mRange);
  // The operand is read in its own type and the result gets the signed one, so minus on a UInt8
  // variable yields an Int8.
  return result = EmitUnary(Neg, operand, type, NegatedType(type), nilTacAddr, nullptr);
}

SemRef& NegateConstant(SemRef& result, SemRef& arg) {
  // On a failed assertion result is handed back as it came in, so callers can't count on a new
  // value then.
  if (!ENGINE_ASSERT(arg) || !ENGINE_ASSERT(arg->IsConstant()) || !ENGINE_ASSERT(gContext)) return result;
  MainType main = arg->GetType().GetMainType();
  switch (main) {
    case kSInt32Type:
    case kSInt64Type:
    case kReal32Type:
    case kReal64Type:
      return result = NewSemValue(gContext->Constant(NegatedValue(arg->GetAddr()->GetValue(), main), DataType(main)));
    default:
      ReportErrorAt(kErrorOperatorNotApplicable, arg->mRange);
      return result = NewSemCode(arg->GetType());
  }
}
