// For Each loops: the lines around the element assignment, the nil test on
// every pass and the refused collections.
#include "statements/StatementsFixture.h"

namespace {

class ForEachLoopTest : public StatementsTest {
 protected:
  ForEachLoopTest() {
    PushScope(new MethodScopeTable(QUORstring("F")));
    mContext.mOptions.mNilObjectChecking = 1;
    Var("x", DataType(kStringType));
  }
  SemRef Loop(const SemRef& array, const SemRef& nextName = SemRef()) {
    SemRef variable = Ident("x");
    SemRef start = BeginForEach(variable, array);
    return CompileForEach(variable, array, start, SemRef(), nextName);
  }
};

// The element is assigned before the body; the loop's own nil test, on
// every pass, makes a second one in the load unnecessary.
TEST_F(ForEachLoopTest, LinesOfTheLoop) {
  mContext.mOptions.mBackgroundTasks = 1;
  EXPECT_EQ(Golden(Loop(Var("a", DataType(kStringType).MakeArray(1)))),
            "Move i32 0, - -> t1\nLabel L2, - -> -\nIfEQI a, i32 0 -> L1\n"
            "Peek a, i32 4 -> t2\nPeek t2, i32 44 -> t2\nArgument a, - -> -\nArgument i32 1, - -> -\n"
            "CallIndirect t2, - -> t3\nIfLTI t3, t1 -> L1\n"
            "Unlock t4, - -> -\nPeek a, i32 4 -> t5\nPeek t5, i32 0 -> t5\nArgument a, - -> -\nArgument t1, - -> -\n"
            "CallIndirectNative t5, - -> t4\nSwapLocks t4, x -> -\nMove t4, - -> x\n"
            "Add t1, i32 1 -> t1\nCallIntrinsic i32 118, - -> -\nJump -, - -> L2\nLabel L1, - -> -\n");
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(gContext->mExitLabelStack.Count(), 100u);
  EXPECT_EQ(gContext->mContinueLabelStack.Count(), 100u);
}

// The index lies within the bound just fetched, so a plain element is read
// without a second bounds test; an object's is read checked, since the
// release of the element before may run code that shrinks the array.
TEST_F(ForEachLoopTest, PlainElementsAreReadWithoutASecondBoundsTest) {
  Var("n", DataType(kSInt32Type));
  Var("o", DataType(kObjectType));
  for (MainType element : {kSInt32Type, kObjectType}) {
    SemRef variable = Ident(element == kSInt32Type ? "n" : "o");
    SemRef array = Var(element == kSInt32Type ? "a" : "b", DataType(element).MakeArray(1));
    SemRef start = BeginForEach(variable, array);
    std::string lines = Golden(CompileForEach(variable, array, start, SemRef(), SemRef()));
    bool plain = element == kSInt32Type;
    EXPECT_EQ(lines.find(", i32 8 -> t") != std::string::npos, plain) << lines;
    EXPECT_EQ(lines.find(", i32 0 -> t") != std::string::npos, !plain) << lines;
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ForEachLoopTest, ValuesThatCannotBeWalked) {
  for (SemRef array : {Var("s", DataType(kStringType)), Var("m", DataType(kSInt32Type).MakeArray(2))}) {
    Errors().clear();
    EXPECT_EQ(Golden(Loop(array)), "");
    EXPECT_EQ(ErrorNumbers(), std::vector<int>{array->GetType().IsArray() ? 18 : 16});
  }
  EXPECT_EQ(gContext->mExitLabelStack.Count(), 100u);
}

// An array given by a function's result is fetched once, before the loop.
TEST_F(ForEachLoopTest, ArrayWithCodeIsEvaluatedOnceAndByRefIsReadThrough) {
  SemRef made = NewSemCode(DataType(kStringType).MakeArray(1));
  made->AddLine(CallByName, Str("MakeArray")->GetAddr(), nilTacAddr, made->GetAddr());
  std::string lines = Golden(Loop(made));
  EXPECT_EQ(lines.rfind("CallByName str \"MakeArray\", - -> t1\nMove i32 0, - -> t2\nLabel", 0), 0u);
  EXPECT_EQ(lines.find("MakeArray", 30), std::string::npos);
  std::string byRef = Golden(Loop(Var("r", DataType(kStringType).MakeArray(1).MakeReference())));
  EXPECT_EQ(byRef.rfind("Unlock t1, - -> -\nPeek r, - -> t1\nLock t1, - -> -\nMove i32 0", 0), 0u);
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
