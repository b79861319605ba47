// CGPPC negation, bitwise operations, shifts and power: the sequences read
// back through LLVM's decoder and their values run on the test-side
// evaluator.
#include <gtest/gtest.h>

#include <limits>

#include "PPCEvaluator.h"
#include "support/AssertionCapture.h"

namespace {

using CGPPCLogicTest = PPCValueTest;

TEST_F(CGPPCLogicTest, NegationByKind) {
  struct Case {
    const char* name;
    MainType type;
    Listing expected;
  };
  // A pair is negated as zero minus the value. subfic subtracts the low word and sets the carry
  // only if that word was 0; subfze then adds the carry to the inverted high word. For 1 the carry
  // is clear and both words become 0xFFFFFFFF; for 1 << 32 the low word stays 0 and the high word
  // becomes ~1 + 1, again 0xFFFFFFFF.
  const std::vector<Case> cases = {
      {"Int32", kSInt32Type, {"lwz 30, 24(1)", "neg 29, 30", "stw 29, 32(1)"}},
      {"Double", kReal64Type, {"lfd 30, 24(1)", "fneg 29, 30", "stfd 29, 32(1)"}},
      // The loaded pair is negated in place.
      {"Int64", kSInt64Type,
       {"lwz 29, 24(1)", "lwz 30, 28(1)", "subfic 30, 30, 0", "subfze 29, 29", "stw 29, 32(1)", "stw 30, 36(1)"}},
  };
  for (const Case& c : cases) {
    PPCProbe g;
    g.Open();
    g.GenerateLine(LineOf(Neg, Stack(c.type, 0), nullptr, Stack(c.type, 8)));
    EXPECT_EQ(g.Code(), c.expected) << c.name;
  }
  // Currency is checked by its results rather than its instructions. The code does not depend on
  // the value, so it is generated once and run on a fresh machine for each one.
  const Listing negate = CodeOf({LineOf(Neg, Stack(kCurrencyType, 0), nullptr, Stack(kCurrencyType, 8))});
  // The values cover both states of the carry out of the low word, as well as 1 << 63, which is
  // its own negation in 64 bits.
  for (uint64_t value : {uint64_t{0}, uint64_t{1}, ~uint64_t{0}, uint64_t{1} << 32, uint64_t{1} << 63,
                         0x00000001FFFFFFFFull}) {
    PPCEvaluator machine;
    StorePair(machine, 0, value);
    machine.Run(negate);
    EXPECT_EQ(LoadPair(machine, 8), 0 - value) << value;
  }
}

TEST_F(CGPPCLogicTest, BitwiseOperationsOnWordsAndPairs) {
  TacAddr* x = Stack(kSInt32Type, 0);
  TacAddr* y = Stack(kSInt32Type, 4);
  TacAddr* r = Stack(kSInt32Type, 8);
  struct Case {
    const char* name;
    uint8_t op;
    Listing expected;
  };
  // The result goes to a register of its own, so the operands stay intact in theirs and can be
  // reused by later lines.
  const std::vector<Case> cases = {
      {"and", BitAnd, {"lwz 30, 24(1)", "lwz 29, 28(1)", "and 28, 30, 29", "stw 28, 32(1)"}},
      {"or", BitOr, {"lwz 30, 24(1)", "lwz 29, 28(1)", "or 28, 30, 29", "stw 28, 32(1)"}},
      {"xor", BitXor, {"lwz 30, 24(1)", "lwz 29, 28(1)", "xor 28, 30, 29", "stw 28, 32(1)"}},
      {"not", BitNot, {"lwz 30, 24(1)", "not 29, 30", "stw 29, 32(1)"}},
  };
  for (const Case& c : cases) {
    PPCProbe g;
    g.Open();
    g.GenerateLine(LineOf(c.op, x, c.op == BitNot ? nullptr : y, r));
    EXPECT_EQ(g.Code(), c.expected) << c.name;
  }

  // The operands are chosen so that the two halves of every result differ: the and gives
  // 0xF000F000 above 0, the or 0xFFF0FFF0 above 0xFFFFFFFF. Exchanged words would therefore show
  // up.
  const uint64_t a = 0xF0F0F0F00000FFFFull, b = 0xFF00FF00FFFF0000ull;
  const struct {
    uint8_t op;
    uint64_t expected;
  } pairCases[] = {{BitAnd, a & b}, {BitOr, a | b}, {BitXor, a ^ b}, {BitNot, ~a}};
  for (MainType type : {kSInt64Type, kUInt64Type}) {
    for (const auto& c : pairCases) {
      PPCEvaluator machine;
      StorePair(machine, 0, a);
      StorePair(machine, 8, b);
      Run(LineOf(c.op, Stack(type, 0), c.op == BitNot ? nullptr : Stack(type, 8), Stack(type, 16)), machine);
      EXPECT_EQ(LoadPair(machine, 16), c.expected) << int(c.op) << " type " << int(type);
    }
  }
  PPCEvaluator machine;
  // Memory is big-endian, so the halfword at this address is the upper half of the stored word.
  machine.StoreWord(FrameAddress(0), 0x12340000);  // the UInt16 0x1234, zero-extended
  Run(LineOf(BitNot, Stack(kUInt16Type, 0), nullptr, Stack(kUInt32Type, 4)), machine);
  // The complement is taken over the whole register after widening: ~0x00001234 is 0xFFFFEDCB,
  // with the upper half set rather than cut back to 16 bits.
  EXPECT_EQ(machine.LoadWord(FrameAddress(4)), 0xFFFFEDCBu);
}

TEST_F(CGPPCLogicTest, WordShiftsAreLogicalAndTakeSixCountBits) {
  EXPECT_EQ([&] {
    PPCProbe g;
    g.Open();
    g.GenerateLine(LineOf(ShiftLeft, Stack(kSInt32Type, 0), Const(kSInt32Type, ConstantValue(3)),
                          Stack(kSInt32Type, 8)));
    return g.Code();
  }(),
            (Listing{"lwz 30, 24(1)", "li 29, 3", "slw 28, 30, 29", "stw 28, 32(1)"}));
  // slw and srw look at the low six bits of the count, so 32 to 63 shift everything out and give
  // 0. With five bits, 1 shifted left by 32 would stay 1. The right shift brings in zeros even for
  // a signed type: -8 is 0xFFFFFFF8 and becomes 0x7FFFFFFC.
  const struct {
    uint8_t op;
    uint32_t value;
    int32_t count;
    uint32_t expected;
  } cases[] = {
      {ShiftRight, static_cast<uint32_t>(-8), 1, 0x7FFFFFFC},
      {ShiftLeft, 0x80000001, 1, 2},
      {ShiftLeft, 1, 31, 0x80000000},
      {ShiftLeft, 1, 32, 0},
      {ShiftRight, 0xFFFFFFFF, 63, 0},
  };
  for (const auto& c : cases) {
    PPCEvaluator machine;
    machine.StoreWord(FrameAddress(0), c.value);
    Run(LineOf(c.op, Stack(kSInt32Type, 0), Const(kSInt32Type, ConstantValue(c.count)), Stack(kSInt32Type, 8)),
        machine);
    EXPECT_EQ(machine.LoadWord(FrameAddress(8)), c.expected) << int(c.op) << " " << c.value << " by " << c.count;
  }
}

TEST_F(CGPPCLogicTest, OperandsWithoutAFormAreInternalFailures) {
  const struct {
    uint8_t op;
    MainType type;
  } cases[] = {
      {BitAnd, kCurrencyType}, {BitOr, kReal64Type}, {BitNot, kCurrencyType},
      {ShiftLeft, kReal64Type}, {ShiftRight, kCurrencyType}, {Power, kSInt32Type},
  };
  for (const auto& c : cases) {
    AssertionCapture capture;
    PPCProbe g;
    g.Open();
    g.GenerateLine(LineOf(c.op, Stack(c.type, 0), c.op == BitNot ? nullptr : Stack(c.type, 8), Stack(c.type, 16)));
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"0"}) << int(c.op) << " type " << int(c.type);
    // The failure is raised before the operands are loaded, so no stray instructions remain.
    EXPECT_EQ(g.Length(), 0u) << int(c.op) << " type " << int(c.type);
  }
}

