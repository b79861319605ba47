// Redim, UBound and element access: the slot calls, their checks and the
// pragmas that choose the slot and the nil test.
#include "ArrayFixture.h"

namespace {

// Checks the code generated for Redim, UBound and element loads and stores by comparing its
// printed form. Each access reads the array's table word at offset 4, reads a function from that
// table at four times the slot number, passes the arguments and calls it. Tests start with nil
// checking off and turn it on where the guard itself is wanted. Errors collect in a shared list,
// so a test clears it between cases.
class ArrayAccessTest : public ArrayTest {
 protected:
  // Keeps the nil guard out of the expected text, and keeps the table read as the first
  // instruction for the tests that walk the code by position.
  ArrayAccessTest() { NilChecking(false); }
  // A store appends to code it is given and has no result, so the printed form ends in "=> -".
  std::string Stored(SemRef array, SemRef indexes, SemRef value) {
    SemRef code = NewSemCode(DataType(kNoType));
    StoreArrayElement(array, indexes, value, code);
    return Printed(code);
  }
};

TEST_F(ArrayAccessTest, RedimCallsSlotFourWithOneBoundPerDimension) {
  // Offset 16 is slot 4 of four-byte entries. The array itself is the first argument, followed by
  // the bounds.
  EXPECT_EQ(Printed(CompileRedim(Array("a", DataType(kSInt32Type)), Int(10))),
            "Peek a, i32 4 -> t1\nPeek t1, i32 16 -> t1\nArgument a, - -> -\nArgument i32 10, - -> -\n"
            "CallIndirectNative t1, - -> -\n=> -");
  // A ByRef array is read through first; a variable bound is converted.
  SemRef byRef = Var("r", DataType(kSInt32Type).MakeArray(2).MakeReference());
  // The array read through r is held in t1, which unlocks its old value and locks the new one. The
  // 16-bit n is converted into t3, while the constant 4 is passed as it is.
  EXPECT_EQ(Printed(CompileRedim(byRef, List({Var("n", DataType(kSInt16Type)), Int(4)}))),
            "Unlock t1, - -> -\nPeek r, - -> t1\nLock t1, - -> -\n"
            "Peek t1, i32 4 -> t2\nPeek t2, i32 16 -> t2\nConvert n, - -> t3\n"
            "Argument t1, - -> -\nArgument t3, - -> -\nArgument i32 4, - -> -\nCallIndirectNative t2, - -> -\n=> -");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArrayAccessTest, RedimErrors) {
  SemRef m = Array("m", DataType(kSInt32Type), 2);
  struct Case {
    SemRef array;
    SemRef bounds;
    int error;
  } cases[] = {
      {m, Int(3), 17},
      {m, List({Int(3), Int(4), Int(5)}), 18},
      {m, SemRef(), 17},
      {Var("n", DataType(kSInt32Type)), Int(5), 16},
  };
  for (const Case& c : cases) {
    Errors().clear();
    SemRef code = CompileRedim(c.array, c.bounds);
    EXPECT_EQ(ErrorNumbers(), std::vector<int>{c.error});
    // A rejected Redim leaves no instructions behind.
    EXPECT_EQ(Printed(code), "=> -");
  }
}

TEST_F(ArrayAccessTest, UBoundPassesTheDimension) {
  SemRef a = Array("a", DataType(kSInt32Type), 2);
  // The dimension defaults to 1 when only the array is given. Offset 44 is slot 11.
  EXPECT_EQ(Printed(CompileArrayUBound(a)),
            "Peek a, i32 4 -> t1\nPeek t1, i32 44 -> t1\nArgument a, - -> -\nArgument i32 1, - -> -\n"
            "CallIndirect t1, - -> t2\n=> t2");
  // The list gets a clone because a is compiled again below. The constant 2.0 becomes the integer
  // 2 without a conversion instruction.
  EXPECT_EQ(Printed(CompileArrayUBound(List({a->Clone(), Real(2.0)}))),
            "Peek a, i32 4 -> t1\nPeek t1, i32 44 -> t1\nArgument a, - -> -\nArgument i32 2, - -> -\n"
            "CallIndirect t1, - -> t2\n=> t2");
  NilChecking(true);
  // The guard jumps to L1 when a is not zero; otherwise intrinsic 104 is called before the table
  // is read.
  EXPECT_EQ(Printed(CompileArrayUBound(a)),
            "IfNEI a, i32 0 -> L1\nCallIntrinsic i32 104, - -> -\nLabel L1, - -> -\n"
            "Peek a, i32 4 -> t1\nPeek t1, i32 44 -> t1\nArgument a, - -> -\nArgument i32 1, - -> -\n"
            "CallIndirect t1, - -> t2\n=> t2");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArrayAccessTest, UBoundErrors) {
  SemRef a = Array("a", DataType(kSInt32Type));
  SemRef call = CompileArrayUBound(List({a, Int(1), Int(2)}));
  EXPECT_EQ(ErrorNumbers(), std::vector<int>{6});
  // With a wrong argument count the error is recorded but the call is still generated, so the
  // expression keeps a result.
  EXPECT_EQ(call->Code()->Tail()->op, CallIndirect);
  Errors().clear();
  EXPECT_EQ(CompileArrayUBound(SemRef())->Code()->Tail()->op, CallIndirect);
  EXPECT_EQ(ErrorNumbers(), std::vector<int>{7});
  Errors().clear();
  SemRef notArray = CompileArrayUBound(Int(5));
  EXPECT_EQ(ErrorNumbers(), std::vector<int>{9});
  // Something that is not an array yields just an empty Int32 temporary, so the surrounding
  // expression still has a typed operand.
  EXPECT_EQ(Printed(notArray), "=> t1");
  EXPECT_EQ(notArray->GetType(), DataType(kSInt32Type));
}

TEST_F(ArrayAccessTest, LoadsCallGetWithTheIndexesInOrder) {
  // Loads use slot 0. The constant 1.0 is folded to 1 while k needs a conversion, and the indexes
  // follow the array in source order.
  EXPECT_EQ(Printed(LoadArrayElement(Array("m", DataType(kReal64Type), 2),
                                     List({Real(1.0), Var("k", DataType(kSInt16Type))}))),
            "Peek m, i32 4 -> t1\nPeek t1, i32 0 -> t1\nConvert k, - -> t2\n"
            "Argument m, - -> -\nArgument i32 1, - -> -\nArgument t2, - -> -\nCallIndirectNative t1, - -> t3\n=> t3");
  // The result temporary lets go of an earlier element before the next.
  EXPECT_EQ(Printed(LoadArrayElement(Array("s", DataType(kStringType)), Int(0))),
            "Unlock t1, - -> -\nPeek s, i32 4 -> t2\nPeek t2, i32 0 -> t2\nArgument s, - -> -\n"
            "Argument i32 0, - -> -\nCallIndirectNative t2, - -> t1\n=> t1");
  SemRef point = LoadArrayElement(Array("p", PointType()), Int(0));
  // A structure element comes back as a reference to it, not as a value.
  EXPECT_EQ(point->GetType(), PointType().MakeReference());
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArrayAccessTest, StoresPassArrayValueThenIndexes) {
  SemRef sum;
  ExprBinaryOperator(sum, Var("x", DataType(kSInt32Type)), kOperatorAdd, Int(1));
  SemRef index;
  ExprBinaryOperator(index, Var("i", DataType(kSInt32Type)), kOperatorAdd, Int(2));
  // Stores use slot 1, at offset 4. The value is worked out and converted to the element type
  // first, in t1 and t2, and the index only afterwards in t4; the argument order is array, value,
  // index.
  EXPECT_EQ(Stored(Array("a", DataType(kReal64Type)), index, sum),
            "Add x, i32 1 -> t1\nConvert t1, - -> t2\nPeek a, i32 4 -> t3\nPeek t3, i32 4 -> t3\n"
            "Add i, i32 2 -> t4\nArgument a, - -> -\nArgument t2, - -> -\nArgument t4, - -> -\n"
            "CallIndirectNative t3, - -> -\n=> -");
  // A structure value is passed by its address.
  EXPECT_EQ(Stored(Array("p", PointType()), Int(3), Var("q", PointType())),
            "AddressOf q, - -> t1\nPeek p, i32 4 -> t2\nPeek t2, i32 4 -> t2\nArgument p, - -> -\n"
            "Argument t1, - -> -\nArgument i32 3, - -> -\nCallIndirectNative t2, - -> -\n=> -");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArrayAccessTest, BoundsCheckingOffSelectsTheUncheckedSlots) {
  BoundsChecking(false);
  // The second instruction is the read of the table slot, and its second operand is the offset: 8
  // instead of 0 for loads, and below 12 instead of 4 for stores.
  EXPECT_EQ(LoadArrayElement(Array("a", DataType(kSInt32Type)), Int(0))->Code()->Head()->next->opB->GetValue().uSInt32,
            8);
  SemRef code = NewSemCode(DataType(kNoType));
  StoreArrayElement(Array("b", DataType(kSInt32Type)), Int(0), Int(1), code);
  EXPECT_EQ(code->Code()->Head()->next->opB->GetValue().uSInt32, 12);
}

// A nil array raises NilObjectException instead of having its table word
// read at address 4.
TEST_F(ArrayAccessTest, NilTestGuardsElementAccessAndRedimWhileChecking) {
  NilChecking(true);
  // Builds the expected start of the code for a given label. Labels keep counting through the
  // test, so the load, store and Redim get L1, L2 and L3.
  auto test = [](int label) {
    std::string l = "L" + std::to_string(label);
    return "IfNEI a, i32 0 -> " + l + "\nCallIntrinsic i32 104, - -> -\nLabel " + l + ", - -> -\nPeek a, i32 4";
  };
  SemRef a = Array("a", DataType(kSInt32Type));
  // Searching backwards from position 0 can only match at the start, so a result of 0 means the
  // code begins with the guard.
  EXPECT_EQ(Printed(LoadArrayElement(a, Int(0))).rfind(test(1), 0), 0u);
  SemRef code = NewSemCode(DataType(kNoType));
  StoreArrayElement(a, Int(0), Int(1), code);
  EXPECT_EQ(Printed(code).rfind(test(2), 0), 0u);
  EXPECT_EQ(Printed(CompileRedim(a, Int(3))).rfind(test(3), 0), 0u);
}

TEST_F(ArrayAccessTest, IndexCountAndNonArrays) {
  SemRef m = Array("m", DataType(kSInt32Type), 2);
  SemRef few = LoadArrayElement(m, Int(1));
  EXPECT_EQ(ErrorNumbers(), std::vector<int>{17});
  // Unlike Redim, a load with too few indexes still generates its call after reporting the error.
  EXPECT_EQ(few->Code()->Tail()->op, CallIndirectNative);
  Errors().clear();
  LoadArrayElement(m, List({Int(1), Int(2), Int(3)}));
  EXPECT_EQ(ErrorNumbers(), std::vector<int>{18});
  Errors().clear();
  SemRef notArray = LoadArrayElement(Var("n", DataType(kStringType)), Int(1));
  EXPECT_EQ(ErrorNumbers(), std::vector<int>{16});
  // Loading from a variable that is not an array generates no code and answers a temporary of the
  // variable's own type, here String.
  EXPECT_EQ(Printed(notArray), "=> t1");
  EXPECT_EQ(notArray->GetType(), DataType(kStringType));
  Errors().clear();
  // The store counterpart drops the whole statement: neither the value nor the index leaves code
  // behind.
  EXPECT_EQ(Stored(Var("n", DataType(kSInt32Type)), Int(1), Int(2)), "=> -");
  EXPECT_EQ(ErrorNumbers(), std::vector<int>{16});
  DataType element;
  // The element type is found through a ByRef parameter as well; for a plain integer the function
  // answers false.
  EXPECT_TRUE(FindArrayElementType(Var("r", DataType(kStringType).MakeArray(1).MakeReference()), &element));
  EXPECT_EQ(element, DataType(kStringType));
  EXPECT_FALSE(FindArrayElementType(Int(1), &element));
}

}  // namespace
