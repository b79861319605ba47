// Operators on Variant operands: every one is a call of the host's Variant
// run time on operands converted to Variant, the first operand evaluated
// first; comparisons test the order value the run time answers against 0.
#include "codegen/Intrinsics.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

// Builds the code for operators whose operands are Variant. An entry point first checks that its
// operands are given, then finds the run-time entry, from a table when it is handed an operator
// code or by a fixed choice for And, Or, Not and negation. PassAsVariants appends the conversions
// and the Argument lines, and one CallIntrinsic line follows, writing into the new node's own
// address or, for a comparison, into a temporary that is then tested. Operator codes in neither
// table end in Refused, which reports an error and still hands back a node.
struct ArithmeticEntry {
  uint32_t opCode;
  int32_t intrinsic;
};

// An operator belongs here only if one run-time entry yields its Variant result directly. A code
// listed here is also what makes ExprVariantBinaryOperator treat the operator as arithmetic.
const ArithmeticEntry kArithmetic[] = {
    {kOperatorAdd, kIntrinsicVariantAdd},
    {kOperatorSubtract, kIntrinsicVariantSubtract},
    {kOperatorMultiply, kIntrinsicVariantMultiply},
    {kOperatorDivide, kIntrinsicVariantDivide},
    {kOperatorIntegerDivide, kIntrinsicVariantIntegerDivide},
    {kOperatorModulo, kIntrinsicVariantModulo},
    {kOperatorPower, kIntrinsicVariantPower},
};

// A comparison as one line on the order value and 0; swapped puts 0 first.
struct ComparisonEntry {
  uint32_t opCode;
  // The opcode of the line that tests the order value, not the source operator.
  uint8_t op;
  bool swapped;
};

// Greater and GreaterEqual have no opcode of their own here: order > 0 is written as 0 < order,
// and order >= 0 as 0 <= order. With an order value of 1, Greater becomes CmpLT on 0 and 1, which
// is true.
const ComparisonEntry kComparisons[] = {
    {kOperatorLess, CmpLT, false},      {kOperatorEqual, CmpEQ, false},
    {kOperatorGreater, CmpLT, true},    {kOperatorNotEqual, CmpNE, false},
    {kOperatorLessEqual, CmpLE, false}, {kOperatorGreaterEqual, CmpLE, true},
};

// Null means "not arithmetic" and is an expected answer: ExprVariantBinaryOperator uses it to tell
// the two operator families apart.
const ArithmeticEntry* ArithmeticFor(uint32_t opCode) {
  for (const ArithmeticEntry& entry : kArithmetic) {
    if (entry.opCode == opCode) return &entry;
  }
  return nullptr;
}

const ComparisonEntry* ComparisonFor(uint32_t opCode) {
  for (const ComparisonEntry& entry : kComparisons) {
    if (entry.opCode == opCode) return &entry;
  }
  return nullptr;
}

// Reads through both references, so neither may be null; a unary operator must take its range from
// the operand alone.
SourceRange RangeOf(const SemRef& left, const SemRef& right) { return MergeSourceRanges(left->mRange, right->mRange); }

// Converts the operands to Variant into code, in order, and passes them.
void PassAsVariants(const SemRef& code, SemRef left, SemRef right) {
  DataType variant(kVariantType);
  // Both conversions come before the first Argument line, so code that converting the right
  // operand appends cannot land between the two arguments of the call.
  left = ConvertOperandToType(left, variant, code);
  if (right) right = ConvertOperandToType(right, variant, code);
  code->AddLine(Argument, left->GetAddr(), nilTacAddr, nilTacAddr);
  if (right) code->AddLine(Argument, right->GetAddr(), nilTacAddr, nilTacAddr);
}

// A Variant result of the run time on one or two operands.
SemRef& CallVariantEntry(SemRef& result, const SemRef& left, int32_t intrinsic, const SemRef& right) {
  // An empty right marks a unary call: the range is then the operand's own, and PassAsVariants
  // passes a single argument.
  SourceRange range = right ? RangeOf(left, right) : left->mRange;
  SemRef code = NewSemCode(DataType(kVariantType), &range);
  PassAsVariants(code, left, right);
  code->AddLine(CallIntrinsic, GetIntrinsic(intrinsic), nilTacAddr, code->GetAddr());
  // The result is assigned last, when the operands are no longer needed, so result may be a
  // variable that also served as an operand.
  return result = code;
}

bool OperandsGiven(const SemRef& left, const SemRef& right) {
  return ENGINE_ASSERT(left && right);
}

// Both operands must be given, since the error range spans them. The Boolean node lets the caller
// carry on with a typed expression after the error.
SemRef& Refused(SemRef& result, const SemRef& left, const SemRef& right) {
  SourceRange range = RangeOf(left, right);
  ReportErrorAt(kErrorOperatorNotApplicable, range);
  return result = NewSemCode(DataType(kBooleanType), &range);
}

}  // namespace

// Takes the intrinsic as given, without looking at an operator code; it must name a run-time entry
// that takes two Variants and answers one.
SemRef& BuildVariantBinaryCall(SemRef& result, SemRef left, int32_t intrinsic, SemRef right) {
  if (!OperandsGiven(left, right)) return result = NewSemCode(DataType(kVariantType));
  return CallVariantEntry(result, left, intrinsic, right);
}

