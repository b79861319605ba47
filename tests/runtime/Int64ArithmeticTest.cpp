// 64-bit and Currency arithmetic: random operands against the compiler's
// own 64-bit operators, currency against exact results computed by Python,
// and the defined results where the processor would fault.
#include <gtest/gtest.h>

#include <random>

#include "OracleTables.h"
#include "runtime/Int64Arithmetic.h"
#include "runtime/UInt128.h"

namespace {

// Operands of every magnitude, not only huge ones.
int64_t RandomOperand(std::mt19937_64& rng) {
  // The total shift is 64 - bits, split in two because shifting a 64-bit value by 64 is undefined
  // when bits is 0. With bits = 3 the value lies in 0 to 7. At most 63 bits survive, so the
  // negation below cannot overflow.
  const int bits = static_cast<int>(rng() % 64);
  const int64_t value = static_cast<int64_t>(rng() >> (63 - bits) >> 1);
  return (rng() & 1) ? -value : value;
}

TEST(Int64Arithmetic, AgreesWithNativeOperatorsOnRandomOperands) {
  std::mt19937_64 rng(2006);
  for (int i = 0; i < 20000; ++i) {
    const int64_t a = RandomOperand(rng), b = RandomOperand(rng);
    const uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
    // The expected product is formed unsigned because signed overflow is undefined. Its low 64
    // bits are the same either way.
    ASSERT_EQ(RuntimeMulSInt64(a, b), static_cast<int64_t>(ua * ub)) << a << " " << b;
    ASSERT_EQ(RuntimeMulUInt64(ua, ub), ua * ub);
    // Native division is undefined for these two pairs, so the loop skips them, and with them the
    // shift checks of that round. DivisionNeverFaults pins their results.
    if (b == 0 || (a == INT64_MIN && b == -1)) continue;
    ASSERT_EQ(RuntimeDivSInt64(a, b), a / b) << a << " " << b;
    ASSERT_EQ(RuntimeModSInt64(a, b), a % b) << a << " " << b;
    ASSERT_EQ(RuntimeDivUInt64(ua, ub), ua / ub);
    ASSERT_EQ(RuntimeModUInt64(ua, ub), ua % ub);
    // The count may be negative or above 63, where the native operators are undefined, so the
    // expected values mask it first.
    const int32_t count = static_cast<int32_t>(rng());
    ASSERT_EQ(RuntimeShiftLeftInt64(a, count), static_cast<int64_t>(ua << (count & 63)));
    ASSERT_EQ(RuntimeShiftRightInt64(a, count), a >> (count & 63));
  }
}

TEST(Int64Arithmetic, SignsOfQuotientAndRemainder) {
  // Quotients truncate toward zero and the remainder takes the dividend's sign: -7 = 2 * -3 + -1.
  EXPECT_EQ(RuntimeDivSInt64(-7, 2), -3);
  EXPECT_EQ(RuntimeModSInt64(-7, 2), -1);
  EXPECT_EQ(RuntimeDivSInt64(7, -2), -3);
  EXPECT_EQ(RuntimeModSInt64(7, -2), 1);
  EXPECT_EQ(RuntimeDivSInt64(-7, -2), 3);
  EXPECT_EQ(RuntimeModSInt64(-7, -2), -1);
}

TEST(Int64Arithmetic, DivisionNeverFaults) {
  // The true quotient 2^63 does not fit and wraps back to INT64_MIN.
  EXPECT_EQ(RuntimeDivSInt64(INT64_MIN, -1), INT64_MIN);
  EXPECT_EQ(RuntimeModSInt64(INT64_MIN, -1), 0);
  // A zero divisor gives quotient 0 and leaves the dividend as remainder, so a = q * b + r still
  // holds.
  EXPECT_EQ(RuntimeDivSInt64(-5, 0), 0);
  EXPECT_EQ(RuntimeModSInt64(-5, 0), -5);
  EXPECT_EQ(RuntimeDivUInt64(~0ull, 0), 0u);
  EXPECT_EQ(RuntimeModUInt64(~0ull, 0), ~0ull);
  EXPECT_EQ(RuntimeDivCurrency(15000, 0), 0);
  // -10000 is the Currency value -1.0, so this is the same wrap as above.
  EXPECT_EQ(RuntimeDivCurrency(INT64_MIN, -10000), INT64_MIN);
}

TEST(Int64Arithmetic, ShiftsUseTheLowSixBitsAndShiftRightIsArithmetic) {
  EXPECT_EQ(RuntimeShiftRightInt64(INT64_MIN, 63), -1);
  EXPECT_EQ(RuntimeShiftLeftInt64(1, 64), 1);
  // -1 & 63 is 63, which moves the one bit into the sign position.
  EXPECT_EQ(RuntimeShiftLeftInt64(1, -1), INT64_MIN);
  EXPECT_EQ(RuntimeShiftRightInt64(static_cast<int64_t>(0xF000000000000000ull), 4),
            static_cast<int64_t>(0xFF00000000000000ull));
}

// Divisors above 2^63 take the path where the shifted remainder carries
// out of 64 bits, which currency magnitudes never reach.
TEST(UInt128, DivisionUndoesMultiplicationForFullWidthOperands) {
  std::mt19937_64 rng(128);
  for (int i = 0; i < 20000; ++i) {
    // The | 1 keeps y from being zero. As extra is below y, dividing x * y + extra by y must give
    // exactly x.
    const uint64_t x = rng(), y = rng() | 1, extra = rng() % y;
    const UInt128 product = MultiplyWide(x, y);
    ASSERT_EQ(product.low, x * y);
    // The carry into the high half shows as a low sum smaller than one of its addends.
    const UInt128 withRemainder = {product.high + (product.low + extra < product.low),
                                   product.low + extra};
    const UInt128 quotient = DivideWide(withRemainder, y);
    ASSERT_EQ(quotient.high, 0u) << x << " " << y;
    ASSERT_EQ(quotient.low, x) << x << " " << y;
  }
  const UInt128 all = MultiplyWide(~0ull, ~0ull);  // (2^64 - 1)^2
  EXPECT_EQ(all.high, ~0ull - 1);
  EXPECT_EQ(all.low, 1u);
  // {1, 0} is 2^64, one more than the divisor, so the quotient is 1 with remainder 1.
  const UInt128 quotient = DivideWide({1, 0}, ~0ull);
  EXPECT_EQ(quotient.high, 0u);
  EXPECT_EQ(quotient.low, 1u);
  // Here the quotient needs its high half: 5 / 2 leaves 2, and the remaining 1 enters the low half
  // as 2^64, giving (2^64 + 7) / 2 = 2^63 + 3.
  const UInt128 wide = DivideWide({5, 7}, 2);
  EXPECT_EQ(wide.high, 2u);
  EXPECT_EQ(wide.low, 0x8000000000000003ull);
}

TEST(CurrencyArithmetic, KeepsFourDecimalsTruncatedTowardZero) {
  // Values are counts of 1/10000, so a product is divided by 10000: 15000 * 20000 / 10000 = 30000,
  // which is 3.0.
  EXPECT_EQ(RuntimeMulCurrency(15000, 20000), 30000);    // 1.5 x 2.0
  EXPECT_EQ(RuntimeMulCurrency(1, 5000), 0);             // 0.0001 x 0.5
  EXPECT_EQ(RuntimeMulCurrency(-1, 5000), 0);
  EXPECT_EQ(RuntimeDivCurrency(15000, 10000), 15000);    // 1.5 / 1.0
  EXPECT_EQ(RuntimeDivCurrency(75000, 20000), 37500);    // 7.5 / 2.0
  // The dividend is scaled before dividing: 10000 * 10000 / 30000 = 3333.
  EXPECT_EQ(RuntimeDivCurrency(10000, 30000), 3333);     // 1 / 3
  EXPECT_EQ(RuntimeDivCurrency(-10000, 30000), -3333);
}

// Both cases need an intermediate wider than a signed 64-bit integer: 10^11 * 10^8 is 10^19, and 4
// * 10^15 scaled by 10000 is 4 * 10^19, while 2^63 is about 9.22 * 10^18.
TEST(CurrencyArithmetic, ProductsBeyondTwoToThe63AreStillExact) {
  // 10,000,000.00 x 10,000.00 = 100,000,000,000: the raw product of the
  // counts is 10^23.
  EXPECT_EQ(RuntimeMulCurrency(INT64_C(100000000000), INT64_C(100000000)),
            INT64_C(1000000000000000));
  // 900,000,000,000 / 0.5 leaves the range only after the scaling would
  // have overflowed 64 bits.
  EXPECT_EQ(RuntimeDivCurrency(INT64_C(4000000000000000), 5000), INT64_C(8000000000000000));
}

TEST(CurrencyArithmetic, MultiplyAgreesWithExactIntegers) {
  // A failure prints the operands as raw counts, and the first one ends the test.
  for (const CurrencyCase& c : kCurrencyMultiplyCases)
    ASSERT_EQ(RuntimeMulCurrency(c.a, c.b), c.expected) << c.a << " x " << c.b;
}

TEST(CurrencyArithmetic, DivideAgreesWithExactIntegers) {
  for (const CurrencyCase& c : kCurrencyDivideCases)
    ASSERT_EQ(RuntimeDivCurrency(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

}  // namespace
