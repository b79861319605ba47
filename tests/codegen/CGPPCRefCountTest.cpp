// CGPPC reference counts: the run-time entry each main type calls, the
// arguments in r3 and r4, and the clearing of the operand that lost its
// reference.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PPCProbe.h"
#include "support/AssertionCapture.h"

namespace {

// Feeds single Lock, Unlock and SwapLocks lines to a PPCProbe and compares the disassembled result
// with an expected listing. Each branch is encoded with a zero displacement, so the listing cannot
// show its target; CalledNames reads that from the probe's link items instead. The operands are
// stack variables, which add no link items of their own, so the names come out as the calls in
// emission order. Uncounted types must raise assertions and emit no code.
class CGPPCRefCountTest : public PPCOperandTest {
 protected:
  // The link names the routine's calls name, in order.
  static std::vector<std::string> CalledNames(PPCProbe& g) {
    std::vector<std::string> names;
    const SimpleVector<LinkItem>& items = g.Imports();
    for (uint32_t i = 0; i < items.size(); ++i) names.push_back(items[i].mName.CString());
    return names;
  }
};

TEST_F(CGPPCRefCountTest, UnlockCallsTheEntryAndClearsTheVariable) {
  PPCProbe g;
  g.OpenWithIntrinsics();
  g.GenerateLine(LineOf(Unlock, Stack(kStringType, 0), nullptr, nullptr));
  // Operand offset 0 is addressed as 24(1), since stack operands start 24 bytes above r1. The load
  // of r2 from 20(1) follows the call directly, before the variable is zeroed through r30.
  EXPECT_EQ(g.Code(), (Listing{"lwz 3, 24(1)", "bl .+0", "lwz 2, 20(1)", "li 30, 0", "stw 30, 24(1)"}));
  EXPECT_EQ(CalledNames(g), std::vector<std::string>{"RuntimeUnlockString"});
}

TEST_F(CGPPCRefCountTest, SwapLocksPassesBothAndClearsTheOldValue) {
  PPCProbe g;
  g.OpenWithIntrinsics();
  g.GenerateLine(LineOf(SwapLocks, Stack(kObjectType, 0), Stack(kObjectType, 4), nullptr));
  // The second operand, at 24 + 4 = 28(1), is the one zeroed; the first keeps its value.
  EXPECT_EQ(g.Code(),
            (Listing{"lwz 3, 24(1)", "lwz 4, 28(1)", "bl .+0", "lwz 2, 20(1)", "li 30, 0", "stw 30, 28(1)"}));
  EXPECT_EQ(CalledNames(g), std::vector<std::string>{"RuntimeLockUnlockObjects"});
}

// Variant shares the Object entries. The three lines go through one probe, so its link items must
// list Lock, Unlock and SwapLocks in that order.
TEST_F(CGPPCRefCountTest, EachCountedTypeHasItsEntries) {
  struct Case {
    MainType type;
    std::vector<std::string> names;  // Lock, Unlock, SwapLocks
  };
  const std::vector<Case> cases = {
      {kStringType, {"RuntimeLockString", "RuntimeUnlockString", "RuntimeLockUnlockStrings"}},
      {kVariantType, {"RuntimeLockObject", "RuntimeUnlockObject", "RuntimeLockUnlockObjects"}},
      {kObjectType, {"RuntimeLockObject", "RuntimeUnlockObject", "RuntimeLockUnlockObjects"}},
      {kArrayType, {"RuntimeLockArray", "RuntimeUnlockArray", "RuntimeLockUnlockArrays"}},
      {kExternalWStringType, {"LockWString", "UnlockWString", "SwapWStringLocks"}},
      {kCFStringRefType, {"LockCFString", "UnlockCFString", "SwapCFStringLocks"}},
  };
  for (const Case& c : cases) {
    PPCProbe g;
    g.OpenWithIntrinsics();
    TacAddr* a = Stack(c.type, 0);
    TacAddr* b = Stack(c.type, 4);
    g.GenerateLine(LineOf(Lock, a, nullptr, nullptr));
    g.GenerateLine(LineOf(Unlock, a, nullptr, nullptr));
    g.GenerateLine(LineOf(SwapLocks, a, b, nullptr));
    EXPECT_EQ(CalledNames(g), c.names) << int(c.type);
  }
  // Lock stores nothing after its call.
  PPCProbe g;
  g.OpenWithIntrinsics();
  g.GenerateLine(LineOf(Lock, Stack(kArrayType, 0), nullptr, nullptr));
  EXPECT_EQ(g.Code(), (Listing{"lwz 3, 24(1)", "bl .+0", "lwz 2, 20(1)"}));
}

TEST_F(CGPPCRefCountTest, UncountedTypesAreInternalFailures) {
  const std::pair<uint8_t, const char*> cases[] = {{Lock, "Locking invalid data type"},
                                                   {Unlock, "Unlocking invalid data type"},
                                                   {SwapLocks, "Swapping locks on invalid data type"}};
  for (auto [op, message] : cases) {
    // A new capture for each case keeps the messages of one operation out of the next comparison.
    // Two are expected: the failed RefCounted condition, then the text for the operation.
    AssertionCapture capture;
    PPCProbe g;
    g.OpenWithIntrinsics();
    g.GenerateLine(LineOf(op, Stack(kSInt32Type, 0), op == SwapLocks ? Stack(kSInt32Type, 4) : nullptr, nullptr));
    EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"line.opA->mType.RefCounted()",
                                                            std::string("failed assertion: \r") + message}));
    EXPECT_EQ(g.Length(), 0u) << message;
  }
}

}  // namespace
