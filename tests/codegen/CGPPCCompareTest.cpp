// CGPPC comparisons: the compare forms read back through LLVM's decoder, and
// the values each sequence leaves, run on the test-side evaluator against
// the comparison computed in C++.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>

#include "PPCEvaluator.h"
#include "support/AssertionCapture.h"

namespace {

// Checks comparisons in two ways: exact listings pin down the instruction sequence chosen, and
// evaluator runs check the Boolean byte it stores. For the value tests the code is generated once
// per operator and type, then run on a fresh machine for each pair of operands and judged by
// Expected, which applies the C++ operator to the same values. These four operators drive the
// value tests. Operands are placed in the frame before a run and the result is read back from the
// frame after it.
constexpr uint8_t kCompareOps[] = {CmpEQ, CmpNE, CmpLT, CmpLE};

template <typename T>
bool Expected(uint8_t op, T a, T b) {
  // T decides the order: -1 < 7 holds for int32_t, but the same bits as uint32_t are 4294967295
  // and it does not. The default branch stands for CmpLE, so an operator added to the list needs
  // its own case here.
  switch (op) {
    case CmpEQ:
      return a == b;
    case CmpNE:
      return a != b;
    case CmpLT:
      return a < b;
    default:
      return a <= b;
  }
}

// Operands sit at offsets 0 and 8, which leaves room for a 64-bit value in each before the results
// begin.
class CGPPCCompareTest : public PPCValueTest {
 protected:
  // The Boolean results land at frame offset 16 and after.
  static constexpr int32_t kResultOffset = 16;

