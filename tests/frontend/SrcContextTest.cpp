// The compile context: GoTo label constants, label numbering, named storage
// operands and its life as the current context.
#include "frontend/SrcContext.h"

#include <gtest/gtest.h>

#include <memory>

#include "declarations/LabelUtilities.h"
#include "declarations/PropertyDeclaration.h"
#include "engine/codestorage.h"
#include "frontend/ParseStart.h"
#include "support/AssertionCapture.h"

namespace {

// Reads the number from the constant's 32-bit integer, which is where both NewLabel and
// NameIndexConstant put it, so named and unnamed labels can be compared alike.
int32_t Number(const TacAddr* label) { return label->GetValue().uSInt32; }

class SrcContextTest : public ::testing::Test {
 protected:
  // NewLabel takes no context argument. Making mContext current here is what lets its numbers come
  // from the same counter as the named labels of mContext.
  void SetUp() override { BeginParse(&mContext); }
  // Runs before the fixture's members are destroyed, so gContext is already null when mContext
  // goes and the next test begins with no current context.
  void TearDown() override { gContext = nullptr; }
  SrcContext mContext;
};

// The first use of a name makes a constant and takes the next label number. A use that differs
// only in case returns that same constant and takes no number, which is why "Other" is exactly one
// above "Again" although three lookups were made.
TEST_F(SrcContextTest, GotoLabelNamesMatchWithoutCase) {
  TacConstant* again = mContext.NameIndexConstant(QUORstring("Again"));
  EXPECT_EQ(mContext.NameIndexConstant(QUORstring("AGAIN")), again);
  TacConstant* other = mContext.NameIndexConstant(QUORstring("Other"));
  EXPECT_EQ(Number(other), Number(again) + 1);
  EXPECT_EQ(again->mType.GetMainType(), kSInt32Type);
}

// Unnamed and named labels draw on one counter: two unnamed ones take 1 and 2, the name "L" takes
// 3 and the next unnamed one 4. With separate counters a GoTo label could share a number with a
// generated one.
TEST_F(SrcContextTest, LabelNumbersInterleaveWithoutRepeats) {
  EXPECT_EQ(Number(NewLabel()), 1);
  EXPECT_EQ(Number(NewLabel()), 2);
  EXPECT_EQ(Number(mContext.NameIndexConstant(QUORstring("L"))), 3);
  EXPECT_EQ(Number(NewLabel()), 4);
}

// The name alone, without case, finds a field operand. The second call asks for a Real64 at offset
// 8 but gets back the SInt32 at offset 4, so type and offset count only on the call that makes the
// operand.
TEST_F(SrcContextTest, NamedStorageKeepsTheFirstTypeAndOffset) {
  TacVariable* count = mContext.FieldAddr(DataType(kSInt32Type), QUORstring("count"), 4);
  TacVariable* again = mContext.FieldAddr(DataType(kReal64Type), QUORstring("Count"), 8);
  EXPECT_EQ(again, count);
  EXPECT_EQ(again->GetOffset(), 4);
  EXPECT_EQ(again->GetStorageClass(), kObjectDataStorage);
  EXPECT_EQ(again->mType.GetMainType(), kSInt32Type);

  // Globals and fields are looked up apart: "count" already names a field, yet a new operand is
  // made here, with its own storage class and offset 0.
  TacVariable* global = mContext.GlobalAddr(DataType(kStringType), QUORstring("count"));
  EXPECT_NE(global, count);
  EXPECT_EQ(global->GetStorageClass(), kGlobalDataStorage);
  EXPECT_EQ(global->GetOffset(), 0);
  EXPECT_EQ(mContext.GlobalAddr(DataType(kSInt32Type), QUORstring("COUNT")), global);
}

// A module variable's global is the named global of its link name, kept by
// the declaration for the compile that made it: the next compile makes its
// own, and a declaration made since starts without one.
TEST_F(SrcContextTest, DeclaredGlobalsAreTheNamedGlobalsOfTheirLinkNames) {
  auto total = std::make_unique<PropertyDeclaration>();
  total->mType = DataType(kSInt32Type);
  total->mLinkName = QUORstring("TOTAL");
  // Makes the global by name first, in a spelling that differs from the link name in case. The
  // declaration must then find this operand and not make a second one for the same storage.
  TacVariable* named = mContext.GlobalAddr(DataType(kSInt32Type), QUORstring("Total"));
  EXPECT_EQ(mContext.DeclaredGlobalAddr(total.get()), named);
  EXPECT_EQ(mContext.DeclaredGlobalAddr(total.get()), named);

  PropertyDeclaration other;
  other.mType = DataType(kStringType);
  other.mLinkName = QUORstring("other");
  TacVariable* otherGlobal = mContext.DeclaredGlobalAddr(&other);
  EXPECT_NE(otherGlobal, named);
  EXPECT_EQ(otherGlobal->mType.GetMainType(), kStringType);
  // The opposite order: the declaration made the global, and the lookup by name finds it.
  EXPECT_EQ(mContext.GlobalAddr(DataType(kStringType), QUORstring("Other")), otherGlobal);

  // By now total has been given a global, so the null operand shows that Clone leaves it behind. A
  // copy that kept it would start out tied to storage looked up for another declaration.
  std::unique_ptr<PropertyDeclaration> copy(total->Clone());
  EXPECT_EQ(copy->mOperand, nullptr);
  {
    // total still holds the operand from mContext here, so the new context has to notice that it
    // belongs to another compile. The name shows where the fresh one came from: it is spelled
    // "TOTAL" as in the link name, while the one in mContext was made as "Total".
    SrcContext next;
    TacVariable* fresh = next.DeclaredGlobalAddr(total.get());
    EXPECT_NE(fresh, named);
    EXPECT_STREQ(fresh->GetName().CString(), "TOTAL");
  }
  BeginParse(&mContext);
}

TEST_F(SrcContextTest, StartsWithTheDefaultSwitchesAndNoError) {
  const PragmaOptions& options = mContext.mOptions;
  // Switches and defaults are paired by position, and a failure prints only the index: "switch 6"
  // is mLockRefCountedParameters. A new switch needs an entry in both arrays and a higher loop
  // bound.
  const uint8_t switches[] = {options.mBoundsChecking,     options.mBackgroundTasks,
                              options.mNilObjectChecking,  options.mStackOverflowChecking,
                              options.mDebug,              options.mAutoWaitCursorDisabled,
                              options.mLockRefCountedParameters, options.mProfileCode};
  const uint8_t defaults[] = {1, 1, 1, 1, 0, 0, 1, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(switches[i], defaults[i]) << "switch " << i;
  EXPECT_EQ(options.mCallingConvention, 0);
  EXPECT_EQ(mContext.mHadError, 0);
  // BeginParse has already run in SetUp, so this also shows that starting a parse uses up no label
  // number.
  EXPECT_EQ(mContext.mNextLabel, 1);
  EXPECT_EQ(mContext.mExitLabelStack.Count(), 100u);
}

TEST_F(SrcContextTest, CollectedDataBlocksOutliveTheContext) {
  // Declared outside the inner scope so that it outlives the context. The checks after the scope
  // read the blocks once their maker is gone.
  OwningVector<DataBlock> collected;
  {
    SrcContext context;
    DataBlock* first = context.NewDataBlock(QUORstring("A__vtable"));
    context.NewDataBlock(QUORstring("B__vtable"))->Append32(0x01020304);
    EXPECT_FALSE(first->IsBigEndian());
    // Ownership moves to the target, and the context's own list is left with neither elements nor
    // capacity. Were the pointers still listed there, the context would delete blocks that the
    // target also owns.
    context.CollectDataBlocks(&collected);
    EXPECT_EQ(context.mDataBlocks.size(), 0u);
    EXPECT_EQ(context.mDataBlocks.Capacity(), 0u);
    context.NewDataBlock(QUORstring("left"));  // deleted with the context
  }
  ASSERT_EQ(collected.size(), 2u);
  EXPECT_STREQ(collected[0]->mName.CString(), "A__vtable");
  EXPECT_EQ(collected[1]->Read32(0), 0x01020304u);
}

TEST_F(SrcContextTest, DataBlockNeedsANameAndCollectingATarget) {
  // Set before the block is made, since a new block takes its byte order from the context.
  mContext.mTargetBigEndian = 1;
  EXPECT_TRUE(mContext.NewDataBlock(QUORstring("big"))->IsBigEndian());
  // Collects the assertion messages, which carry the text of the failed condition. Each refused
  // call adds one message and leaves the list alone, so only the block "big" is counted at the
  // end.
  AssertionCapture capture;
  EXPECT_EQ(mContext.NewDataBlock(QUORstring()), nullptr);
  mContext.CollectDataBlocks(nullptr);
  EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"name.Length()", "target"}));
  EXPECT_EQ(mContext.mDataBlocks.size(), 1u);
}