SemRef& VariantArithmetic(SemRef& result, SemRef left, uint32_t opCode, SemRef right) {
  if (!OperandsGiven(left, right)) return result = NewSemCode(DataType(kVariantType));
  const ArithmeticEntry* entry = ArithmeticFor(opCode);
  if (entry == nullptr) {
    // ExprVariantBinaryOperator looks in the table before it calls, so an unknown code here comes
    // from a direct caller and is reported as a failed assertion besides the user's error.
    ReportAssertion("failed assertion: \rVariantArithmetic with non-arithmetic operator", __FILE__, __LINE__);
    return Refused(result, left, right);
  }
  return BuildVariantBinaryCall(result, left, entry->intrinsic, right);
}

// Takes two steps: the run time writes a signed order value into a temporary, and a compare line
// turns that into the Boolean result. For a <= b with an order value of -1, the line is CmpLE on
// -1 and 0, which is true.
SemRef& VariantComparison(SemRef& result, SemRef left, uint32_t opCode, SemRef right) {
  if (!OperandsGiven(left, right)) return result = NewSemCode(DataType(kBooleanType));
  const ComparisonEntry* entry = ComparisonFor(opCode);
  if (entry == nullptr) return Refused(result, left, right);
  SourceRange range = RangeOf(left, right);
  SemRef code = NewSemCode(DataType(kBooleanType), &range);
  SemRef order = code->NewTemp(DataType(kSInt32Type), nullptr);
  PassAsVariants(code, left, right);
  code->AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicVariantCompare), nilTacAddr, order->GetAddr());
  // Only the places of the two addresses change; the operands themselves were already passed in
  // source order, so swapping does not disturb evaluation order.
  TacAddr* a = entry->swapped ? gIntZero : order->GetAddr();
  TacAddr* b = entry->swapped ? order->GetAddr() : gIntZero;
  code->AddLine(entry->op, a, b, code->GetAddr());
  return result = code;
}

SemRef& ExprVariantBinaryOperator(SemRef& result, SemRef left, uint32_t opCode, SemRef right) {
  if (!OperandsGiven(left, right)) return result = NewSemCode(DataType(kBooleanType));
  if (ArithmeticFor(opCode) != nullptr) return VariantArithmetic(result, left, opCode, right);
  if (ComparisonFor(opCode) != nullptr) return VariantComparison(result, left, opCode, right);
  return Refused(result, left, right);
}

// Both operands are evaluated and passed to the run time, so a left operand that already settles
// the answer does not skip the right one.
SemRef& ExprVariantAnd(SemRef& result, SemRef left, SemRef right) {
  return BuildVariantBinaryCall(result, left, kIntrinsicVariantAnd, right);
}

SemRef& ExprVariantOr(SemRef& result, SemRef left, SemRef right) {
  return BuildVariantBinaryCall(result, left, kIntrinsicVariantOr, right);
}

SemRef& ExprVariantNot(SemRef& result, SemRef operand) {
  if (!ENGINE_ASSERT(operand)) return result = NewSemCode(DataType(kVariantType));
  // The empty SemRef is what selects the one-argument form in CallVariantEntry.
  return CallVariantEntry(result, operand, kIntrinsicVariantNot, SemRef());
}

SemRef& ExprVariantNegate(SemRef& result, SemRef operand) {
  if (!ENGINE_ASSERT(operand)) return result = NewSemCode(DataType(kVariantType));
  return CallVariantEntry(result, operand, kIntrinsicVariantNegate, SemRef());
}

// No run-time entry computes it: (a Or b) And Not (a And b), each operand
// evaluated once, which is the exclusive or of integers and Booleans alike.
SemRef& ExprVariantXor(SemRef& result, SemRef left, SemRef right) {
  if (!OperandsGiven(left, right)) return result = NewSemCode(DataType(kVariantType));
  SourceRange range = RangeOf(left, right);
  // A separate node of no type collects the conversions, because a and b are each read by two
  // calls and must not be evaluated again for the second.
  SemRef operands = NewSemCode(DataType(kNoType), &range);
  DataType variant(kVariantType);
  SemRef a = ConvertOperandToType(left, variant, operands);
  SemRef b = ConvertOperandToType(right, variant, operands);
  SemRef either, both, notBoth, combined;
  // With 6 and 3: Or gives 7, And gives 2, Not 2 is -3, and 7 And -3 is 5, which is 6 Xor 3.
  BuildVariantBinaryCall(either, a, kIntrinsicVariantOr, b);
  BuildVariantBinaryCall(both, a, kIntrinsicVariantAnd, b);
  ExprVariantNot(notBoth, both);
  BuildVariantBinaryCall(combined, either, kIntrinsicVariantAnd, notBoth);
  result = NewSemCodeWithResult(NewSemValue(combined->GetAddr(), &range), &range);
  // The operand code has to run ahead of the combined code, whose calls read the addresses of a
  // and b.
  result->Append(operands);
  result->Append(combined);
  return result;
}