  Listing CompareCode(uint8_t op, MainType type) {
    return CodeOf({LineOf(op, Stack(type, 0), Stack(type, 8), Stack(kBooleanType, kResultOffset))});
  }
};

TEST_F(CGPPCCompareTest, WordComparesFoldOnlyTheConstantsTheyMay) {
  TacAddr* x = Stack(kSInt32Type, 0);
  TacAddr* y = Stack(kSInt32Type, 4);
  TacAddr* u = Stack(kUInt32Type, 0);
  TacAddr* seven = Const(kSInt32Type, ConstantValue(7));
  TacAddr* flag = Stack(kBooleanType, 8);
  struct Case {
    const char* name;
    uint8_t op;
    TacAddr* a;
    TacAddr* b;
    Listing expected;
  };
  // The result is one CR bit moved to the lowest position: a shift by 31 takes "less", a rotate by
  // 2 "greater" and a rotate by 3 "equal". Not equal and less-or-equal invert the bit with xori.
  // Equality is symmetric, so 7 may fold from either side, but 7 < x needs it in a register
  // because cmpwi takes its immediate on the right. Unsigned 100 folds, while 40000 and 0xFFFFFFFF
  // are loaded first.
  const std::vector<Case> cases = {
      {"x = y", CmpEQ, x, y,
       {"lwz 30, 24(1)", "lwz 29, 28(1)", "cmpw 30, 29", "mfcr 28", "rlwinm 28, 28, 3, 31, 31", "stb 28, 32(1)"}},
      {"7 = x", CmpEQ, seven, x,
       {"lwz 30, 24(1)", "cmpwi 30, 7", "mfcr 29", "rlwinm 29, 29, 3, 31, 31", "stb 29, 32(1)"}},
      {"x <> 7", CmpNE, x, seven,
       {"lwz 30, 24(1)", "cmpwi 30, 7", "mfcr 29", "rlwinm 29, 29, 3, 31, 31", "xori 29, 29, 1",
        "stb 29, 32(1)"}},
      {"7 < x", CmpLT, seven, x,
       {"li 30, 7", "lwz 29, 24(1)", "cmpw 30, 29", "mfcr 28", "srwi 28, 28, 31", "stb 28, 32(1)"}},
      {"x <= 7", CmpLE, x, seven,
       {"lwz 30, 24(1)", "cmpwi 30, 7", "mfcr 29", "rlwinm 29, 29, 2, 31, 31", "xori 29, 29, 1",
        "stb 29, 32(1)"}},
      {"u < 100", CmpLT, u, Const(kUInt32Type, ConstantValue(100)),
       {"lwz 30, 24(1)", "cmplwi 30, 100", "mfcr 29", "srwi 29, 29, 31", "stb 29, 32(1)"}},
      {"u < 40000", CmpLT, u, Const(kUInt32Type, ConstantValue(40000)),
       {"lwz 30, 24(1)", "lis 29, 0", "ori 29, 29, 40000", "cmplw 30, 29", "mfcr 28", "srwi 28, 28, 31",
        "stb 28, 32(1)"}},
      {"u < 0xFFFFFFFF", CmpLT, u, Const(kUInt32Type, ConstantValue(-1)),
       {"lwz 30, 24(1)", "li 29, -1", "cmplw 30, 29", "mfcr 28", "srwi 28, 28, 31", "stb 28, 32(1)"}},
  };
  for (const Case& c : cases) {
    PPCProbe g;
    g.Open();
    g.GenerateLine(LineOf(c.op, c.a, c.b, flag));
    EXPECT_EQ(g.Code(), c.expected) << c.name;
    EXPECT_TRUE(g.mSavesCR) << c.name;
  }
}

// Against variables and, in the same routine, against each value as a
// constant, immediate or from a register.
TEST_F(CGPPCCompareTest, WordComparesGiveTheOrderOfTheirClass) {
  const int32_t values[] = {0, 1, -1, 7, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
  const int32_t count = static_cast<int32_t>(std::size(values));
  for (uint8_t op : kCompareOps) {
    for (MainType type : {kSInt32Type, kUInt32Type}) {
      TacAddr* x = Stack(type, 0);
      std::vector<TacLine> lines = {LineOf(op, x, Stack(type, 8), Stack(kBooleanType, kResultOffset))};
      // Each constant compare stores its byte at 17 + k, so the results do not overwrite each
      // other or the variable compare's byte at 16.
      for (int32_t k = 0; k < count; ++k)
        lines.push_back(LineOf(op, x, Const(type, ConstantValue(values[k])), Stack(kBooleanType, kResultOffset + 1 + k)));
      // All seven compares share one routine, so a register left by one and reused by the next is
      // tested too.
      const Listing code = CodeOf(lines);
      // The values are kept as signed words and reinterpreted for the unsigned type, where -1
      // becomes the largest value and the minimum becomes 0x80000000.
      auto expected = [&](int32_t a, int32_t b) {
        return type == kSInt32Type ? Expected(op, a, b)
                                   : Expected(op, static_cast<uint32_t>(a), static_cast<uint32_t>(b));
      };
      for (int32_t a : values) {
        for (int32_t k = 0; k < count; ++k) {
          PPCEvaluator machine;
          machine.StoreWord(FrameAddress(0), static_cast<uint32_t>(a));
          machine.StoreWord(FrameAddress(8), static_cast<uint32_t>(values[k]));
          machine.Run(code);
          EXPECT_EQ(machine.LoadByte(FrameAddress(kResultOffset)), expected(a, values[k]))
              << int(op) << " type " << int(type) << ": " << a << ", " << values[k];
          EXPECT_EQ(machine.LoadByte(FrameAddress(kResultOffset + 1 + k)), expected(a, values[k]))
              << int(op) << " type " << int(type) << ": " << a << ", constant " << values[k];
        }
      }
    }
  }
}

TEST_F(CGPPCCompareTest, PairComparesUseCarryChains) {
  TacAddr* a = Stack(kSInt64Type, 0);
  TacAddr* b = Stack(kSInt64Type, 8);
  TacAddr* flag = Stack(kBooleanType, 16);
  // The high word is at the lower address, so r29 and r30 hold the first pair and r27 and r28 the
  // second, high half first.
  const Listing loads = {"lwz 29, 24(1)", "lwz 30, 28(1)", "lwz 27, 32(1)", "lwz 28, 36(1)"};
  auto after = [&](Listing tail) {
    Listing code = loads;
    code.insert(code.end(), tail.begin(), tail.end());
    return code;
  };
  struct Case {
    const char* name;
    uint8_t op;
    Listing expected;
    bool savesCR;
  };
  // For equality the differing bits of both halves are merged; cntlzw gives 32 only for zero, and
  // 32 >> 5 is 1. For less-than, flipping both sign bits lets an unsigned subtraction give signed
  // order, and the final borrow becomes the answer. With -1 < 0 the high words become 0x7FFFFFFF
  // and 0x80000000, the subtraction borrows, subfe leaves -1 and neg makes it 1.
  const std::vector<Case> cases = {
      {"=", CmpEQ,
       after({"xor 28, 30, 28", "xor 27, 29, 27", "or 27, 28, 27", "cntlzw 27, 27", "srwi 27, 27, 5",
              "stb 27, 40(1)"}),
       false},
      {"<>", CmpNE,
       after({"xor 28, 30, 28", "xor 27, 29, 27", "or. 27, 28, 27", "mfcr 0", "rlwinm 0, 0, 3, 31, 31",
              "xori 0, 0, 1", "stb 0, 40(1)"}),
       true},
      {"<", CmpLT,
       after({"xoris 0, 29, 32768", "xoris 29, 27, 32768", "subc 30, 30, 28", "subfe 29, 29, 0", "subfe 26, 0, 0",
              "neg 26, 26", "stb 26, 40(1)"}),
       false},
  };
  for (const Case& c : cases) {
    PPCProbe g;
    g.Open();
    g.GenerateLine(LineOf(c.op, a, b, flag));
    EXPECT_EQ(g.Code(), c.expected) << c.name;
    // Only the form that reads the condition register marks it as needing to be saved; the carry
    // sequences leave the flag clear.
    EXPECT_EQ(g.mSavesCR, c.savesCR) << c.name;
  }
}

TEST_F(CGPPCCompareTest, PairComparesGiveTheOrderOfTheirClass) {
  // Neighbours such as 2^32 and 2^32 - 1 need the borrow to pass from the low half to the high
  // half, and others differ in one half only.
  const uint64_t values[] = {0,
                             1,
                             ~uint64_t{0},
                             uint64_t{1} << 63,
                             (uint64_t{1} << 63) - 1,
                             uint64_t{1} << 32,
                             (uint64_t{1} << 32) - 1,
                             0xFFFFFFFF00000000ull,
                             0xFFFFFFFF00000001ull};
  for (uint8_t op : kCompareOps) {
    for (MainType type : {kSInt64Type, kCurrencyType, kUInt64Type}) {
      const Listing code = CompareCode(op, type);
      for (uint64_t a : values) {
        for (uint64_t b : values) {
          PPCEvaluator machine;
          StorePair(machine, 0, a);
          StorePair(machine, 8, b);
          machine.Run(code);
          // Currency is ordered as a signed 64-bit integer, so only kUInt64Type compares the raw
          // values.
          const bool expected = type == kUInt64Type
                                    ? Expected(op, a, b)
                                    : Expected(op, static_cast<int64_t>(a), static_cast<int64_t>(b));
          EXPECT_EQ(machine.LoadByte(FrameAddress(kResultOffset)), expected)
              << int(op) << " type " << int(type) << ": " << a << ", " << b;
        }
      }
    }
  }
}

TEST_F(CGPPCCompareTest, FloatComparesAreFalseForNaNExceptUnequal) {
  {
    PPCProbe g;
    g.Open();
    g.GenerateLine(LineOf(CmpLE, Stack(kReal64Type, 0), Stack(kReal64Type, 8), Stack(kBooleanType, 16)));
    // Less-or-equal is built as "less" or "equal". Inverting "greater", as the integer form does,
    // would give 1 for a NaN, since an unordered compare sets none of those three bits.
    EXPECT_EQ(g.Code(), (Listing{"lfd 30, 24(1)", "lfd 29, 32(1)", "fcmpu 0, 30, 29", "mfcr 30", "srwi 0, 30, 31",
                                 "rlwinm 30, 30, 3, 31, 31", "or 30, 30, 0", "stb 30, 40(1)"}));
    EXPECT_TRUE(g.mSavesCR);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The two zeros must compare equal despite their different bits, and NaN is also paired with
  // itself, where only CmpNE is true.
  const double values[] = {1.0, 2.0, -0.0, 0.0, -1.5, nan};
  for (uint8_t op : kCompareOps) {
    const Listing code = CompareCode(op, kReal64Type);
    for (double a : values) {
      for (double b : values) {
        PPCEvaluator machine;
        machine.StoreDouble(FrameAddress(0), a);
        machine.StoreDouble(FrameAddress(8), b);
        machine.Run(code);
        // The whole byte is compared with a bool, so a sequence that left any nonzero value other
        // than 1 for true would fail.
        EXPECT_EQ(machine.LoadByte(FrameAddress(kResultOffset)), Expected(op, a, b))
            << int(op) << " " << a << ", " << b;
      }
    }
  }
}

}  // namespace