TEST(SrcContextLife, DestroyingTheCurrentContextClearsGContextOnly) {
  SrcContext* current = new SrcContext;
  BeginParse(current);
  // A context that was never current is destroyed while another one is. The destructor may clear
  // gContext only when it points to the context being destroyed.
  delete new SrcContext;
  EXPECT_EQ(gContext, current);
  delete current;
  EXPECT_EQ(gContext, nullptr);
}

TEST(ParseStart, SharedOperandsAreMadeOnceForEveryContext) {
  SrcContext first;
  BeginParse(&first);
  // Copies the pointers before the second BeginParse, so that an operand made anew would show up
  // as a different address.
  TacAddr* const shared[] = {gIntOne, gIntZero, gTrue, gFalse, gDoubleZero, nilTacAddr};
  {
    SrcContext second;
    BeginParse(&second);
    EXPECT_EQ(gContext, &second);
    const TacAddr* const again[] = {gIntOne, gIntZero, gTrue, gFalse, gDoubleZero, nilTacAddr};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(again[i], shared[i]) << "operand " << i;
  }
  // From here on the operands are read with no current context and after the second one is gone,
  // so they can't depend on either.
  gContext = nullptr;
  EXPECT_EQ(gIntOne->GetValue().uSInt32, 1);
  EXPECT_EQ(gIntOne->mType.GetMainType(), kSInt32Type);
  EXPECT_EQ(gIntZero->GetValue().uSInt32, 0);
  EXPECT_EQ(gTrue->mType.GetMainType(), kBooleanType);
  EXPECT_EQ(gTrue->GetValue().uSInt32, 1);
  EXPECT_EQ(gFalse->GetValue().uSInt32, 0);
  EXPECT_EQ(gDoubleZero->mType.GetMainType(), kReal64Type);
  EXPECT_EQ(gDoubleZero->GetValue().AsReal64(), 0.0);
  // The nil operand is a real object and not a null pointer: a constant without a type whose
  // number is zero and whose string is empty.
  EXPECT_TRUE(nilTacAddr->IsConstant());
  EXPECT_EQ(nilTacAddr->mType.GetMainType(), kNoType);
  EXPECT_EQ(nilTacAddr->GetValue().uSInt32, 0);
  EXPECT_EQ(nilTacAddr->GetValue().uString.Length(), 0u);
}

}  // namespace
