// CGPPC labels, jumps, compare-and-branch lines and reference counts, read
// back through LLVM's PowerPC disassembler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PPCProbe.h"
#include "support/AssertionCapture.h"

namespace {

class JumpProbe : public PPCProbe {
 public:
  // Emits whole four-byte instructions, so a count that is not a multiple of 4 is rounded up and 0
  // emits nothing.
  void Nops(uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; i += 4) Nop();
  }
  // The instruction at a byte offset of the body.
  std::string At(uint32_t offset) const {
    // The word is decoded on its own, so a branch prints its displacement relative to itself. The
    // offset must be that of an instruction already emitted, with all four of its bytes inside the
    // body.
    Listing one = DisassemblePowerPC(std::vector<uint8_t>(Bytes() + offset, Bytes() + offset + 4));
    return one.empty() ? std::string() : one[0];
  }

  using CGPPC::mCondBranchFixups;
  using CGPPC::mLabelOffsets;
};

class CGPPCJumpsTest : public PPCOperandTest {
 protected:
  TacAddr* LabelNumber(int32_t number) { return Const(kSInt32Type, ConstantValue(number)); }
  // A Label line carries its number in the first operand, while jumps and compare-and-branch lines
  // carry it in the result operand.
  TacLine LabelLine(int32_t number) { return LineOf(Label, LabelNumber(number), nullptr, nullptr); }
  TacLine JumpLine(int32_t number) { return LineOf(Jump, nullptr, nullptr, LabelNumber(number)); }
};

TEST_F(CGPPCJumpsTest, JumpsReachLabelsBeforeAndAfterThem) {
  JumpProbe g;
  g.Open();
  // Label 1 is still unknown, so the jump is emitted with displacement 0 and remembered. The label
  // then lands at 4 + 96 = 100 and patches it to +100. The later jump at 200 finds the label's
  // offset recorded and is complete at once with 100 - 200 = -100.
  g.GenerateLine(JumpLine(1));
  EXPECT_EQ(g.At(0), "b .+0");
  g.Nops(96);
  g.GenerateLine(LabelLine(1));
  EXPECT_EQ(g.At(0), "b .+100");
  g.Nops(100);
  g.GenerateLine(JumpLine(1));
  EXPECT_EQ(g.At(200), "b .-100");
  ASSERT_EQ(g.mLabelOffsets.size(), 1u);
  EXPECT_EQ(g.mLabelOffsets[0].offset, 100u);
}

TEST_F(CGPPCJumpsTest, ALabelPatchesItsOwnBranchesOnly) {
  JumpProbe g;
  g.Open();
  TacAddr* x = Stack(kSInt32Type, 0);
  g.GenerateLine(LineOf(IfEQI, x, Const(kSInt32Type, ConstantValue(0)), LabelNumber(2)));  // 0: lwz, 4: cmpwi, 8: bc
  g.GenerateLine(JumpLine(3));                                                        // 12
  g.GenerateLine(JumpLine(2));                                                        // 16
  // x is still in r30 from the first comparison, so no load is emitted and this line takes only
  // two words.
  g.GenerateLine(LineOf(IfNEI, x, Const(kSInt32Type, ConstantValue(0)), LabelNumber(3)));  // 20: cmpwi, 24: bc
  g.GenerateLine(LabelLine(2));                                                       // 28
  // Label 2 falls at 28, so its branches at 8 and 16 get 28 - 8 = 20 and 28 - 16 = 12, while both
  // branches to label 3 keep displacement 0. Bit 2 of the condition register means equal: bt 2
  // branches when it is set, bf 2 when it is clear.
  EXPECT_EQ(g.Code(), (Listing{"lwz 30, 24(1)", "cmpwi 30, 0", "bt 2, .+20", "b .+0", "b .+12", "cmpwi 30, 0",
                               "bf 2, .+0"}));
  // Conditional and unconditional branches wait in separate lists, so a label has to clear its own
  // entries out of both. One entry for label 3 remains in each.
  ASSERT_EQ(g.mBranchFixups.size(), 1u);
  EXPECT_EQ(g.mBranchFixups[0].label, 3);
  ASSERT_EQ(g.mCondBranchFixups.size(), 1u);
  EXPECT_EQ(g.mCondBranchFixups[0].offset, 24u);
  EXPECT_TRUE(g.mSavesCR);
}

