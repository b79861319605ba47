// And, Or, Xor, Not and unary minus: folding, the short-circuit and
// comparison sequences, the integer forms and the refusals.
#include "SemanticsFixture.h"

namespace {

// Each case hands operands to one operator function through Logical or Unary, then checks what
// comes back: the value itself when it folds, otherwise the instruction text from Golden, the
// result type and the recorded errors. Constants built by the fixture take the folding path, and
// Var operands force code to be emitted. Label numbers keep counting through a whole test, so the
// order of the expectations inside one test matters.
class LogicalUnaryTest : public SemanticsTest {
 protected:
  using Pair = SemRef& (*)(SemRef&, SemRef, SemRef);
  SemRef Logical(Pair op, SemRef left, SemRef right) {
    SemRef result;
    return op(result, std::move(left), std::move(right));
  }
  using Single = SemRef& (*)(SemRef&, SemRef&);
  // The operand is taken by value so that a temporary such as Int(5) can bind to the non-const
  // reference the operator wants. The caller's own handle is not replaced.
  SemRef Unary(Single op, SemRef operand) {
    SemRef result;
    return op(result, operand);
  }
  SemRef True() { return NewSemValue(gTrue); }
  SemRef False() { return NewSemValue(gFalse); }
};

TEST_F(LogicalUnaryTest, BooleanConstantsFoldWithoutLabels) {
  // Comparing addresses is stricter than comparing values: a fold must return the shared gFalse or
  // gTrue, not a new constant of equal value.
  EXPECT_EQ(Logical(ExprAnd, True(), False())->GetAddr(), gFalse);
  EXPECT_EQ(Logical(ExprOr, False(), True())->GetAddr(), gTrue);
  EXPECT_EQ(Logical(ExprXor, True(), True())->GetAddr(), gFalse);
  EXPECT_EQ(Logical(ExprXor, True(), False())->GetAddr(), gTrue);
  // The counter still stands at 1, so none of the four folds used up a label.
  EXPECT_EQ(mContext.mNextLabel, 1);
}

TEST_F(LogicalUnaryTest, BooleanCodeShortCircuitsAndAndOr) {
  DataType boolean(kBooleanType), i32(kSInt32Type);
  // A constant on the right is tested like a variable. Either test that finds 0 jumps to L1, which
  // stores 0; falling through both stores 1 and jumps past that to L2.
  EXPECT_EQ(Golden(Logical(ExprAnd, Var("b", boolean), True())),
            "IfEQI b, bool 0 -> L1\nIfEQI bool 1, bool 0 -> L1\nMove bool 1, - -> t1\nJump -, - -> L2\n"
            "Label L1, - -> -\nMove bool 0, - -> t1\nLabel L2, - -> -\n");
  // The right operand's code runs only when the left does not decide.
  SemRef call;
  // The comparison is built first, and its CmpLT must land after the first jump: with b nonzero,
  // control reaches L3 without comparing i and j. Labels go on from L3, while temporaries start at
  // t1 again.
  ExprBinaryOperator(call, Var("i", i32), kOperatorLess, Var("j", i32));
  EXPECT_EQ(Golden(Logical(ExprOr, Var("b", boolean), call)),
            "IfNEI b, bool 0 -> L3\nCmpLT i, j -> t1\nIfNEI t1, bool 0 -> L3\nMove bool 0, - -> t2\n"
            "Jump -, - -> L4\nLabel L3, - -> -\nMove bool 1, - -> t2\nLabel L4, - -> -\n");
  // Xor is two equality tests on one temporary. With b = 1, 1 == 1 gives 1 and 1 == 0 gives 0;
  // with b = 0, the steps give 0 and then 1.
  EXPECT_EQ(Golden(Logical(ExprXor, True(), Var("b", boolean))), "CmpEQ bool 1, b -> t1\nCmpEQ t1, bool 0 -> t1\n");
  EXPECT_EQ(Golden(Logical(ExprAnd, Var("i", i32), Var("j", i32))), "BitAnd i, j -> t1\n");
  // The first 20 characters cover just the read through the reference and the start of the first
  // jump, which shows that the Peek comes before the test.
  EXPECT_EQ(Golden(Logical(ExprOr, Var("r", boolean.MakeReference()), False())).substr(0, 20), "Peek r, - -> t1\nIfNE");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(LogicalUnaryTest, XorOfObjectsIsRefused) {
  DataType object(kObjectType);
  struct Case {
    Pair op;
    SemRef left, right;
    int error;
  } cases[] = {
      {ExprXor, Var("o", object), NewSemValue(gTrue), 12},
      {ExprOr, Var("o", object), Var("p", object), 12},
      {ExprAnd, SemRef(), True(), 1},
  };
  for (const Case& c : cases) {
    // Clearing per row lets the exact comparison below demand one error, without arguments, from
    // this row alone.
    Errors().clear();
    SemRef value = Logical(c.op, c.left, c.right);
    EXPECT_EQ(Errors(), (std::vector<ReportedError>{{c.error, {}}}));
    EXPECT_EQ(Golden(value), "");
  }
}

// Integer Not flips the bits at the operand's width: 5 becomes -6 as i32 and 4294967290, which is
// 2^32 - 6, as u32. The 64-bit constants are given low word first. Negating the smallest i32 or
// i64 wraps to the same value, and 0.0 must keep its new sign as -0.
TEST_F(LogicalUnaryTest, NotAndMinusFoldConstantsWithinTheirType) {
  struct Case {
    Single op;
    SemRef operand;
    std::string folded;
  } cases[] = {
      {ExprNot, NewSemValue(gTrue), "bool 0"},
      {ExprNot, NewSemValue(gFalse), "bool 1"},
      {ExprNot, Int(5), "i32 -6"},
      {ExprNot, Const(ConstantValue(5), DataType(kUInt32Type)), "u32 4294967290"},
      {ExprNot, Const(ConstantValue(5u, 0u), DataType(kUInt64Type)), "u64 18446744073709551610"},
      {ExprNegate, Int(INT32_MIN), "i32 -2147483648"},
      {ExprNegate, Const(ConstantValue(0u, 0x80000000u), DataType(kSInt64Type)), "i64 -9223372036854775808"},
      {ExprNegate, Real(0.0), "f64 -0"},
      {ExprNegate, Const(ConstantValue(0x3FC00000), DataType(kReal32Type)), "f32 -1.5"},
  };
  for (const Case& c : cases) {
    SemRef value = Unary(c.op, c.operand);
    EXPECT_EQ(value->Code(), nullptr);
    EXPECT_EQ(OperandText(value), c.folded);
  }
  EXPECT_TRUE(Errors().empty());
}

// An i16 constant is not folded by Not and emits BitNot. Negating a u32 variable yields i32, while
// a u32 constant is refused with 12. A refused variable still emits its instruction, but a refused
// constant emits none. A missing operand reports 1, with a Boolean result for Not and no type for
// minus.
TEST_F(LogicalUnaryTest, NotAndMinusOnVariables) {
  DataType i32(kSInt32Type);
  struct Case {
    Single op;
    SemRef operand;
    std::string lines;
    MainType result;
    std::vector<ReportedError> errors;
  } cases[] = {
      {ExprNot, Const(ConstantValue(5), DataType(kSInt16Type)), "BitNot i16 5, - -> t1\n", kSInt16Type, {}},
      {ExprNot, Var("b", DataType(kBooleanType)), "CmpEQ b, bool 0 -> t1\n", kBooleanType, {}},
      {ExprNot, Var("r", i32.MakeReference()), "Peek r, - -> t1\nBitNot t1, - -> t2\n", kSInt32Type, {}},
      {ExprNot, Var("x", DataType(kReal64Type)), "CmpEQ x, bool 0 -> t1\n", kBooleanType,
       {{2, {"Boolean", "Double"}}}},
      {ExprNegate, Var("u", DataType(kUInt32Type)), "Neg u, - -> t1\n", kSInt32Type, {}},
      {ExprNegate, Var("c", DataType(kCurrencyType)), "Neg c, - -> t1\n", kCurrencyType, {}},
      {ExprNegate, Var("f", DataType(kBooleanType)), "Neg f, - -> t1\n", kBooleanType, {{12, {}}}},
      {ExprNegate, Const(ConstantValue(5), DataType(kUInt32Type)), "", kUInt32Type, {{12, {}}}},
      {ExprNegate, NewSemValue(gTrue), "", kBooleanType, {{12, {}}}},
      {ExprNegate, SemRef(), "", kNoType, {{1, {}}}},
      {ExprNot, SemRef(), "", kBooleanType, {{1, {}}}},
  };
  for (const Case& c : cases) {
    Errors().clear();
    SemRef value = Unary(c.op, c.operand);
    EXPECT_EQ(Golden(value), c.lines);
    EXPECT_EQ(value->GetType().GetMainType(), c.result) << c.lines;
    EXPECT_EQ(Errors(), c.errors) << c.lines;
  }
}

TEST_F(LogicalUnaryTest, PassThroughKeepsTheValue) {
  SemRef value = Var("a", DataType(kSInt32Type));
  // The pointers are compared, so an equal copy of the value would fail.
  EXPECT_EQ(Unary(ExprPassThrough, value).Get(), value.Get());
}

}  // namespace
