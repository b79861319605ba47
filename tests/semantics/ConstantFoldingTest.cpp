// Constant folding and typed constants: folded values against the values
// the run-time library's entries compute for the same operations, the
// cases left to run-time code, and the constant makers and readers.
#include <cmath>
#include <cstring>
#include <limits>

#include "SemanticsFixture.h"
#include "runtime/Int64Arithmetic.h"
#include "runtime/NumericConversions.h"
#include "runtime/RuntimeMath.h"

namespace {

// The makers here build typed constant operands from C++ values. The tests pass them through
// Binary, MakeSemConstant or the SemConstantAs readers and compare the outcome with the run-time
// entries or with expected text. A null Code() marks a fold; anything else means lines were
// generated.
class ConstantFoldingTest : public SemanticsTest {
 protected:
  // The constant takes the low word first, then the high word. The cast to unsigned before the
  // shift keeps the top bits plain: -1 gives 0xFFFFFFFF twice, and 2^32 + 5 gives 5 and 1.
  SemRef Int64(int64_t v) { return Const(ConstantValue(uint32_t(v), uint32_t(uint64_t(v) >> 32)), DataType(kSInt64Type)); }
  SemRef UInt64(uint64_t v) { return Const(ConstantValue(uint32_t(v), uint32_t(v >> 32)), DataType(kUInt64Type)); }
  // The word is stored as a signed pattern, so 4294967295 is held as -1. Only the type tells a
  // reader to take it as unsigned.
  SemRef UInt32(uint32_t v) { return Const(ConstantValue(int32_t(v)), DataType(kUInt32Type)); }
  SemRef Single(float v) {
    int32_t bits;
    // Copies the bit pattern instead of converting the number: 1.0f becomes 0x3F800000, not 1.
    std::memcpy(&bits, &v, 4);
    return Const(ConstantValue(bits), DataType(kReal32Type));
  }
};

// A folded operation: a plain constant value, no code.
void ExpectFolded(const SemRef& value) {
  // A fatal check ends only this helper, not the test that called it; here it keeps the two lines
  // below from using a null value.
  ASSERT_TRUE(value);
  EXPECT_EQ(value->Code(), nullptr);
  EXPECT_TRUE(value->IsConstant());
}

// Each table is crossed with itself, so the limits meet 0, each other and, for the signed values,
// -1.
const int64_t kSInt64Values[] = {0, 1, -1, 7, -7, 2, -2, INT64_MIN, INT64_MAX, 0x123456789ABLL, -1000000007LL};
const uint64_t kUInt64Values[] = {0, 1, 2, 7, 0xFFFFFFFFull, 0x8000000000000000ull, ~0ull, 0x123456789ABCDEFull};

TEST_F(ConstantFoldingTest, SixtyFourBitFoldsEqualTheRunTimeEntries) {
  for (int64_t a : kSInt64Values) {
    for (int64_t b : kSInt64Values) {
      // Names the operand pair in the failure messages raised inside the loop body.
      SCOPED_TRACE(std::to_string(a) + " op " + std::to_string(b));
      // Products that overflow are included, such as INT64_MAX times 7. The fold must give what
      // the run-time entry gives.
      SemRef product = Binary(Int64(a), kOperatorMultiply, Int64(b));
      ExpectFolded(product);
      EXPECT_EQ(SemConstantAsSInt64(product), RuntimeMulSInt64(a, b));
      SemRef quotient = Binary(Int64(a), kOperatorIntegerDivide, Int64(b));
      SemRef remainder = Binary(Int64(a), kOperatorModulo, Int64(b));
      // Both operations must leave code here. The continue also keeps the run-time division
      // entries below from being called with a zero divisor.
      if (b == 0) {
        // The run time decides a zero divisor.
        EXPECT_EQ(Golden(quotient), "Div i64 " + std::to_string(a) + ", i64 0 -> t1\n");
        EXPECT_NE(remainder->Code(), nullptr);
        continue;
      }
      // The pair INT64_MIN and -1, whose true quotient does not fit, reaches this check too and
      // must fold to the value of the run-time entry.
      EXPECT_EQ(SemConstantAsSInt64(quotient), RuntimeDivSInt64(a, b));
      EXPECT_EQ(SemConstantAsSInt64(remainder), RuntimeModSInt64(a, b));
      // Power of two integers folds to a Double, so both sides are converted before the run-time
      // call.
      EXPECT_EQ(SemConstantAsDouble(Binary(Int64(a), kOperatorPower, Int64(b))),
                RuntimePow(static_cast<double>(a), static_cast<double>(b)));
    }
  }
  for (uint64_t a : kUInt64Values) {
    for (uint64_t b : kUInt64Values) {
      SCOPED_TRACE(std::to_string(a) + " uop " + std::to_string(b));
      EXPECT_EQ(SemConstantAsUInt64(Binary(UInt64(a), kOperatorMultiply, UInt64(b))), RuntimeMulUInt64(a, b));
      // The / operator works in floating point, even for two integers, and so has a result for a
      // zero divisor as well.
      double quotient = RuntimeCvtUInt64ToReal64(a) / RuntimeCvtUInt64ToReal64(b);
      double folded = SemConstantAsDouble(Binary(UInt64(a), kOperatorDivide, UInt64(b)));
      // 0 / 0 is NaN, which equals nothing, itself included, so that case needs its own test.
      EXPECT_TRUE(folded == quotient || (std::isnan(folded) && std::isnan(quotient)));
      // The floating quotient is already checked; only the integer operations and the comparison
      // below are skipped for zero.
      if (b == 0) continue;
      EXPECT_EQ(SemConstantAsUInt64(Binary(UInt64(a), kOperatorIntegerDivide, UInt64(b))), RuntimeDivUInt64(a, b));
      EXPECT_EQ(SemConstantAsUInt64(Binary(UInt64(a), kOperatorModulo, UInt64(b))), RuntimeModUInt64(a, b));
      // A folded comparison yields one of the two shared Boolean operands, so comparing addresses
      // is enough. 0x8000000000000000 against 1 would come out wrong if the values were read as
      // signed.
      EXPECT_EQ(Binary(UInt64(a), kOperatorLess, UInt64(b))->GetAddr(), a < b ? gTrue : gFalse);
    }
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ConstantFoldingTest, ThirtyTwoBitFoldsWrapAndReadUnsignedAsUnsigned) {
  struct Case {
    SemRef left;
    uint32_t op;
    SemRef right;
    // Type prefix and value as OperandText prints them, so a result of the wrong type fails even
    // when its number is right. Two Singles divided, for example, must give an f64.
    std::string folded;
  } cases[] = {
      {Int(2147483647), kOperatorAdd, Int(1), "i32 -2147483648"},
      {Int(INT32_MIN), kOperatorSubtract, Int(1), "i32 2147483647"},
      {Int(65537), kOperatorMultiply, Int(65537), "i32 131073"},
      {Int(-3), kOperatorGreaterEqual, Int(-3), "bool 1"},
      {Int(-3), kOperatorGreater, Int(2), "bool 0"},
      {Int64(2147483647), kOperatorAdd, Int64(1), "i64 2147483648"},
      {Int(7), kOperatorIntegerDivide, Int(2), "i32 3"},
      {Int(-7), kOperatorIntegerDivide, Int(2), "i32 -3"},
      {Int(-7), kOperatorModulo, Int(2), "i32 -1"},
      {Int(7), kOperatorModulo, Int(-2), "i32 1"},
      {Int(INT32_MIN), kOperatorIntegerDivide, Int(-1), "i32 -2147483648"},
      {Int(INT32_MIN), kOperatorModulo, Int(-1), "i32 0"},
      {Int(7), kOperatorDivide, Int(2), "f64 3.5"},
      {Int(1), kOperatorDivide, Int(0), "f64 inf"},
      {Int(2), kOperatorPower, Int(10), "f64 1024"},
      {UInt32(4294967295u), kOperatorIntegerDivide, UInt32(2), "u32 2147483647"},
      {UInt32(4294967295u), kOperatorModulo, UInt32(10), "u32 5"},
      {UInt32(4294967295u), kOperatorDivide, UInt32(1), "f64 4294967295"},
      {UInt32(4294967295u), kOperatorAdd, UInt32(1), "u32 0"},
      {UInt32(4294967295u), kOperatorGreater, UInt32(1), "bool 1"},
      // Mixed with Int32 the common type is Int32: the run time reads the bits signed.
      {UInt32(4294967295u), kOperatorIntegerDivide, Int(2), "i32 0"},
      {UInt32(4294967295u), kOperatorLess, Int(0), "bool 1"},
      {UInt32(4294967295u), kOperatorAdd, Real(0.5), "f64 4294967295.5"},
      {UInt64(0x8000000000000000ull), kOperatorAdd, Real(0), "f64 9.223372036854776e+18"},
      {Int(3), kOperatorLess, Int(5), "bool 1"},
      {Real(7.9), kOperatorIntegerDivide, Real(2.0), "i32 3"},
      {Real(-7.9), kOperatorModulo, Real(2.0), "i32 -1"},
      {Real(std::nan("")), kOperatorEqual, Real(1), "bool 0"},
      {Real(std::nan("")), kOperatorLessEqual, Real(std::nan("")), "bool 0"},
      {Real(std::nan("")), kOperatorNotEqual, Real(1), "bool 1"},
      {Single(1.0f), kOperatorDivide, Single(3.0f), "f64 0.3333333333333333"},
      {Single(1.5f), kOperatorAdd, Int(1), "f64 2.5"},
      {Str("ab"), kOperatorAdd, Str("cd"), "str \"abcd\""},
      {Str("abc"), kOperatorEqual, Str("ABC"), "bool 1"},
      {Str("abc"), kOperatorLess, Str("abd"), "bool 1"},
      {NewSemValue(gTrue), kOperatorEqual, NewSemValue(gTrue), "bool 1"},
      {Const(ConstantValue(0x102030), DataType(kColorType)), kOperatorNotEqual,
       Const(ConstantValue(0x102030), DataType(kColorType)), "bool 0"},
  };
  for (const Case& c : cases) {
    SemRef value = Binary(c.left, c.op, c.right);
    ExpectFolded(value);
    EXPECT_EQ(OperandText(value), c.folded);
  }
  EXPECT_TRUE(Errors().empty());
}

// A zero divisor, a float quotient beyond 32 bits, types without a reader
// and operators a class lacks compile to run-time code.
TEST_F(ConstantFoldingTest, WhatTheFoldLeavesToTheRunTime) {
  // Built from a low and a high word like the 64-bit integers. Currency addition is not folded,
  // and multiplication by an Int32 goes through a Double.
  SemRef cur = Const(ConstantValue(30000u, 0u), DataType(kCurrencyType));
  struct Case {
    SemRef left;
    uint32_t op;
    SemRef right;
    // Left empty where only the presence of code is checked, not its text.
    std::string lines;
  } cases[] = {
      {Int(7), kOperatorModulo, Int(0), "Modulo i32 7, i32 0 -> t1\n"},
      {Int(-7), kOperatorIntegerDivide, Int(0), "Div i32 -7, i32 0 -> t1\n"},
      {UInt32(7), kOperatorIntegerDivide, UInt32(0), "Div u32 7, u32 0 -> t1\n"},
      {Real(7.5), kOperatorIntegerDivide, Real(0.5), "Div i32 7, i32 0 -> t1\n"},
      {Real(-2147483648.0), kOperatorIntegerDivide, Real(-1), "Div i32 -2147483648, i32 -1 -> t1\n"},
      {Const(ConstantValue(3), DataType(kSInt16Type)), kOperatorAdd, Const(ConstantValue(4), DataType(kSInt16Type)),
       "Add i16 3, i16 4 -> t1\n"},
      {cur, kOperatorAdd, cur, "Add cur 30000, cur 30000 -> t1\n"},
      {cur, kOperatorMultiply, Int(2), "Convert cur 30000, - -> t1\nMul t1, f64 2 -> t2\n"},
      {Str("abc"), kOperatorSubtract, Str("ABC"), ""},
  };
  for (const Case& c : cases) {
    SemRef value = Binary(c.left, c.op, c.right);
    // Stops the test if the case was folded after all; the expected lines in the message tell
    // which case it was.
    ASSERT_NE(value->Code(), nullptr) << c.lines;
    if (!c.lines.empty()) {
      EXPECT_EQ(Golden(value), c.lines);
    }
  }
  // The list is not cleared inside the loop, so this also proves that the string subtraction is
  // the only case that reports an error.
  EXPECT_EQ(Errors(), (std::vector<ReportedError>{{12, {}}}));
  // True + True is not folded; Boolean addition is refused.
  Errors().clear();
  // The result is dropped, since only the reported error matters.
  Binary(NewSemValue(gTrue), kOperatorAdd, NewSemValue(gTrue));
  EXPECT_EQ(Errors(), (std::vector<ReportedError>{{12, {}}}));
}

TEST_F(ConstantFoldingTest, FloatQuotientsTruncateAsTheRunTimeConverts) {
  const double values[] = {7.9, -7.9, 2.0, -2.0, 3e9, -3e9, 0.5, 1e300, -0.0, std::nan(""), INFINITY};
  for (double a : values) {
    for (double b : values) {
      int32_t ta = RuntimeCvtReal64ToSInt32(a), tb = RuntimeCvtReal64ToSInt32(b);
      SemRef q = Binary(Real(a), kOperatorIntegerDivide, Real(b));
      // These are the divisions that C++ leaves undefined, so they must not reach the / and %
      // below. The fold has to leave them as code; 0.5 as divisor, truncated to 0, is one such
      // case.
      if (tb == 0 || (ta == INT32_MIN && tb == -1)) {
        EXPECT_NE(q->Code(), nullptr);
        continue;
      }
      EXPECT_EQ(SemConstantAsSInt64(q), ta / tb) << a << " \\ " << b;
      EXPECT_EQ(SemConstantAsSInt64(Binary(Real(a), kOperatorModulo, Real(b))), ta % tb) << a << " Mod " << b;
    }
  }
}

TEST_F(ConstantFoldingTest, ConstantMakersNarrowAsTheRunTimeConverts) {
  DataType i32(kSInt32Type), u32(kUInt32Type), i64(kSInt64Type), u64(kUInt64Type), f32(kReal32Type),
      f64(kReal64Type);
  // The Int32 is widened with its sign before it is read as unsigned, which sets all 64 bits.
  EXPECT_EQ(OperandText(MakeSemConstant(int32_t{-1}, u64, nullptr)), "u64 18446744073709551615");
  // Integer narrowing keeps the low word: 2^32 + 5 leaves 5.
  EXPECT_EQ(OperandText(MakeSemConstant((int64_t{1} << 32) + 5, i32, nullptr)), "i32 5");
  EXPECT_EQ(OperandText(MakeSemConstant(2.9, i32, nullptr)), "i32 2");
  EXPECT_EQ(OperandText(MakeSemConstant(-2.9, i32, nullptr)), "i32 -2");
  // A value out of range, like NaN on the next line, gives the lowest integer of the target type
  // instead of wrapping.
  EXPECT_EQ(OperandText(MakeSemConstant(3e9, i32, nullptr)), "i32 -2147483648");
  EXPECT_EQ(OperandText(MakeSemConstant(std::nan(""), i64, nullptr)), "i64 -9223372036854775808");
  // 0.1 is rounded to the nearest Single, and the longer digits show that rounded value.
  EXPECT_EQ(OperandText(MakeSemConstant(0.1, f32, nullptr)), "f32 0.10000000149011612");
  // The source is read as unsigned. Read as signed, the same bits would give -1.
  EXPECT_EQ(OperandText(MakeSemConstant(~uint64_t{0}, f64, nullptr)), "f64 1.8446744073709552e+19");
  EXPECT_EQ(OperandText(MakeSemConstant(~uint64_t{0}, f32, nullptr)), "f32 1.8446744073709552e+19");
  // 2^53 + 1 has no exact Double and rounds to the even neighbour 2^53.
  EXPECT_EQ(OperandText(MakeSemConstant((int64_t{1} << 53) + 1, f64, nullptr)), "f64 9007199254740992");
  // Unsigned targets take the run time's rule, not the signed limit.
  const double reals[] = {3e9, -1.0, 4294967296.5, 1e19, -1e19, 1e30, std::nan(""), 2.5};
  // Each value is made in four integer types and read back in 64 bits. 3e9 fits UInt32 but not
  // Int32, so the signed and unsigned rules part there.
  for (double d : reals) {
    EXPECT_EQ(SemConstantAsUInt64(MakeSemConstant(d, u32, nullptr)), RuntimeCvtReal64ToUInt32(d)) << d;
    EXPECT_EQ(SemConstantAsUInt64(MakeSemConstant(d, u64, nullptr)), RuntimeCvtReal64ToUInt64(d)) << d;
    EXPECT_EQ(SemConstantAsSInt64(MakeSemConstant(d, i32, nullptr)), RuntimeCvtReal64ToSInt32(d)) << d;
    EXPECT_EQ(SemConstantAsSInt64(MakeSemConstant(d, i64, nullptr)), RuntimeCvtReal64ToSInt64(d)) << d;
  }
  // One shared operand per Int32 value; other numbers are made anew.
  EXPECT_EQ(MakeSemConstant(int32_t{9}, i32, nullptr)->GetAddr(), MakeSemConstant(int32_t{9}, i32, nullptr)->GetAddr());
  EXPECT_NE(MakeSemConstant(1.5, f64, nullptr)->GetAddr(), MakeSemConstant(1.5, f64, nullptr)->GetAddr());
}

TEST_F(ConstantFoldingTest, ReadersReadUnsignedConstantsAsUnsigned) {
  SemRef all = UInt32(4294967295u);
  EXPECT_EQ(SemConstantAsDouble(all), 4294967295.0);
  // Widened without a sign: the stored word is -1, yet the UInt32 type makes it 4294967295.
  EXPECT_EQ(SemConstantAsSInt64(all), 4294967295LL);
  EXPECT_EQ(SemConstantAsUInt64(all), 4294967295ull);
  EXPECT_EQ(SemConstantAsDouble(UInt64(0x8000000000000000ull)), 9223372036854775808.0);
  // Beyond the 64-bit range the signed reader gives the lowest value, and the unsigned reader
  // below gives the same bit pattern.
  EXPECT_EQ(SemConstantAsSInt64(Real(1e20)), INT64_MIN);
  EXPECT_EQ(SemConstantAsUInt64(Real(1e20)), 0x8000000000000000ull);
  // -1.5 truncates to -1, whose 64-bit pattern is all ones.
  EXPECT_EQ(SemConstantAsUInt64(Real(-1.5)), ~0ull);
  EXPECT_EQ(SemConstantAsUInt64(Real(9223372036854775808.0)), 0x8000000000000000ull);
  // The narrow types are held in a full word; the reader must keep the sign of an Int16 and must
  // not read the UInt8 255 as -1.
  EXPECT_EQ(SemConstantAsSInt64(Const(ConstantValue(-3), DataType(kSInt16Type))), -3);
  EXPECT_EQ(SemConstantAsSInt64(Const(ConstantValue(0xFF), DataType(kUInt8Type))), 255);
  // Must exist before the next call, so that the failed assertion is recorded and its text can be
  // compared. The reader then returns 0.
  AssertionCapture capture;
  EXPECT_EQ(SemConstantAsDouble(Const(ConstantValue(5u, 0u), DataType(kCurrencyType))), 0.0);
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"failed assertion: \rCurrency is not a numeric type"});
}

}  // namespace
