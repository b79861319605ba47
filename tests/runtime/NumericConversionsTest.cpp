// Numeric conversions: the defined edge results, and every truncation
// against the processor's own truncating conversions (cvttsd2si, fisttp),
// whose "integer indefinite" results are the defined out-of-range values.
#include <gtest/gtest.h>

#include <cmath>
#include <cfenv>
#include <cstring>
#include <limits>
#include <random>

#include "runtime/NumericConversions.h"

namespace {

int32_t ProcessorTruncate32(double x) {
  int32_t result;
  // The 32-bit output register selects the 32-bit form, which yields INT32_MIN for NaN and
  // anything out of range.
  asm("cvttsd2si %1, %0" : "=r"(result) : "x"(x));
  return result;
}

int64_t ProcessorTruncate64(double x) {
  int64_t result;
  // fisttpll pops the value that fldl pushed, so the x87 stack is left balanced. It can only store
  // to memory, hence the "m" operands.
  asm("fldl %1\n\tfisttpll %0" : "=m"(result) : "m"(x));
  return result;
}

// Doubles of every kind: random bit patterns (NaNs, infinities, huge and
// tiny values) and values near the integer ranges, fractions included.
double RandomDouble(std::mt19937_64& rng) {
  if (rng() & 1) {
    const uint64_t bits = rng();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
  }
  // Magnitudes stay below 2^69, which spreads values on both sides of 2^31, 2^32, 2^63 and 2^64.
  const int exponent = static_cast<int>(rng() % 70);
  // Dropping 11 bits leaves 53, as many as a double holds, so dividing by 2^53 is exact and never
  // reaches 1.
  const double unit = static_cast<double>(rng() >> 11) / 9007199254740992.0;  // [0, 1)
  return (rng() & 1 ? -1 : 1) * std::ldexp(unit, exponent);
}

TEST(NumericConversions, EdgeResults) {
  // The double 0.3 lies slightly below 0.3, so the product must be rounded to double, giving 3000,
  // before it is truncated. Truncating an extended-precision product would give 2999.
  EXPECT_EQ(RuntimeCvtReal64ToCurrency(0.3), 3000);
  EXPECT_EQ(RuntimeCvtReal64ToCurrency(1.23456), 12345);
  EXPECT_EQ(RuntimeCvtReal64ToCurrency(-1.23456), -12345);
  EXPECT_EQ(RuntimeCvtReal64ToCurrency(-0.00009), 0);
  EXPECT_EQ(RuntimeCvtReal64ToCurrency(1e300), INT64_MIN);
  EXPECT_EQ(RuntimeCvtCurrencyToSInt32(15000), 1);
  EXPECT_EQ(RuntimeCvtCurrencyToSInt32(-15000), -1);
  // Whole units are truncated first and then cut to their low 32 bits: -1.5 becomes -1, then
  // 0xFFFFFFFF.
  EXPECT_EQ(RuntimeCvtCurrencyToUInt32(-15000), 0xFFFFFFFFu);
  EXPECT_EQ(RuntimeCvtCurrencyToSInt32(INT64_C(429496729600000)), 0);  // 2^32 units: low bits
  EXPECT_EQ(RuntimeCvtCurrencyToSInt64(-19999), -1);
  EXPECT_EQ(RuntimeCvtCurrencyToUInt64(-10000), ~0ull);
  EXPECT_EQ(RuntimeCvtCurrencyToReal64(15000), 1.5);
  // Conversion to UInt32 keeps the low half of a 64-bit truncation. So -1.0 wraps, 2^32 gives 0,
  // and 1e30 gives 0 because the low half of INT64_MIN is zero.
  EXPECT_EQ(RuntimeCvtReal64ToUInt32(-1.0), 4294967295u);
  EXPECT_EQ(RuntimeCvtReal64ToUInt32(4294967296.0), 0u);
  EXPECT_EQ(RuntimeCvtReal64ToUInt32(1e30), 0u);
  // The signed conversion does not wrap: out of range gives INT32_MIN. The next two inputs are in
  // range once their fractions are dropped.
  EXPECT_EQ(RuntimeCvtReal64ToSInt32(3e9), INT32_MIN);
  EXPECT_EQ(RuntimeCvtReal64ToSInt32(-2147483648.9), INT32_MIN);
  EXPECT_EQ(RuntimeCvtReal64ToSInt32(2147483647.9), INT32_MAX);
  // This is 2^64 - 2048, the largest double below 2^64.
  EXPECT_EQ(RuntimeCvtReal64ToUInt64(18446744073709549568.0), 0xFFFFFFFFFFFFF800ull);
  EXPECT_EQ(RuntimeCvtReal64ToUInt64(9223372036854775808.0), 0x8000000000000000ull);
  EXPECT_EQ(RuntimeCvtReal64ToUInt64(1.5 * 9223372036854775808.0), 0xC000000000000000ull);
  EXPECT_EQ(RuntimeCvtReal64ToUInt64(-1.0), ~0ull);
  EXPECT_EQ(RuntimeCvtReal64ToUInt64(std::nan("")), 0x8000000000000000ull);
  EXPECT_EQ(RuntimeCvtReal64ToSInt64(-9223372036854775808.0), INT64_MIN);
  EXPECT_EQ(RuntimeCvtReal64ToSInt64(std::nan("")), INT64_MIN);
  EXPECT_EQ(RuntimeCvtReal32ToSInt32(-2.75f), -2);
  EXPECT_EQ(RuntimeCvtReal32ToUInt64(-1.0f), ~0ull);
  EXPECT_EQ(RuntimeCvtReal32ToCurrency(0.5f), 5000);
}

TEST(NumericConversions, IntegersToCurrencyAndDouble) {
  EXPECT_EQ(RuntimeCvtSInt32ToCurrency(INT32_MIN), INT64_C(-21474836480000));
  EXPECT_EQ(RuntimeCvtUInt32ToCurrency(0xFFFFFFFFu), INT64_C(42949672950000));
  // This is the largest magnitude of whole units whose product with 10000 still fits.
  EXPECT_EQ(RuntimeCvtSInt64ToCurrency(-922337203685477), INT64_C(-9223372036854770000));
  // Beyond +-922337203685477 the product wraps.
  EXPECT_EQ(RuntimeCvtSInt64ToCurrency(922337203685478),
            static_cast<int64_t>(922337203685478ull * 10000));
  // ~0 is -1 modulo 2^64, so the wrapped product reads as -10000.
  EXPECT_EQ(RuntimeCvtUInt64ToCurrency(~0ull), -10000);
  EXPECT_EQ(RuntimeCvtSInt32ToReal64(INT32_MIN), -2147483648.0);
  EXPECT_EQ(RuntimeCvtUInt32ToReal64(0xFFFFFFFFu), 4294967295.0);
  EXPECT_EQ(RuntimeCvtSInt64ToReal64(INT64_MIN), -9223372036854775808.0);
  // 2^53 + 1 lies midway between two doubles and rounds to the even one, 2^53.
  EXPECT_EQ(RuntimeCvtSInt64ToReal64(9007199254740993), 9007199254740992.0);
  EXPECT_EQ(RuntimeCvtUInt64ToReal64(~0ull), 18446744073709551616.0);
  EXPECT_EQ(RuntimeCvtUInt64ToReal64(0x8000000000000000ull), 9223372036854775808.0);
  EXPECT_EQ(RuntimeCvtUInt64ToReal64(12345), 12345.0);
}

TEST(NumericConversions, TruncationsAgreeWithTheProcessor) {
  constexpr double kTwo63 = 9223372036854775808.0;
  std::mt19937_64 rng(1);
  for (int i = 0; i < 50000; ++i) {
    const double x = RandomDouble(rng);
    ASSERT_EQ(RuntimeCvtReal64ToSInt32(x), ProcessorTruncate32(x)) << x;
    ASSERT_EQ(RuntimeCvtReal64ToSInt64(x), ProcessorTruncate64(x)) << x;
    ASSERT_EQ(RuntimeCvtReal64ToUInt32(x), static_cast<uint32_t>(ProcessorTruncate64(x))) << x;
    // fisttp covers only the signed range, so values from 2^63 up are lowered by 2^64, which keeps
    // the low 64 bits: 2^63 becomes -2^63, read back as 0x8000000000000000. NaN fails the
    // comparison and passes through unchanged.
    ASSERT_EQ(RuntimeCvtReal64ToUInt64(x),
              static_cast<uint64_t>(ProcessorTruncate64(x >= kTwo63 ? x - 2 * kTwo63 : x)))
        << x;
    ASSERT_EQ(RuntimeCvtReal64ToCurrency(x), ProcessorTruncate64(x * 10000.0)) << x;

    // Narrowing turns doubles too large for a float into infinities, so those are covered too.
    // Widening f again for the processor helpers is exact.
    const float f = static_cast<float>(x);
    ASSERT_EQ(RuntimeCvtReal32ToSInt32(f), ProcessorTruncate32(f)) << f;
    ASSERT_EQ(RuntimeCvtReal32ToSInt64(f), ProcessorTruncate64(f)) << f;
    ASSERT_EQ(RuntimeCvtReal32ToUInt32(f), static_cast<uint32_t>(ProcessorTruncate64(f))) << f;
    ASSERT_EQ(RuntimeCvtReal32ToCurrency(f), ProcessorTruncate64(f * 10000.0)) << f;
  }
}

TEST(NumericConversions, TruncationIgnoresTheCallersRoundingMode) {
  // The rounding mode outlives the test, so it is restored at the end. The checks in the loop are
  // non-fatal, since a fatal one would return before the restore.
  const int saved = std::fegetround();
  for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TONEAREST}) {
    std::fesetround(mode);
    // Under FE_DOWNWARD a conversion that obeyed the mode would give -3 here, and under FE_UPWARD
    // the next line would give 3.
    EXPECT_EQ(RuntimeCvtReal64ToSInt32(-2.5), -2) << mode;
    EXPECT_EQ(RuntimeCvtReal64ToSInt64(2.5), 2) << mode;
    EXPECT_EQ(RuntimeCvtReal32ToUInt64(-2.5f), ~0ull - 1) << mode;
    // A conversion that switches the mode internally must put it back.
    EXPECT_EQ(std::fegetround(), mode);
  }
  std::fesetround(saved);
}

}  // namespace
