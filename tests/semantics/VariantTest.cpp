// Variants: which run-time entry each member and operator calls, in what
// order the operands are evaluated, the comparison lines on the order
// value, the constants that cost no code, and the errors.
#include "SemanticsFixture.h"

#include "semantics/CompilerServices.h"

namespace {

// Sends names through the two member resolvers, one for a variant value and one for the type
// itself, and makes variant and nil operands. Tests compare the printed lines, so they depend on
// the numbers of the run-time entries and on the order in which lines are emitted.
class VariantTest : public SemanticsTest {
 protected:
  // By default the member is read as an expression, with no arguments and no assigned value. Tests
  // of statements and assignments pass another mode.
  SemRef Member(SemRef base, const char* name, SemRef args = SemRef(), SemRef value = SemRef(),
                uint8_t mode = kRequireFunctionResult) {
    SemRef result;
    return ResolveVariantMember(result, base, NewSemIdentifier(QUORstring(name)), args, value, mode);
  }
  // There is no base value here, only the type's name, so members that need a variant to work on
  // are refused.
  SemRef TypeMember(const char* name, SemRef args = SemRef()) {
    SemRef result;
    return ResolveVariantTypeMember(result, NewSemIdentifier(QUORstring("Variant")), NewSemIdentifier(QUORstring(name)),
                                    args, SemRef(), kRequireFunctionResult);
  }
  SemRef V(const char* name) { return Var(name, DataType(kVariantType)); }
  SemRef Nil() { return Const(ConstantValue(0), DataType(kNilType)); }
};

TEST_F(VariantTest, ValueMembersCallTheirEntryWhateverTheirLetterCase) {
  // One expected text serves four spellings: both names lead to entry 66, and temporaries are
  // renumbered for each print.
  const char* const sameCall = "Argument v, - -> -\nCallIntrinsic i32 66, - -> t1\n";
  for (const char* name : {"IntegerValue", "Int32Value", "integervalue", "INT32VALUE"}) {
    SemRef value = Member(V("v"), name);
    EXPECT_EQ(Golden(value), sameCall) << name;
    EXPECT_EQ(value->GetType().GetMainType(), kSInt32Type);
  }
  EXPECT_EQ(Member(V("v"), "StringValue")->GetType().GetMainType(), kStringType);
  EXPECT_EQ(Member(V("v"), "IsNumeric")->GetType().GetMainType(), kBooleanType);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(VariantTest, EqualsConvertsItsArgumentToVariant) {
  SemRef value = Member(V("v"), "Equals", Int(4));
  // The conversion of 4 by entry 90 has an Argument line and a call of its own, so it is complete
  // before v and the converted t1 are passed to entry 65.
  EXPECT_EQ(Golden(value),
            "Unlock t1, - -> -\nArgument i32 4, - -> -\nCallIntrinsic i32 90, - -> t1\n"
            "Argument v, - -> -\nArgument t1, - -> -\nCallIntrinsic i32 65, - -> t2\n");
  EXPECT_EQ(value->GetType().GetMainType(), kBooleanType);
}

TEST_F(VariantTest, ConstantsCostNoCodeAndLeaveTheBaseUnevaluated) {
  SemRef call = NewSemCode(DataType(kVariantType));
  // This call line makes evaluation of the base visible: it would show up in the printed code if
  // the base were kept.
  call->AddLine(CallByName, nilTacAddr, nilTacAddr, call->GetAddr());
  SemRef value = Member(call, "TypeString");
  // Nothing is printed, so the base's call is gone and only the constant remains.
  EXPECT_EQ(Golden(value), "");
  EXPECT_EQ(OperandText(value), "i32 8");
  // Through the type, too, letter case does not matter.
  EXPECT_EQ(OperandText(TypeMember("typecolor")), "i32 16");
  EXPECT_EQ(OperandText(TypeMember("TypeNil")), "i32 0");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(VariantTest, RefusedMembersReportTheirError) {
  // Each case is wrapped in a function so that it compiles inside the loop, after the errors are
  // cleared, and not while the table is built. Equals takes exactly one argument: none gives error
  // 7, two give error 6. Assigning to Type gives 70, and using Hash as a statement gives 31.
  struct Case {
    std::function<SemRef()> compile;
    int error;
  } cases[] = {
      {[&] { return Member(V("v"), "Type", Int(1)); }, 6},
      {[&] { return Member(V("v"), "Equals"); }, 7},
      {[&] { return Member(V("v"), "Equals", AppendToList(Int(1), Int(2))); }, 6},
      {[&] { return Member(V("v"), "Type", SemRef(), Int(3), kProhibitFunctionResult); }, 70},
      {[&] { return Member(V("v"), "Hash", SemRef(), SemRef(), kProhibitFunctionResult); }, 31},
      {[&] { return Member(V("v"), "TypeNil", Int(1)); }, 6},
      {[&] { return Member(V("v"), "Nothing"); }, 11},
      // No type named Date is visible.
      {[&] { return Member(V("v"), "DateValue"); }, 11},
      {[&] { return TypeMember("IntegerValue"); }, 11},
      {[&] { return TypeMember("TypeString", Int(1)); }, 6},
  };
  for (const Case& c : cases) {
    Errors().clear();
    c.compile();
    // The count is asserted first because the next line indexes the list.
    ASSERT_EQ(Errors().size(), 1u) << c.error;
    EXPECT_EQ(Errors()[0].number, c.error);
  }
}

TEST_F(VariantTest, ArithmeticEvaluatesTheFirstOperandFirst) {
  // The two operands use different call lines, so the printed order shows which one was evaluated
  // first.
  SemRef left = NewSemCode(DataType(kVariantType));
  left->AddLine(CallByName, nilTacAddr, nilTacAddr, left->GetAddr());
  SemRef right = NewSemCode(DataType(kVariantType));
  right->AddLine(CallIndirect, nilTacAddr, nilTacAddr, right->GetAddr());
  SemRef sum = Binary(left, kOperatorAdd, right);
  // Both operands are evaluated before the first Argument line. A call inside the second operand
  // therefore never falls between the two arguments of entry 79.
  EXPECT_EQ(Golden(sum),
            "CallByName -, - -> t1\nCallIndirect -, - -> t2\n"
            "Argument t1, - -> -\nArgument t2, - -> -\nCallIntrinsic i32 79, - -> t3\n");
  EXPECT_EQ(sum->GetType().GetMainType(), kVariantType);
  // The entries run on from addition's 79, except that power is 86: entry 85 belongs to negation.
  const std::pair<uint32_t, int> operators[] = {{kOperatorSubtract, 80}, {kOperatorMultiply, 81},
                                                {kOperatorDivide, 82},   {kOperatorIntegerDivide, 83},
                                                {kOperatorModulo, 84},   {kOperatorPower, 86}};
  for (auto [op, intrinsic] : operators) {
    EXPECT_EQ(Golden(Binary(V("v"), op, V("w"))),
              "Argument v, - -> -\nArgument w, - -> -\nCallIntrinsic i32 " + std::to_string(intrinsic) + ", - -> t1\n");
  }
}

TEST_F(VariantTest, ComparisonsTestTheOrderValueAgainstZero) {
  // Entry 78 returns an order value that is below, equal to or above zero as v is to w. Greater
  // and greater-or-equal have no line of their own: they swap the operands of CmpLT and CmpLE.
  // With an order value of 1, v > w becomes 0 < 1, which is true.
  const std::pair<uint32_t, const char*> cases[] = {
      {kOperatorLess, "CmpLT t1, i32 0"},      {kOperatorEqual, "CmpEQ t1, i32 0"},
      {kOperatorGreater, "CmpLT i32 0, t1"},   {kOperatorNotEqual, "CmpNE t1, i32 0"},
      {kOperatorLessEqual, "CmpLE t1, i32 0"}, {kOperatorGreaterEqual, "CmpLE i32 0, t1"},
  };
  for (auto [op, line] : cases) {
    SemRef compared = Binary(V("v"), op, V("w"));
    EXPECT_EQ(Golden(compared),
              std::string("Argument v, - -> -\nArgument w, - -> -\nCallIntrinsic i32 78, - -> t1\n") + line + " -> t2\n");
    // The order value is an intermediate; the comparison as a whole is Boolean.
    EXPECT_EQ(compared->GetType().GetMainType(), kBooleanType);
  }
}

TEST_F(VariantTest, NilComparesThroughObjectToVariantInEitherOrder) {
  // Nil first becomes a variant through entry 98, in t1. The arguments then keep their source
  // order, t1 before v, because swapping them would reverse the sign of the order value.
  EXPECT_EQ(Golden(Binary(Nil(), kOperatorEqual, V("v"))),
            "Unlock t1, - -> -\nArgument nil, - -> -\nCallIntrinsic i32 98, - -> t1\n"
            "Argument t1, - -> -\nArgument v, - -> -\nCallIntrinsic i32 78, - -> t2\nCmpEQ t2, i32 0 -> t3\n");
  // With nil on the right its conversion still comes first, ahead of the Argument line for v, so
  // that its own call does not split the argument pair.
  EXPECT_EQ(Golden(Binary(V("v"), kOperatorNotEqual, Nil())),
            "Unlock t1, - -> -\nArgument nil, - -> -\nCallIntrinsic i32 98, - -> t1\n"
            "Argument v, - -> -\nArgument t1, - -> -\nCallIntrinsic i32 78, - -> t2\nCmpNE t2, i32 0 -> t3\n");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(VariantTest, LogicalAndUnaryOperatorsCallTheirEntries) {
  SemRef result;
  // The four calls share one result variable, so each returned value is printed before the next
  // call can overwrite it.
  EXPECT_EQ(Golden(ExprVariantAnd(result, V("v"), V("w"))), "Argument v, - -> -\nArgument w, - -> -\nCallIntrinsic i32 87, - -> t1\n");
  EXPECT_EQ(Golden(ExprVariantOr(result, V("v"), V("w"))), "Argument v, - -> -\nArgument w, - -> -\nCallIntrinsic i32 88, - -> t1\n");
  EXPECT_EQ(Golden(ExprVariantNot(result, V("v"))), "Argument v, - -> -\nCallIntrinsic i32 89, - -> t1\n");
  EXPECT_EQ(Golden(ExprVariantNegate(result, V("v"))), "Argument v, - -> -\nCallIntrinsic i32 85, - -> t1\n");
  // Exclusive or: (v Or w) And Not (v And w), each operand read once.
  SemRef left = V("v"), right = V("w");
  // Worked on plain integers 6 and 3: Or gives 7, And gives 2, Not 2 is -3, and 7 And -3 is 5,
  // which is 6 Xor 3. The Or result stays in t1 while t2 and t3 are computed, since the last call
  // needs it.
  SemRef exclusive = ExprXor(result, left, right);
  EXPECT_EQ(Golden(exclusive),
            "Argument v, - -> -\nArgument w, - -> -\nCallIntrinsic i32 88, - -> t1\n"
            "Argument v, - -> -\nArgument w, - -> -\nCallIntrinsic i32 87, - -> t2\n"
            "Argument t2, - -> -\nCallIntrinsic i32 89, - -> t3\n"
            "Argument t1, - -> -\nArgument t3, - -> -\nCallIntrinsic i32 87, - -> t4\n");
  EXPECT_EQ(exclusive->GetType().GetMainType(), kVariantType);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(VariantTest, AnUnknownOperatorIsRefused) {
  SemRef result;
  // The character is no operator the function knows. It reports error 12 once and still returns a
  // value, typed Boolean and without lines, so the caller does not receive null.
  SemRef value = ExprVariantBinaryOperator(result, V("v"), '&', V("w"));
  EXPECT_EQ(Golden(value), "");
  EXPECT_EQ(value->GetType().GetMainType(), kBooleanType);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].number, 12);
}

}  // namespace
