// Finding the Exit and Continue targets of open loops.
#include "frontend/LabelStack.h"

#include <gtest/gtest.h>

#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "support/AssertionCapture.h"

namespace {

class LabelStackTest : public ::testing::Test {
 protected:
  void SetUp() override { BeginParse(&mContext); }
  void TearDown() override { gContext = nullptr; }

  // Asking for no kind and no name gives the label of the newest entry, so a test can take a
  // loop's label right after pushing it.
  TacAddr* Top() { return mStack.Find(kNoLoop, QUORstring()); }

  SrcContext mContext;
  LabelStack mStack;
};

TEST_F(LabelStackTest, FreshStackHoldsOnlyPlaceholders) {
  // The placeholders are counted, so the two pushes in the last test below make 102.
  EXPECT_EQ(mStack.Count(), 100u);
  EXPECT_EQ(mStack.Find(kForLoop, QUORstring()), nullptr);
  EXPECT_EQ(Top(), nullptr);
}

TEST_F(LabelStackTest, NestedForLoopsAreFoundByKindAndName) {
  mStack.Push(kForLoop, QUORstring("i"));
  TacAddr* outer = Top();
  mStack.Push(kForLoop, QUORstring("j"));
  TacAddr* inner = Top();
  EXPECT_NE(outer, inner);
  // Names match without regard to case: "I" finds the loop pushed as "i", past the nearer loop
  // "j".
  EXPECT_EQ(mStack.Find(kForLoop, QUORstring("I")), outer);
  EXPECT_EQ(mStack.Find(kForLoop, QUORstring()), inner);
  // A name that no open loop has gives null; the search does not fall back to the innermost loop.
  EXPECT_EQ(mStack.Find(kForLoop, QUORstring("k")), nullptr);
}

TEST_F(LabelStackTest, SearchSkipsLoopsOfOtherKinds) {
  mStack.Push(kForLoop, QUORstring());
  TacAddr* forLabel = Top();
  mStack.Push(kDoLoop, QUORstring());
  EXPECT_EQ(mStack.Find(kForLoop, QUORstring()), forLabel);
  EXPECT_EQ(mStack.Find(kWhileLoop, QUORstring()), nullptr);
  EXPECT_EQ(mStack.Count(), 102u);
  // Pop takes the newest entry, the Do loop, and leaves the For loop on top again.
  LabelStackEntry popped = mStack.Pop();
  EXPECT_EQ(popped.mLoopKind, kDoLoop);
  EXPECT_EQ(Top(), forLabel);
}

}  // namespace
