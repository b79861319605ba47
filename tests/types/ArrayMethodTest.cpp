// The eight array methods through their dispatcher: the slot calls, the
// result demand and each handler's refusals.
#include "ArrayFixture.h"

namespace {

// Call sends one method call through CompileArrayMethod with a fresh identifier and returns its
// value; Called prints that value. Both default to kProhibitFunctionResult, the use as a
// statement, so tests of Pop and IndexOf have to pass another demand.
class ArrayMethodTest : public ArrayTest {
 protected:
  // With the nil test on, the expected texts would begin with an IfNEI and a call of entry 104.
  // The last test turns it on again to show just that.
  ArrayMethodTest() { NilChecking(false); }
  SemRef Call(SemRef array, const char* name, SemRef args, uint8_t shouldHaveResult = kProhibitFunctionResult) {
    SemRef result;
    return CompileArrayMethod(result, array, Ident(name), args, shouldHaveResult);
  }
  std::string Called(SemRef array, const char* name, SemRef args, uint8_t use = kProhibitFunctionResult) {
    return Printed(Call(array, name, args, use));
  }
};

TEST_F(ArrayMethodTest, AppendInsertAndRemove) {
  SemRef a = Array("a", DataType(kReal64Type));
  // Append has no slot of its own. It asks slot 44 for the upper bound of dimension 1, adds 1 and
  // calls slot 20, the one Insert uses, with that index: with upper bound 4 the value goes to 5.
  // The constant 3 becomes f64 3 at compile time, so it needs no Convert line.
  EXPECT_EQ(Called(a, "append", Int(3)),
            "Peek a, i32 4 -> t1\nPeek t1, i32 44 -> t1\nArgument a, - -> -\nArgument i32 1, - -> -\n"
            "CallIndirect t1, - -> t2\nAdd t2, i32 1 -> t2\nPeek a, i32 4 -> t1\nPeek t1, i32 20 -> t1\n"
            "Argument a, - -> -\nArgument t2, - -> -\nArgument f64 3, - -> -\nCallIndirect t1, - -> -\n=> -");
  // Both arguments are converted before the slot is read: the constant index 1.0 turns into i32 1,
  // and x gets a Convert line for the Real64 element.
  EXPECT_EQ(Called(a, "Insert", List({Real(1.0), Var("x", DataType(kSInt32Type))})),
            "Convert x, - -> t1\nPeek a, i32 4 -> t2\nPeek t2, i32 20 -> t2\nArgument a, - -> -\n"
            "Argument i32 1, - -> -\nArgument t1, - -> -\nCallIndirect t2, - -> -\n=> -");
  EXPECT_EQ(Called(a, "REMOVE", Int(0)),
            "Peek a, i32 4 -> t1\nPeek t1, i32 24 -> t1\nArgument a, - -> -\nArgument i32 0, - -> -\n"
            "CallIndirect t1, - -> -\n=> -");
  // A structure is passed by its address.
  EXPECT_EQ(Called(Array("p", PointType()), "Append", Var("q", PointType())),
            "AddressOf q, - -> t1\nPeek p, i32 4 -> t2\nPeek t2, i32 44 -> t2\nArgument p, - -> -\n"
            "Argument i32 1, - -> -\nCallIndirect t2, - -> t3\nAdd t3, i32 1 -> t3\nPeek p, i32 4 -> t2\n"
            "Peek t2, i32 20 -> t2\nArgument p, - -> -\nArgument t3, - -> -\nArgument t1, - -> -\n"
            "CallIndirect t2, - -> -\n=> -");
  EXPECT_TRUE(Errors().empty());
}

// The reference is read once, before the value, and serves both calls.
TEST_F(ArrayMethodTest, AppendToAByRefArrayReadsTheReferenceOnce) {
  SemRef sum;
  // The value needs code of its own here. A constant or a plain variable would leave no line to
  // show that r is read before the value is worked out.
  ExprBinaryOperator(sum, Var("x", DataType(kSInt32Type)), kOperatorAdd, Int(1));
  EXPECT_EQ(Called(Var("r", DataType(kSInt32Type).MakeArray(1).MakeReference()), "Append", sum),
            "Unlock t1, - -> -\nPeek r, - -> t1\nLock t1, - -> -\nAdd x, i32 1 -> t2\n"
            "Peek t1, i32 4 -> t3\nPeek t3, i32 44 -> t3\nArgument t1, - -> -\nArgument i32 1, - -> -\n"
            "CallIndirect t3, - -> t4\nAdd t4, i32 1 -> t4\nPeek t1, i32 4 -> t3\nPeek t3, i32 20 -> t3\n"
            "Argument t1, - -> -\nArgument t4, - -> -\nArgument t2, - -> -\nCallIndirect t3, - -> -\n=> -");
}

TEST_F(ArrayMethodTest, PopReadsAndRemovesTheLastElement) {
  // Pop makes three calls with one index: slot 44 gives the last index in t4, slot 0 reads that
  // element and slot 24, the one Remove uses, takes it out. The table address stays in t2 for all
  // three. As a string is counted, the result temporary t1 is unlocked before slot 0 writes a new
  // reference into it.
  EXPECT_EQ(Called(Array("s", DataType(kStringType)), "Pop", SemRef(), kRequireFunctionResult),
            "Unlock t1, - -> -\nPeek s, i32 4 -> t2\nPeek t2, i32 44 -> t3\nArgument s, - -> -\n"
            "Argument i32 1, - -> -\nCallIndirect t3, - -> t4\nPeek t2, i32 0 -> t3\nArgument s, - -> -\n"
            "Argument t4, - -> -\nCallIndirectNative t3, - -> t1\nPeek t2, i32 24 -> t3\nArgument s, - -> -\n"
            "Argument t4, - -> -\nCallIndirect t3, - -> -\n=> t1");
  // The structure is copied out before Remove frees its place.
  SemRef point = Call(Array("p", PointType()), "Pop", SemRef(), kRequireFunctionResult);
  // For a structure, slot 0 gives an address in t4, and the Peek into t5 makes the copy. It has to
  // come before the call of slot 24, after which that address no longer holds the element.
  EXPECT_EQ(Printed(point),
            "Peek p, i32 4 -> t1\nPeek t1, i32 44 -> t2\nArgument p, - -> -\nArgument i32 1, - -> -\n"
            "CallIndirect t2, - -> t3\nPeek t1, i32 0 -> t2\nArgument p, - -> -\nArgument t3, - -> -\n"
            "CallIndirectNative t2, - -> t4\nPeek t4, - -> t5\nPeek t1, i32 24 -> t2\nArgument p, - -> -\n"
            "Argument t3, - -> -\nCallIndirect t2, - -> -\n=> t5");
  EXPECT_EQ(point->GetType(), PointType());
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArrayMethodTest, SortSortWithIndexOfAndShuffle) {
  SemRef a = Array("a", DataType(kSInt32Type));
  EXPECT_EQ(Called(a, "Sort", SemRef()),
            "Peek a, i32 4 -> t1\nPeek t1, i32 28 -> t1\nArgument a, - -> -\nCallIndirect t1, - -> -\n=> -");
  // Every companion is tested for nil: a nil one would end the list.
  EXPECT_EQ(Called(a, "SortWith", List({Array("b", DataType(kObjectType)), Array("c", PointType())})),
            "IfNEI b, i32 0 -> L1\nCallIntrinsic i32 104, - -> -\nLabel L1, - -> -\n"
            "IfNEI c, i32 0 -> L2\nCallIntrinsic i32 104, - -> -\nLabel L2, - -> -\n"
            "Peek a, i32 4 -> t1\nPeek t1, i32 32 -> t1\nArgument a, - -> -\nArgument b, - -> -\n"
            "Argument c, - -> -\nArgument i32 0, - -> -\nCallIndirect t1, - -> -\n=> -");
  // The start index may be left out, and 0 is then passed for it.
  SemRef index = Call(Array("s", DataType(kStringType)), "IndexOf", Str("x"), kRequireFunctionResult);
  EXPECT_EQ(Printed(index),
            "Peek s, i32 4 -> t1\nPeek t1, i32 36 -> t1\nArgument s, - -> -\nArgument str \"x\", - -> -\n"
            "Argument i32 0, - -> -\nCallIndirect t1, - -> t2\n=> t2");
  // The result is a position, so its type is SInt32 whatever the elements are.
  EXPECT_EQ(index->GetType(), DataType(kSInt32Type));
  // A Real start index is converted, here 2.0 to i32 2. With kAllowFunctionResult the call still
  // yields its result t2.
  EXPECT_EQ(Called(a, "IndexOf", List({Int(5), Real(2.0)}), kAllowFunctionResult),
            "Peek a, i32 4 -> t1\nPeek t1, i32 36 -> t1\nArgument a, - -> -\nArgument i32 5, - -> -\n"
            "Argument i32 2, - -> -\nCallIndirect t1, - -> t2\n=> t2");
  // Shuffle also takes an array of two dimensions, and the call doesn't pass the dimension count.
  EXPECT_EQ(Called(Array("m", DataType(kSInt32Type), 2), "Shuffle", SemRef()),
            "Peek m, i32 4 -> t1\nPeek t1, i32 40 -> t1\nArgument m, - -> -\nCallIndirect t1, - -> -\n=> -");
  EXPECT_TRUE(Errors().empty());
}

// Each case breaks one rule or more and must give exactly one error. The order of the checks shows
// where two rules are broken: Sort on Object elements with an argument reports 6 for the extra
// argument, not 52 for elements that can't be sorted.
TEST_F(ArrayMethodTest, RefusalsAreReportedByNumberWithNoCodeLeft) {
  DataType i32(kSInt32Type);
  struct Case {
    const char* name;
    DataType element;
    std::vector<SemRef> args;
    uint8_t use;
    // In these cases 67 is a result demanded of Append, 31 a result of Pop or IndexOf that is not
    // taken, 7 too few arguments, 6 too many, 9 an argument of the wrong type and 52 elements that
    // can't be sorted.
    int error;
  } cases[] = {
      {"Append", i32, {Int(1)}, kRequireFunctionResult, 67},
      {"Pop", i32, {}, kProhibitFunctionResult, 31},
      {"IndexOf", i32, {Int(5)}, kProhibitFunctionResult, 31},
      {"Append", i32, {}, kProhibitFunctionResult, 7},
      {"Append", i32, {Int(1), Int(2)}, kProhibitFunctionResult, 6},
      {"Append", i32, {Str("x")}, kProhibitFunctionResult, 9},
      {"Insert", i32, {Int(1)}, kProhibitFunctionResult, 7},
      {"Insert", i32, {Str("x"), Int(1)}, kProhibitFunctionResult, 9},
      {"Insert", i32, {Int(0), Int(1), Int(2)}, kProhibitFunctionResult, 6},
      {"Insert", i32, {Int(0), Str("x")}, kProhibitFunctionResult, 9},
      {"Remove", i32, {}, kProhibitFunctionResult, 7},
      {"Remove", i32, {Int(0), Int(1)}, kProhibitFunctionResult, 6},
      {"Remove", i32, {Str("x")}, kProhibitFunctionResult, 9},
      {"Pop", i32, {Int(0)}, kRequireFunctionResult, 6},
      {"Sort", i32, {Int(0)}, kProhibitFunctionResult, 6},
      {"Sort", DataType(kBooleanType), {}, kProhibitFunctionResult, 52},
      {"Sort", DataType(kColorType), {}, kProhibitFunctionResult, 52},
      {"Sort", DataType(kVariantType), {}, kProhibitFunctionResult, 52},
      {"Sort", DataType(kObjectType), {Int(0)}, kProhibitFunctionResult, 6},
      {"SortWith", DataType(kObjectType), {}, kProhibitFunctionResult, 7},
      {"SortWith", i32, {Int(3)}, kProhibitFunctionResult, 9},
      {"SortWith", DataType(kObjectType), {Var("b", i32.MakeArray(1))}, kProhibitFunctionResult, 52},
      {"IndexOf", i32, {}, kRequireFunctionResult, 7},
      {"IndexOf", i32, {Str("x")}, kRequireFunctionResult, 9},
      {"IndexOf", i32, {Int(1), Str("x")}, kRequireFunctionResult, 9},
      {"IndexOf", i32, {Int(1), Int(0), Int(2)}, kRequireFunctionResult, 6},
      {"Shuffle", i32, {Int(0)}, kProhibitFunctionResult, 6},
  };
  for (const Case& c : cases) {
    Errors().clear();
    // The ranges are cleared along with the errors, since the check at the end of the loop reads
    // the first one and would otherwise see that of an earlier case.
    mErrors.mRanges.clear();
    SemRef args;
    for (const SemRef& arg : c.args) args = AppendToList(args, arg->Clone());
    SemRef ident = Ident(c.name);
    SemRef result;
    CompileArrayMethod(result, Array("a", c.element), ident, args, c.use);
    EXPECT_EQ(ErrorNumbers(), std::vector<int>{c.error}) << c.name << " " << c.error;
    // Printed puts the code lines first, so text that starts with the arrow proves there are none.
    // The operand after it isn't compared.
    EXPECT_EQ(Printed(result).substr(0, 3), "=> ") << c.name << " " << c.error;
    // A refused call that had to give a result still has a type, SInt32 in these cases, so the
    // expression around it can be compiled further; otherwise it has none.
    EXPECT_EQ(result->GetType(), DataType(c.use == kRequireFunctionResult ? kSInt32Type : kNoType));
    // Where a range was recorded, it must end on the line of the method's name.
    if (!mErrors.mRanges.empty()) { EXPECT_EQ(mErrors.mRanges[0].endLine, ident->Range().endLine); }
  }
}

// Another member of the name may still take a declined call: the array
// and the arguments keep their code.
TEST_F(ArrayMethodTest, DeclinedCallLeavesTheOperandsWhole) {
  SemRef index;
  ExprBinaryOperator(index, Var("i", DataType(kSInt32Type)), kOperatorAdd, Int(1));
  // The array is the result of a call written by hand, so it has a code line that could be lost,
  // just as the index has its Add line.
  SemRef made = NewSemCode(DataType(kSInt32Type).MakeArray(1));
  made->AddLine(CallByName, Str("MakeArray")->GetAddr(), nilTacAddr, made->GetAddr());
  SemRef args = List({index, Str("x")});
  // The index is acceptable and the string value is not, so the refusal comes from the second
  // argument, when the array and the index could already have been used.
  Call(made, "Insert", args);
  EXPECT_EQ(ErrorNumbers(), std::vector<int>{9});
  // Had the handler moved the lines into its own code before refusing, these two values would
  // print without them.
  EXPECT_EQ(Printed(index), "Add i, i32 1 -> t1\n=> t1");
  EXPECT_EQ(Printed(made), "CallByName str \"MakeArray\", - -> t1\n=> t1");
}

// Structure arrays have no IndexOf slot to call.
TEST_F(ArrayMethodTest, IndexOfOnStructuresIsRefused) {
  SemRef result = Call(Array("p", PointType()), "IndexOf", Var("q", PointType()), kRequireFunctionResult);
  EXPECT_EQ(ErrorNumbers(), std::vector<int>{9});
  // The call had to give a result, so a temporary remains as its operand, but no line sets it.
  EXPECT_EQ(Printed(result), "=> t1");
}

TEST_F(ArrayMethodTest, NamesAndTheNilTestOfTheArray) {
  // Names are matched without regard to case, as the mixed spellings show.
  for (const char* name : {"append", "INSERT", "Remove", "pop", "Sort", "sortwith", "IndexOf", "SHUFFLE"}) {
    EXPECT_TRUE(IsArrayMethodName(QUORstring(name))) << name;
  }
  EXPECT_FALSE(IsArrayMethodName(QUORstring("Count")));
  NilChecking(true);
  // The nil test has to come before the first Peek, which already reads the table address out of
  // the array.
  EXPECT_EQ(Called(Array("a", DataType(kSInt32Type)), "Sort", SemRef()),
            "IfNEI a, i32 0 -> L1\nCallIntrinsic i32 104, - -> -\nLabel L1, - -> -\n"
            "Peek a, i32 4 -> t1\nPeek t1, i32 28 -> t1\nArgument a, - -> -\nCallIndirect t1, - -> -\n=> -");
}

}  // namespace
