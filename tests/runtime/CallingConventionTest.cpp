// The entries as generated code calls them: argument words pushed through
// the call thunk, results read from EAX, EDX:EAX or ST0.
#include <gtest/gtest.h>

#include "engine/GeneratedCodeCall.h"
#include "runtime/Colors.h"
#include "runtime/Int64Arithmetic.h"
#include "runtime/NumericConversions.h"
#include "runtime/RuntimeMath.h"
#include "runtime/RuntimeRandom.h"

namespace {

// Turns an entry into the untyped address that the call thunk takes. The signature is lost here,
// so the chained argument calls must match the entry's parameters in order and width.
template <typename Function>
const void* Entry(Function* function) {
  return reinterpret_cast<const void*>(function);
}

// The x87 stack-top field; generated code expects it unchanged by a call.
unsigned X87StackTop() {
  uint16_t status;
  // The field occupies bits 11 to 13 of the status word: 0x3800 gives 7. Without volatile the
  // compiler could reuse an earlier reading, and the comparison around the calls would prove
  // nothing.
  asm volatile("fnstsw %0" : "=m"(status));
  return (status >> 11) & 7;
}

TEST(CallingConvention, SixtyFourBitArgumentsAndResults) {
  using Args = GeneratedCallArguments;
  // Currency counts ten-thousandths, so this is 1.5 * 2.0 = 3.0.
  EXPECT_EQ(Args().Int64(15000).Int64(20000).Call64(Entry(RuntimeMulCurrency)), 30000u);
  // The raw product, -10^19, does not fit 64 bits; only after the division by 10000 does it, so
  // the intermediate must be wider.
  EXPECT_EQ(Args().Int64(INT64_C(100000000000)).Int64(-INT64_C(100000000)).Call64(
                Entry(RuntimeMulCurrency)),
            static_cast<uint64_t>(-INT64_C(1000000000000000)));
  // The true quotient, 2^63, is one above the Int64 maximum; the entry returns INT64_MIN where a
  // plain division would overflow.
  EXPECT_EQ(Args().Int64(INT64_MIN).Int64(-1).Call64(Entry(RuntimeDivSInt64)),
            static_cast<uint64_t>(INT64_MIN));
  EXPECT_EQ(Args().Int64(1).Word(40).Call64(Entry(RuntimeShiftLeftInt64)), 1ull << 40);
  // Only the high half changes, so swapped argument or result words would show.
  EXPECT_EQ(Args().Int64(0x12345678'9ABCDEF0ull).Int64(0xFFFFFFFF'00000000ull).Call64(
                Entry(BitwiseXor)),
            0xEDCBA987'9ABCDEF0ull);
  EXPECT_EQ(Args().Single(-2.75f).Call64(Entry(RuntimeCvtReal32ToSInt64)),
            static_cast<uint64_t>(-2));
  EXPECT_EQ(Args().Int64(-15000).Call(Entry(RuntimeCvtCurrencyToSInt32)),
            static_cast<uint32_t>(-1));
}

TEST(CallingConvention, DoubleResultsComeBackInSt0) {
  using Args = GeneratedCallArguments;
  const unsigned top = X87StackTop();
  EXPECT_EQ(Args().Double(2.25).CallDouble(Entry(RuntimeSqrt)), 1.5);
  // The arguments are y, then x; in the other order the result would be 0.
  EXPECT_EQ(Args().Double(1.0).Double(0.0).CallDouble(Entry(RuntimeATan2)), 3.141592653589793 / 2);
  EXPECT_EQ(Args().Double(-3.0).CallDouble(Entry(RuntimeSign)), -1.0);
  EXPECT_EQ(Args().Double(2.0).Double(10.0).CallDouble(Entry(RuntimePow)), 1024.0);
  // 2^64 - 1 needs 64 significant bits and a double has 53, so it rounds up to 2^64.
  EXPECT_EQ(Args().Int64(~0ull).CallDouble(Entry(RuntimeCvtUInt64ToReal64)),
            18446744073709551616.0);
  EXPECT_EQ(Args().Int64(15000).CallDouble(Entry(RuntimeCvtCurrencyToReal64)), 1.5);
  EXPECT_DOUBLE_EQ(Args().Word(0x000000FF).CallDouble(Entry(readColorHue)), 2.0 / 3);
  // A result left on the x87 stack would lower the top by one per call, and the stack has only
  // eight registers.
  EXPECT_EQ(X87StackTop(), top);
}

TEST(CallingConvention, WordArgumentsAndResults) {
  using Args = GeneratedCallArguments;
  EXPECT_EQ(Args().Word(300).Word(static_cast<uint32_t>(-5)).Word(128).Call(Entry(RuntimeRGB)),
            0x00FF0080u);
  EXPECT_EQ(Args().Double(0.5).Double(1).Double(1).Call(Entry(RuntimeHSV)), 0x0000FFFFu);
  EXPECT_EQ(Args().Word(0x00123456).Call(Entry(readColorGreen)), 0x34u);
  // 3e9 exceeds the Int32 maximum; the entry answers with 0x80000000.
  EXPECT_EQ(Args().Double(3e9).Call(Entry(RuntimeCvtReal64ToSInt32)), 0x80000000u);
}

TEST(CallingConvention, RandomEntries) {
  using Args = GeneratedCallArguments;
  // srnd returns the seed it replaces, as the next line confirms, so the earlier one can be put
  // back at the end for other tests.
  const double saved = srnd(1);
  EXPECT_EQ(Args().Double(1).CallDouble(Entry(srnd)), 1.0);
  // One step from seed 1 gives 16807, which is below 2^20, so the mask leaves it whole and the
  // result is about 0.016.
  EXPECT_EQ(Args().CallDouble(Entry(rnd)), (16807 & 0xFFFFF) / 1048576.0);
  srnd(saved);
}

}  // namespace