TEST_F(CGPPCJumpsTest, CompareAndBranchFormsByOperands) {
  TacAddr* x = Stack(kSInt32Type, 0);
  TacAddr* y = Stack(kSInt32Type, 4);
  struct Case {
    const char* name;
    uint8_t op;
    TacAddr* b;
    Listing expected;
  };
  // The immediate compares take 16 bits, signed for cmpwi and unsigned for cmplwi. 0xFFFFFFFF fits
  // neither as an unsigned value, but li sign-extends -1 to exactly that word, so one instruction
  // loads it. 40000 is above 32767 and would turn negative in li, so it takes lis and ori.
  const std::vector<Case> cases = {
      {"x < y", IfLTI, y, {"lwz 30, 24(1)", "lwz 29, 28(1)", "cmpw 30, 29", "bt 0, .-12"}},
      {"x < -5", IfLTI, Const(kSInt32Type, ConstantValue(-5)), {"lwz 30, 24(1)", "cmpwi 30, -5", "bt 0, .-8"}},
      {"x <u 10", IfLTU, Const(kUInt32Type, ConstantValue(10)), {"lwz 30, 24(1)", "cmplwi 30, 10", "bt 0, .-8"}},
      {"x <u 0xFFFFFFFF", IfLTU, Const(kUInt32Type, ConstantValue(-1)),
       {"lwz 30, 24(1)", "li 29, -1", "cmplw 30, 29", "bt 0, .-12"}},
      {"x = 40000", IfEQI, Const(kSInt32Type, ConstantValue(40000)),
       {"lwz 30, 24(1)", "lis 29, 0", "ori 29, 29, 40000", "cmpw 30, 29", "bt 2, .-16"}},
  };
  for (const Case& c : cases) {
    JumpProbe g;
    g.Open();
    // With the label at offset 0, each branch is resolved as soon as it is emitted, and its
    // displacement is minus its own offset: after three words it reads .-12.
    g.GenerateLine(LabelLine(1));
    g.GenerateLine(LineOf(c.op, x, c.b, LabelNumber(1)));
    EXPECT_EQ(g.Code(), c.expected) << c.name;
  }
}

// Out of the 16-bit reach, the condition is inverted to skip an
// unconditional branch one word further on.
TEST_F(CGPPCJumpsTest, FarBackwardConditionalBranchesGoThroughAnUnconditionalOne) {
  JumpProbe g;
  g.Open();
  g.GenerateLine(LabelLine(1));
  // The load and the compare take the remaining 8 bytes, which puts the conditional branch at
  // 40000, beyond the 32768 bytes it can reach backwards.
  g.Nops(40000 - 8);
  g.GenerateLine(LineOf(IfLTI, Stack(kSInt32Type, 0), Const(kSInt32Type, ConstantValue(3)), LabelNumber(1)));
  EXPECT_EQ(g.At(40000), "bf 0, .+8");
  EXPECT_EQ(g.At(40004), "b .-40004");
}

TEST_F(CGPPCJumpsTest, ALabelEmptiesTheRegisterCaches) {
  JumpProbe g;
  g.Open();
  TacAddr* x = Stack(kSInt32Type, 0);
  TacAddr* r = Stack(kSInt32Type, 4);
  g.GenerateLine(LineOf(Neg, x, nullptr, r));
  // A jump may arrive here with other values in the registers, so nothing cached before the label
  // can be relied on after it.
  g.GenerateLine(LabelLine(1));
  g.GenerateLine(LineOf(Neg, r, nullptr, x));
  // r still in r29 would need no load.
  EXPECT_EQ(g.Code(), (Listing{"lwz 30, 24(1)", "neg 29, 30", "stw 29, 28(1)", "lwz 30, 28(1)", "neg 29, 30",
                               "stw 29, 24(1)"}));
}

TEST_F(CGPPCJumpsTest, SixtyFourBitCompareAndBranchIsAnInternalFailure) {
  const std::pair<uint8_t, const char*> cases[] = {{IfEQI, "IfEQI"}, {IfNEI, "IfNEI"}, {IfLTI, "IfLTI"},
                                                   {IfLTU, "IfLTU"}};
  for (auto [op, name] : cases) {
    AssertionCapture capture;
    JumpProbe g;
    g.Open();
    // One 64-bit operand is enough for the refusal, even when the other is an Int32. No pending
    // branch may be left behind either, since a later label would patch a word that was never
    // emitted.
    g.GenerateLine(LineOf(op, Stack(kSInt32Type, 0), Stack(kSInt64Type, 8), LabelNumber(1)));
    EXPECT_EQ(capture.Messages(),
              std::vector<std::string>{std::string("failed assertion: \r") + name + " not supported for 64-bit ints"});
    EXPECT_EQ(g.Length(), 0u) << name;
    EXPECT_TRUE(g.mCondBranchFixups.empty()) << name;
  }
}

TEST_F(CGPPCJumpsTest, APendingBranchBeyondItsReachIsAnInternalFailure) {
  AssertionCapture capture;
  JumpProbe g;
  g.Open();
  g.GenerateLine(LineOf(IfEQI, Stack(kSInt32Type, 0), Const(kSInt32Type, ConstantValue(0)), LabelNumber(1)));
  // The branch sits at 8, after the load and the compare, and the body is 12 bytes long. With
  // 32764 bytes more, the label falls at 32776, a distance of 32768, which is one past the limit.
  g.Nops(32768 - 4);
  // Straight to the emitter: no line end between may make an island.
  g.GenerateLabel(LabelLine(1));
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"displacement < 32768"});
  // The pending entry is dropped even though its branch could not be patched.
  EXPECT_TRUE(g.mCondBranchFixups.empty());
}

}  // namespace
