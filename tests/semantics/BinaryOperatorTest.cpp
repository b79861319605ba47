// Binary operators: the operation of each operator on each operand type,
// the line sequences of conversions, exchanged comparisons and strings,
// and the errors.
#include "SemanticsFixture.h"

namespace {

// Adds nothing to SemanticsTest; the derived name only groups these tests in a suite of their own.
class BinaryOperatorTest : public SemanticsTest {};

// The position of an operator here is its index into kInt and into OperatorRow::operations, and
// the loop that walks them counts to 13. A new operator therefore needs an entry at the same place
// in both tables and a higher bound; a changed order here would test operators against the wrong
// expectations.
const uint32_t kOperators[] = {kOperatorAdd,      kOperatorSubtract,  kOperatorMultiply,  kOperatorDivide,
                               kOperatorIntegerDivide, kOperatorModulo, kOperatorPower, kOperatorEqual,
                               kOperatorNotEqual, kOperatorLess,      kOperatorLessEqual, kOperatorGreater,
                               kOperatorGreaterEqual};

// The operation of the last line per operator, in kOperators order; "12"
// is the refusal, "" a cell the operand type never meets.
struct OperatorRow {
  MainType type;
  // A row written as {} leaves all 13 pointers null, and a null first cell makes the test take its
  // expectations from kInt. A row that fills its first cell must fill the other twelve too,
  // because each is then turned into a std::string, which a null pointer does not allow.
  const char* operations[13];
};

// "Div" stands twice because both divisions end in the same operation and differ only in the
// conversions before it. "CmpLT" and "CmpLE" also stand twice: greater and greater-or-equal are
// compiled as less and less-or-equal with the operands exchanged.
const char* const kInt[] = {"Add", "Sub", "Mul", "Div", "Div", "Modulo", "Power",
                            "CmpEQ", "CmpNE", "CmpLT", "CmpLE", "CmpLT", "CmpLE"};

// Both operands of a test have the type of the row. The numeric types share kInt; a pointer can be
// added, subtracted and compared in order, Boolean and color values can only be compared for
// equality, and class operands are refused even that.
const OperatorRow kRows[] = {
    {kSInt8Type, {}}, {kUInt8Type, {}}, {kSInt16Type, {}}, {kUInt16Type, {}}, {kSInt32Type, {}},
    {kUInt32Type, {}}, {kSInt64Type, {}}, {kUInt64Type, {}}, {kReal32Type, {}}, {kReal64Type, {}},
    {kCurrencyType, {}},
    {kPtrType, {"Add", "Sub", "12", "", "", "", "", "CmpEQ", "CmpNE", "CmpLT", "CmpLE", "CmpLT", "CmpLE"}},
    {kBooleanType, {"12", "12", "12", "", "", "", "", "CmpEQ", "CmpNE", "12", "12", "12", "12"}},
    {kColorType, {"12", "12", "12", "", "", "", "", "CmpEQ", "CmpNE", "12", "12", "12", "12"}},
    {kClassType, {"12", "12", "12", "", "", "", "", "12", "12", "12", "12", "12", "12"}},
};

// Code without lines gives "", which equals no operation name, so a missing operation fails the
// comparison instead of dereferencing a null tail.
std::string LastOperation(const SemRef& code) {
  TacLine* last = code->Code()->Tail();
  return last != nullptr ? TacOpName(last->op) : "";
}

TEST_F(BinaryOperatorTest, EachOperatorOnEachOperandType) {
  for (const OperatorRow& row : kRows) {
    for (int i = 0; i < 13; ++i) {
      // The first cell decides for the whole row. For kSInt8Type it is null, so i = 11 (greater)
      // expects kInt[11], "CmpLT"; for kBooleanType it is "12", so i = 11 reads the row itself and
      // expects the refusal.
      std::string expected = row.operations[0] != nullptr ? row.operations[i] : kInt[i];
      if (expected.empty()) continue;
      // Errors pile up across calls. Without this, the refusal of one operator would still be in
      // the list when the next one is checked.
      Errors().clear();
      SemRef code = Binary(Var("a", DataType(row.type)), kOperators[i], Var("b", DataType(row.type)));
      SCOPED_TRACE(TypeToName(DataType(row.type)).CString() + std::string(" operator ") + std::to_string(i));
      if (expected == "12") {
        // A refusal is exactly one error 12 without arguments, and the returned code must hold no
        // lines, so no half-built operation is left behind.
        EXPECT_EQ(Errors(), (std::vector<ReportedError>{{12, {}}}));
        EXPECT_EQ(Golden(code), "");
      } else {
        EXPECT_TRUE(Errors().empty());
        EXPECT_EQ(LastOperation(code), expected);
      }
    }
  }
}

TEST_F(BinaryOperatorTest, OperandAndResultTypesFollowTheOperator) {
  DataType i32(kSInt32Type), f64(kReal64Type), cur(kCurrencyType), ptr(kPtrType);
  // Compares whole line sequences, where the table test sees just the last line. Dividing two
  // Int32 values converts both first and gives kReal64Type in t3, while integer division of the
  // same operands needs one line; for doubles it is the other way round, as integer division and
  // modulo convert both and give kSInt32Type. Where one operand already has the common type, as
  // with Int32 < Int64, only the other is converted.
  struct Case {
    DataType left, right;
    uint32_t op;
    std::string lines;
    MainType result;
  } cases[] = {
      {i32, i32, kOperatorDivide, "Convert a, - -> t1\nConvert b, - -> t2\nDiv t1, t2 -> t3\n", kReal64Type},
      {i32, i32, kOperatorIntegerDivide, "Div a, b -> t1\n", kSInt32Type},
      {i32, i32, kOperatorModulo, "Modulo a, b -> t1\n", kSInt32Type},
      {f64, f64, kOperatorIntegerDivide, "Convert a, - -> t1\nConvert b, - -> t2\nDiv t1, t2 -> t3\n", kSInt32Type},
      {f64, f64, kOperatorModulo, "Convert a, - -> t1\nConvert b, - -> t2\nModulo t1, t2 -> t3\n", kSInt32Type},
      {f64, i32, kOperatorPower, "Convert b, - -> t1\nPower a, t1 -> t2\n", kReal64Type},
      {cur, cur, kOperatorIntegerDivide, "Convert a, - -> t1\nConvert b, - -> t2\nDiv t1, t2 -> t3\n", kSInt32Type},
      {cur, cur, kOperatorPower, "Convert a, - -> t1\nConvert b, - -> t2\nPower t1, t2 -> t3\n", kReal64Type},
      {ptr, ptr, kOperatorSubtract, "Sub a, b -> t1\n", kSInt32Type},
      {ptr, ptr, kOperatorAdd, "Add a, b -> t1\n", kPtrType},
      {i32, DataType(kSInt64Type), kOperatorLess, "Convert a, - -> t1\nCmpLT t1, b -> t2\n", kBooleanType},
      {i32, i32, kOperatorGreater, "CmpLT b, a -> t1\n", kBooleanType},
      {DataType(kColorType), DataType(kColorType), kOperatorEqual, "CmpEQ a, b -> t1\n", kBooleanType},
  };
  for (const Case& c : cases) {
    SemRef code = Binary(Var("a", c.left), c.op, Var("b", c.right));
    EXPECT_EQ(Golden(code), c.lines);
    // The expected lines are added to the message to tell which row failed, since the types alone
    // repeat between rows.
    EXPECT_EQ(code->GetType().GetMainType(), c.result) << c.lines;
  }
  // Nothing clears the list inside the loop, so this one check covers all the rows.
  EXPECT_TRUE(Errors().empty());
}

TEST_F(BinaryOperatorTest, GreaterThanPlacesTheRightOperandsCodeFirst) {
  DataType i32(kSInt32Type);
  SemRef left = Binary(Var("a", i32), kOperatorAdd, Var("c", i32));
  SemRef right = Binary(Var("b", i32), kOperatorAdd, Var("d", i32));
  // a + c >= b + d becomes b + d <= a + c, and the code of the right operand moves to the front
  // with it. The left sum was built first and still prints as t2, so the numbers follow the order
  // of the lines, not the order of creation.
  EXPECT_EQ(Golden(Binary(left, kOperatorGreaterEqual, right)), "Add b, d -> t1\nAdd a, c -> t2\nCmpLE t1, t2 -> t3\n");
}

// Code that the operator alone holds, of the operand type, takes the
// operation's line after its own lines instead of new code receiving them;
// code another handle shares keeps its own result. The lines are the same.
TEST_F(BinaryOperatorTest, OperatorContinuesOperandCodeItAloneHolds) {
  DataType i32(kSInt32Type);
  // Names the operand whose code object must come back as the result. For kNew no object is
  // expected, and the pointer check is skipped.
  enum Continued { kNew, kLeft, kRight };
  struct Case {
    uint32_t op;
    // True makes the operand an addition with a line of its own, false a plain variable without
    // lines.
    bool leftCode, rightCode;
    Continued continued;
    const char* golden;
  } cases[] = {
      {kOperatorSubtract, true, false, kLeft, "Add a, b -> t1\nSub t1, x -> t2\n"},
      {kOperatorMultiply, false, true, kRight, "Add c, d -> t1\nMul x, t1 -> t2\n"},
      {kOperatorSubtract, true, true, kLeft, "Add a, b -> t1\nAdd c, d -> t2\nSub t1, t2 -> t3\n"},
      {kOperatorGreaterEqual, true, true, kRight, "Add c, d -> t1\nAdd a, b -> t2\nCmpLE t1, t2 -> t3\n"},
      {kOperatorGreater, true, false, kNew, "Add a, b -> t1\nCmpLT y, t1 -> t2\n"},
      {kOperatorDivide, true, false, kNew, "Add a, b -> t1\nConvert t1, - -> t2\nConvert x, - -> t3\nDiv t2, t3 -> t4\n"},
  };
  // Builds a fresh operand on every call, which the loop needs because its second half moves the
  // operands away.
  auto operand = [&](bool code, const char* first, const char* second, const char* value) {
    return code ? Binary(Var(first, i32), kOperatorAdd, Var(second, i32)) : Var(value, i32);
  };
  for (const Case& c : cases) {
    // Only the kOperatorGreater row expects y in its lines; the other rows name their plain
    // operand x.
    const char* rightValue = c.op == kOperatorGreater ? "y" : "x";
    SemRef left = operand(c.leftCode, "a", "b", "x");
    SemRef right = operand(c.rightCode, "c", "d", rightValue);
    // The result addresses are saved before the operator runs. Had it continued code that left or
    // right still refers to, that operand's address would now be the operator's result, and a
    // later use of the operand would read the wrong value.
    TacAddr* leftResult = left->GetAddr();
    TacAddr* rightResult = right->GetAddr();
    SemRef shared;
    // Passing the handles without std::move keeps left and right as holders, so the operator must
    // put its lines into another object.
    ExprBinaryOperator(shared, left, c.op, right);
    EXPECT_EQ(Golden(shared), c.golden);
    EXPECT_TRUE(shared.Get() != left.Get() && shared.Get() != right.Get());
    EXPECT_EQ(left->GetAddr(), leftResult);
    EXPECT_EQ(right->GetAddr(), rightResult);

    left = operand(c.leftCode, "a", "b", "x");
    right = operand(c.rightCode, "c", "d", rightValue);
    // The raw pointer has to be taken before the move below hands the code over. It is used for
    // comparison only. With both operands holding code, subtraction continues the left one, but
    // greater-or-equal the right one, because the exchange puts that code first.
    SemBase* expected = c.continued == kLeft ? left.Get() : c.continued == kRight ? right.Get() : nullptr;
    SemRef alone;
    ExprBinaryOperator(alone, std::move(left), c.op, std::move(right));
    EXPECT_EQ(Golden(alone), c.golden);
    if (expected != nullptr) {
      EXPECT_EQ(alone.Get(), expected);
    }
    // Continued code must take on the type of the new result. In the greater-or-equal row the
    // returned object was an Int32 sum before and has to report kBooleanType now.
    EXPECT_EQ(alone->GetType().GetMainType(), IsComparisonOperator(c.op) ? kBooleanType
                                              : c.op == kOperatorDivide ? kReal64Type : kSInt32Type);
  }
  // And continues its left comparison's code the same way.
  SemRef less = Binary(Var("a", i32), kOperatorLess, Var("b", i32));
  // Taken before the move, since less no longer holds the code afterwards.
  SemBase* first = less.Get();
  SemRef both;
  ExprAnd(both, std::move(less), Binary(Var("c", i32), kOperatorLess, Var("d", i32)));
  EXPECT_EQ(both.Get(), first);
  // Either comparison being false jumps to L1, which stores 0; only when both hold does control
  // reach the store of 1 and jump over the other store to L2. Both paths write the same t3, so the
  // result is set whichever way the code runs.
  EXPECT_EQ(Golden(both),
            "CmpLT a, b -> t1\nIfEQI t1, bool 0 -> L1\nCmpLT c, d -> t2\nIfEQI t2, bool 0 -> L1\n"
            "Move bool 1, - -> t3\nJump -, - -> L2\nLabel L1, - -> -\nMove bool 0, - -> t3\nLabel L2, - -> -\n");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(BinaryOperatorTest, StringsCallTheRunTime) {
  DataType str(kStringType);
  EXPECT_EQ(Golden(Binary(Var("s", str), kOperatorAdd, Var("t", str))),
            "Unlock t1, - -> -\nArgument s, - -> -\nArgument t, - -> -\nCallIntrinsic i32 38, - -> t1\n");
  // The run time returns a number that is compared with 0, so the arguments stay in the order s, t
  // even for greater-or-equal. The exchange happens on the number instead: t1 >= 0 is written as 0
  // <= t1.
  EXPECT_EQ(Golden(Binary(Var("s", str), kOperatorGreaterEqual, Var("t", str))),
            "Argument s, - -> -\nArgument t, - -> -\nCallIntrinsic i32 37, - -> t1\nCmpLE i32 0, t1 -> t2\n");
  EXPECT_EQ(Golden(Binary(Var("s", str), kOperatorLess, Var("t", str))),
            "Argument s, - -> -\nArgument t, - -> -\nCallIntrinsic i32 37, - -> t1\nCmpLT t1, i32 0 -> t2\n");
  EXPECT_TRUE(Errors().empty());
  // The result is dropped because only the error matters. This comes after the check for an empty
  // list, which it would otherwise break.
  Binary(Var("s", str), kOperatorSubtract, Var("t", str));
  EXPECT_EQ(Errors(), (std::vector<ReportedError>{{12, {}}}));
}

TEST_F(BinaryOperatorTest, OperandsWithoutAnOperationReport) {
  DataType cstr(kExternalCStringType);
  // The error depends on where the operands fail. Types that cannot be brought together give 2
  // with both type names, an empty handle gives 1, and operands that have no addition give 12, as
  // two external C strings do although they are of one type.
  struct Case {
    SemRef left, right;
    ReportedError error;
  } cases[] = {
      {Var("a", DataType(kSInt32Type)), Var("s", DataType(kStringType)), {2, {"Int32", "String"}}},
      {Var("c", cstr), Var("d", cstr), {12, {}}},
      {SemRef(), Var("a", DataType(kSInt32Type)), {1, {}}},
      {Var("o", DataType(kObjectType)), Var("a", DataType(kSInt32Type)), {12, {}}},
  };
  for (const Case& c : cases) {
    Errors().clear();
    SemRef code = Binary(c.left, kOperatorAdd, c.right);
    EXPECT_EQ(Errors(), std::vector<ReportedError>{c.error});
    EXPECT_EQ(Golden(code), "");
  }
}

TEST_F(BinaryOperatorTest, BitwiseLinesConvertToTheCommonType) {
  SemRef result;
  // Only a is widened, as b already has the common type Int64, and the result takes that type
  // rather than the type of the left operand.
  ExprBitwiseOperator(result, Var("a", DataType(kSInt32Type)), Var("b", DataType(kSInt64Type)), BitAnd);
  EXPECT_EQ(Golden(result), "Convert a, - -> t1\nBitAnd t1, b -> t2\n");
  EXPECT_EQ(result->GetType().GetMainType(), kSInt64Type);
}

TEST_F(BinaryOperatorTest, CommonOperandTypes) {
  DataType byte(kUInt8Type);
  struct Case {
    DataType left, right;
    // kNoType means that the two types have no common type. Small integers do not simply take the
    // wider operand: UInt8 with UInt16 gives UInt32, and Int8 with UInt8 gives Int32. A Variant
    // yields to a String on either side, but with Nil the order matters, as the right operand's
    // type wins: Variant with Nil gives Nil, Nil with Variant gives Variant. Arrays need equal
    // element types.
    MainType common;
  } cases[] = {
      {byte, byte, kUInt8Type},
      {byte, DataType(kUInt16Type), kUInt32Type},
      {DataType(kSInt8Type), byte, kSInt32Type},
      {DataType(kUInt32Type), DataType(kSInt64Type), kSInt64Type},
      {DataType(kUInt64Type), DataType(kUInt32Type), kUInt64Type},
      {DataType(kUInt64Type), DataType(kSInt8Type), kSInt64Type},
      {DataType(kSInt32Type), DataType(kReal32Type), kReal64Type},
      {DataType(kCurrencyType), DataType(kCurrencyType), kCurrencyType},
      {DataType(kCurrencyType), DataType(kSInt32Type), kReal64Type},
      {DataType(kSInt32Type).MakeReference(), DataType(kReal64Type), kReal64Type},
      {DataType(kVariantType), DataType(kStringType), kStringType},
      {DataType(kStringType), DataType(kVariantType), kStringType},
      {DataType(kVariantType), DataType(kNilType), kNilType},
      {DataType(kNilType), DataType(kVariantType), kVariantType},
      {DataType(kExternalCStringType), DataType(kExternalPStringType), kStringType},
      {DataType(kStringType), DataType(kExternalCStringType), kStringType},
      {DataType(kSInt32Type), DataType(kPtrType), kPtrType},
      {DataType(kBooleanType), DataType(kSInt32Type), kNoType},
      {DataType(kColorType), DataType(kSInt32Type), kNoType},
      {DataType(kStringType), DataType(kSInt32Type), kNoType},
      {DataType(kSInt32Type).MakeArray(1), DataType(kSInt16Type).MakeArray(1), kNoType},
      {DataType(kSInt32Type).MakeArray(1), DataType(kSInt32Type).MakeArray(1), kArrayType},
  };
  for (const Case& c : cases) {
    // The message names both types in order, because some pairs are listed both ways round.
    EXPECT_EQ(CommonOperandType(c.left, c.right).GetMainType(), c.common)
        << TypeToName(c.left).CString() << " with " << TypeToName(c.right).CString();
  }
}

}  // namespace
