// Element kinds, the bound test, creation code and the nil test.
#include "ArrayFixture.h"

namespace {

using ArrayCreationTest = ArrayTest;

// Kind and sortability are separate facts, and one can't be worked out from the other. Boolean
// shares kind 5 with UInt8, and Color and Ptr share kind 0 with SInt32, yet only the integer types
// of these pairs may be sorted.
TEST_F(ArrayCreationTest, ElementKindsAndSortableTypes) {
  struct Case {
    MainType type;
    int32_t kind;
    bool sortable;
  } cases[] = {
      {kBooleanType, 5, false}, {kSInt8Type, 6, true},  {kUInt8Type, 5, true},    {kSInt16Type, 8, true},
      {kUInt16Type, 7, true},   {kSInt32Type, 0, true}, {kUInt32Type, 9, true},   {kSInt64Type, 11, true},
      {kUInt64Type, 10, true},  {kReal32Type, 1, true}, {kReal64Type, 2, true},   {kCurrencyType, 11, true},
      {kStringType, 3, true},   {kColorType, 0, false}, {kVariantType, 4, false}, {kObjectType, 4, false},
      {kPtrType, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(HasArrayElementKind(c.type)) << int(c.type);
    EXPECT_EQ(ArrayElementKindOf(c.type), c.kind) << int(c.type);
    EXPECT_EQ(IsSortableElementType(DataType(c.type)), c.sortable) << int(c.type);
  }
  for (MainType none : {kNoType, kUnnamedNumericType, kStructureType, kNamedType, kReferenceType, kArrayType, kNilType,
                        kClassType, kExternalCStringType}) {
    EXPECT_FALSE(HasArrayElementKind(none)) << int(none);
    EXPECT_FALSE(IsSortableElementType(DataType(none))) << int(none);
  }
  // Asking for the kind of a type that has none asserts once and gives 0, which is also the kind
  // of SInt32. The result alone can't tell the two apart, so HasArrayElementKind has to be asked
  // first.
  AssertionCapture capture;
  EXPECT_EQ(ArrayElementKindOf(kNilType), 0);
  EXPECT_EQ(capture.Count(), 1u);
}

TEST_F(ArrayCreationTest, CreationCallsPassDimensionsKindOrSizeAndBounds) {
  // With no bound given, the array gets one dimension and upper bound -1, which makes it empty.
  // The arguments go in the order dimension count, element kind, bounds.
  EXPECT_EQ(Printed(CompileArrayAllocation(SemRef(), DataType(kSInt32Type))),
            "Argument i32 1, - -> -\nArgument i32 0, - -> -\nArgument i32 -1, - -> -\n"
            "CallIntrinsic i32 101, - -> t1\n=> t1");
  // Two bounds give dimension count 2, then kind 2 for Real64, then the bounds 2 and 3 in source
  // order.
  SemRef doubles = CompileArrayAllocation(List({Int(2), Int(3)}), DataType(kReal64Type));
  EXPECT_EQ(Printed(doubles),
            "Argument i32 2, - -> -\nArgument i32 2, - -> -\nArgument i32 2, - -> -\nArgument i32 3, - -> -\n"
            "CallIntrinsic i32 101, - -> t1\n=> t1");
  EXPECT_EQ(doubles->GetType(), DataType(kReal64Type).MakeArray(2));
  // A structure has no kind, so its size of 12 bytes takes that place and entry 103 is called
  // instead of 101.
  EXPECT_EQ(Printed(CompileArrayAllocation(Int(9), PointType())),
            "Argument i32 1, - -> -\nArgument i32 12, - -> -\nArgument i32 9, - -> -\n"
            "CallIntrinsic i32 103, - -> t1\n=> t1");
  // A UInt8 bound is converted; an unresolved element type gets no call.
  EXPECT_EQ(Printed(CompileArrayAllocation(Const(ConstantValue(4), DataType(kUInt8Type)), DataType(kBooleanType))),
            "Convert u8 4, - -> t1\nArgument i32 1, - -> -\nArgument i32 5, - -> -\nArgument t1, - -> -\n"
            "CallIntrinsic i32 101, - -> t2\n=> t2");
  EXPECT_EQ(Printed(CompileArrayAllocation(Int(3), DataType(QUORstring("Missing")))), "=> t1");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArrayCreationTest, EachBadBoundGivesOneErrorAndTheCallIsStillBuilt) {
  struct Case {
    SemRef bound;
    // The lowest constant bound accepted is -1, in Int32 and SInt64 alike; -2 gives error 30. A
    // variable gives 48, and a Real or Boolean constant gives 14.
    std::vector<int> errors;
  } cases[] = {
      {Int(-1), {}},
      {Int(-2), {30}},
      {Var("n", DataType(kSInt32Type)), {48}},
      {Real(2.5), {14}},
      {Const(ConstantValue(1), DataType(kBooleanType)), {14}},
      {Const(ConstantValue(-1, ~0u), DataType(kSInt64Type)), {}},
  };
  for (const Case& c : cases) {
    Errors().clear();
    SemRef code = CompileArrayAllocation(c.bound, DataType(kSInt32Type));
    EXPECT_EQ(ErrorNumbers(), c.errors);
    // The code has to end in the creation call even after an error, so the expression still yields
    // an array value.
    EXPECT_EQ(code->Code()->Tail()->op, CallIntrinsic);
  }
}

// No run-time table stores these: an Int32 array of another width would
// be created otherwise.
TEST_F(ArrayCreationTest, ElementTypesWithoutAKindAreRefused) {
  for (MainType type : {kNilType, kClassType, kExternalCStringType, kUnnamedNumericType}) {
    Errors().clear();
    SemRef code = CompileArrayAllocation(Int(3), DataType(type));
    EXPECT_EQ(ErrorNumbers(), std::vector<int>{19});
    // Unlike a bad bound, a refused element type leaves neither a line of code nor a result
    // operand.
    EXPECT_EQ(Printed(code), "=> -");
  }
}

TEST_F(ArrayCreationTest, NilTestFollowsThePragma) {
  SemRef a = Array("a", DataType(kSInt32Type));
  NilChecking(false);
  SemRef off = a;
  EXPECT_EQ(EmitArrayNilCheck(off).Get(), a.Get());
  NilChecking(true);
  SemRef byRef = Var("r", DataType(kSInt32Type).MakeArray(1).MakeReference());
  SemRef tested = EmitArrayNilCheck(byRef);
  EXPECT_EQ(Printed(tested),
            "Unlock t1, - -> -\nPeek r, - -> t1\nLock t1, - -> -\n"
            "IfNEI t1, i32 0 -> L1\nCallIntrinsic i32 104, - -> -\nLabel L1, - -> -\n=> t1");
  // The argument is changed too: byRef now stands for the array already read into t1 and no longer
  // for the reference, so later uses don't read r again.
  EXPECT_EQ(byRef->GetType(), DataType(kSInt32Type).MakeArray(1));
}

}  // namespace
