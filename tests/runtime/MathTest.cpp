// Bitwise operations and the functions of Doubles, checked against the
// special values of IEEE 754 / C Annex F and the run-time's own rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/RuntimeMath.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// SameDouble compares exactly, so results such as ASin(1.0) must equal this double or its half to
// the last bit. Halving it adds no rounding.
const double kPi = 3.141592653589793;

// Equal including the sign of zero; any NaN matches any NaN.
::testing::AssertionResult SameDouble(double expected, double actual) {
  // NaN compares unequal even to itself, so this test must come before the comparison. The sign
  // and payload of a NaN are ignored.
  if (std::isnan(expected) && std::isnan(actual)) return ::testing::AssertionSuccess();
  // 0.0 == -0.0 is true, so only the sign bit tells the two zeros apart.
  if (expected == actual && std::signbit(expected) == std::signbit(actual))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual;
}

TEST(RuntimeMath, BitwiseOperationsCoverAll64Bits) {
  // The upper halves are non-zero and differ, so an operation that handled only the low 32 bits
  // would fail.
  const uint64_t a = 0xF0F0F0F0'12345678ull, b = 0x0FF00FF0'FFFF0000ull;
  EXPECT_EQ(BitwiseAnd(a, b), 0x00F000F0'12340000ull);
  EXPECT_EQ(BitwiseOr(a, b), 0xFFF0FFF0'FFFF5678ull);
  EXPECT_EQ(BitwiseXor(a, b), 0xFF00FF00'EDCB5678ull);
  // Xor with all ones inverts, which checks the topmost and the lowest bit.
  EXPECT_EQ(BitwiseXor(~0ull, 0x80000000'00000001ull), 0x7FFFFFFF'FFFFFFFEull);
}

struct UnaryCase {
  const char* name;
  double (*function)(double);
  double argument;
  double expected;
};

TEST(RuntimeMath, SpecialValuesOfTheFunctionsOfOneDouble) {
  // Round takes halves away from zero. 0.49999999999999994 is the largest double below 0.5, and
  // 4503599627370497 is 2^52 + 1. Adding 0.5 to either rounds up to the next integer, so a Round
  // built as Floor(x + 0.5) fails both. Abs keeps the sign of -0.0, while Sign turns -0.0 and NaN
  // into plain 0.0.
  const UnaryCase cases[] = {
      {"ACos", RuntimeACos, -1.0, kPi},
      {"ACos", RuntimeACos, 1.0, 0.0},
      {"ACos", RuntimeACos, 1.0000001, kNaN},
      {"ACos", RuntimeACos, -kInf, kNaN},
      {"ACos", RuntimeACos, kNaN, kNaN},
      {"ASin", RuntimeASin, -2.0, kNaN},
      {"ASin", RuntimeASin, 1.0, kPi / 2},
      {"ASin", RuntimeASin, -1.0, -kPi / 2},
      {"ASin", RuntimeASin, -0.0, -0.0},
      {"ATan", RuntimeATan, kInf, kPi / 2},
      {"ATan", RuntimeATan, -0.0, -0.0},
      {"Cos", RuntimeCos, 0.0, 1.0},
      {"Sin", RuntimeSin, -0.0, -0.0},
      {"Sin", RuntimeSin, kInf, kNaN},
      {"Tan", RuntimeTan, 0.0, 0.0},
      {"Exp", RuntimeExp, -kInf, 0.0},
      {"Exp", RuntimeExp, kInf, kInf},
      {"Exp", RuntimeExp, 0.0, 1.0},
      {"Log", RuntimeLog, 0.0, -kInf},
      {"Log", RuntimeLog, -1.0, kNaN},
      {"Log", RuntimeLog, 1.0, 0.0},
      {"Sqrt", RuntimeSqrt, -1.0, kNaN},
      {"Sqrt", RuntimeSqrt, -0.0, -0.0},
      {"Sqrt", RuntimeSqrt, 2.25, 1.5},
      {"Ceil", RuntimeCeil, -0.5, -0.0},
      {"Ceil", RuntimeCeil, 1.1, 2.0},
      {"Floor", RuntimeFloor, -0.0, -0.0},
      {"Floor", RuntimeFloor, -1.1, -2.0},
      {"Round", RuntimeRound, 2.5, 3.0},
      {"Round", RuntimeRound, -2.5, -3.0},
      {"Round", RuntimeRound, -0.4, -0.0},
      {"Round", RuntimeRound, 0.49999999999999994, 0.0},
      {"Round", RuntimeRound, 4503599627370497.0, 4503599627370497.0},
      {"Round", RuntimeRound, kNaN, kNaN},
      {"Abs", RuntimeAbs, -3.5, 3.5},
      {"Abs", RuntimeAbs, -0.0, -0.0},
      {"Abs", RuntimeAbs, -kInf, kInf},
      {"Abs", RuntimeAbs, kNaN, kNaN},
      {"Sign", RuntimeSign, -1e-300, -1.0},
      {"Sign", RuntimeSign, 7.0, 1.0},
      {"Sign", RuntimeSign, -0.0, 0.0},
      {"Sign", RuntimeSign, kNaN, 0.0},
  };
  // The check is non-fatal, so one wrong value does not hide the cases after it.
  for (const UnaryCase& c : cases)
    EXPECT_TRUE(SameDouble(c.expected, c.function(c.argument))) << c.name << "(" << c.argument << ")";
}

TEST(RuntimeMath, ATan2TakesYFirstAndKeepsTheQuadrant) {
  // A zero x still has a side: -0.0 counts as negative and gives pi, and the sign of y picks the
  // sign of the result.
  EXPECT_TRUE(SameDouble(kPi, RuntimeATan2(0.0, -0.0)));
  EXPECT_TRUE(SameDouble(-kPi, RuntimeATan2(-0.0, -0.0)));
  EXPECT_TRUE(SameDouble(-0.0, RuntimeATan2(-0.0, 0.0)));
  // With the arguments swapped this would be 0 instead of pi / 2.
  EXPECT_TRUE(SameDouble(kPi / 2, RuntimeATan2(1.0, 0.0)));
  // -3 * kPi / 4 may itself be rounded, so this check allows a few units in the last place.
  EXPECT_DOUBLE_EQ(RuntimeATan2(-1.0, -1.0), -3 * kPi / 4);
}

TEST(RuntimeMath, PowFollowsTheCLibrary) {
  // 1.0 / 3 is not an integer, so a negative base has no real result, not even -2.
  EXPECT_TRUE(SameDouble(kNaN, RuntimePow(-8.0, 1.0 / 3)));
  // An exponent of 0 or a base of 1 gives 1 even when the other argument is NaN.
  EXPECT_TRUE(SameDouble(1.0, RuntimePow(kNaN, 0.0)));
  EXPECT_TRUE(SameDouble(1.0, RuntimePow(1.0, kNaN)));
  EXPECT_TRUE(SameDouble(-8.0, RuntimePow(-2.0, 3.0)));
  EXPECT_TRUE(SameDouble(0.125, RuntimePow(2.0, -3.0)));
}

}  // namespace