TEST_F(CGPPCLogicTest, PowerAndPairShiftsCallTheRunTime) {
  struct Case {
    const char* name;
    uint8_t op;
    MainType type;
    MainType countType;
    Listing expected;
    const char* entry;
  };
  // Arguments fill the registers in order: two Doubles go to f1 and f2, a pair takes r3 and r4
  // with the high word first, and the count follows in r5. The result returns in f1 or in r3 and
  // r4. The UInt64 right shift calls the entry named for Int64.
  const std::vector<Case> cases = {
      {"power", Power, kReal64Type, kReal64Type,
       {"lfd 1, 24(1)", "lfd 2, 32(1)", "bl .+0", "lwz 2, 20(1)", "stfd 1, 40(1)"}, "RuntimePow"},
      // The count of a pair shift is an Int32.
      {"Int64 left", ShiftLeft, kSInt64Type, kSInt32Type,
       {"lwz 3, 24(1)", "lwz 4, 28(1)", "lwz 5, 32(1)", "bl .+0", "lwz 2, 20(1)", "stw 3, 40(1)", "stw 4, 44(1)"},
       "RuntimeShiftLeftInt64"},
      {"UInt64 right", ShiftRight, kUInt64Type, kSInt32Type,
       {"lwz 3, 24(1)", "lwz 4, 28(1)", "lwz 5, 32(1)", "bl .+0", "lwz 2, 20(1)", "stw 3, 40(1)", "stw 4, 44(1)"},
       "RuntimeShiftRightInt64"},
  };
  for (const Case& c : cases) {
    PPCProbe g;
    g.OpenWithIntrinsics();
    g.GenerateLine(LineOf(c.op, Stack(c.type, 0), Stack(c.countType, 8), Stack(c.type, 16)));
    EXPECT_EQ(g.Code(), c.expected) << c.name;
    const SimpleVector<LinkItem>& items = g.Imports();
    // The name is read from the first item, so the test has to stop here if no call was recorded.
    ASSERT_EQ(items.size(), 1u) << c.name;
    EXPECT_STREQ(items[0].mName.CString(), c.entry) << c.name;
  }
}

}  // namespace
