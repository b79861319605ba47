// Array literals: the element type the values give, creation and the
// unchecked stores.
#include "ArrayFixture.h"

namespace {

using ArrayLiteralTest = ArrayTest;

TEST_F(ArrayLiteralTest, ValuesAreStoredInOrderThroughSetUnchecked) {
  // Three values give upper bound 2. The slot at table offset 12 is read once into t2 and serves
  // each store, which passes array, value and index. The Int16 x is converted to the common type
  // Int32 just before its own store.
  EXPECT_EQ(Printed(CompileArrayLiteral(List({Int(1), Int(2), Var("x", DataType(kSInt16Type))}), DataType(kNoType))),
            "Argument i32 1, - -> -\nArgument i32 0, - -> -\nArgument i32 2, - -> -\n"
            "CallIntrinsic i32 101, - -> t1\nPeek t1, i32 4 -> t2\nPeek t2, i32 12 -> t2\n"
            "Argument t1, - -> -\nArgument i32 1, - -> -\nArgument i32 0, - -> -\nCallIndirectNative t2, - -> -\n"
            "Argument t1, - -> -\nArgument i32 2, - -> -\nArgument i32 1, - -> -\nCallIndirectNative t2, - -> -\n"
            "Convert x, - -> t3\n"
            "Argument t1, - -> -\nArgument t3, - -> -\nArgument i32 2, - -> -\nCallIndirectNative t2, - -> -\n=> t1");
  // A given element type with no value: an empty array.
  SemRef empty = CompileArrayLiteral(SemRef(), DataType(kStringType));
  // No values give upper bound 0 - 1 = -1. The store slot is still read into t2, although no store
  // follows.
  EXPECT_EQ(Printed(empty),
            "Argument i32 1, - -> -\nArgument i32 3, - -> -\nArgument i32 -1, - -> -\n"
            "CallIntrinsic i32 101, - -> t1\nPeek t1, i32 4 -> t2\nPeek t2, i32 12 -> t2\n=> t1");
  EXPECT_EQ(empty->GetType(), DataType(kStringType).MakeArray(1));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArrayLiteralTest, ElementTypeIsTheCommonTypeOfTheValues) {
  auto v = [this](MainType type) { return Var("v", DataType(type)); };
  struct Case {
    std::vector<MainType> types;
    // Small integers widen: SInt16 with UInt8 gives SInt32, while two unsigned types give UInt32.
    // Real32 is kept only among its own kind; next to an SInt32 it becomes Real64.
    MainType element;
  } cases[] = {
      {{kSInt32Type, kReal64Type}, kReal64Type}, {{kSInt16Type, kUInt8Type}, kSInt32Type},
      {{kUInt8Type, kUInt16Type}, kUInt32Type},  {{kSInt64Type, kUInt32Type}, kSInt64Type},
      {{kReal32Type, kReal32Type}, kReal32Type}, {{kReal32Type, kSInt32Type}, kReal64Type},
  };
  for (const Case& c : cases) {
    SemRef values;
    for (MainType type : c.types) values = AppendToList(values, v(type));
    EXPECT_EQ(CompileArrayLiteral(values, DataType(kNoType))->GetType(), DataType(c.element).MakeArray(1))
        << int(c.element);
  }
  EXPECT_TRUE(Errors().empty());
  SemRef strings = List({v(kStringType), v(kExternalCStringType)});
  // One String among the values is enough to make the elements String; two CStrings alone are
  // refused in the next test.
  EXPECT_EQ(CompileArrayLiteral(strings, DataType(kNoType))->GetType(), DataType(kStringType).MakeArray(1));
}

TEST_F(ArrayLiteralTest, NoValueAndElementTypesWithoutAKind) {
  EXPECT_EQ(Printed(CompileArrayLiteral(SemRef(), DataType(kNoType))), "=> -");
  // With neither a value nor a given element type there is nothing to take the type from, so this
  // is error 7 and not an empty array.
  EXPECT_EQ(ErrorNumbers(), std::vector<int>{7});
  // Arrays, two CStrings, structures and Nil alone have no run-time kind.
  for (SemRef values : {List({Array("a", DataType(kSInt32Type)), Array("b", DataType(kSInt32Type))}),
                        List({Var("c", DataType(kExternalCStringType)), Var("d", DataType(kExternalCStringType))}),
                        List({Var("p", PointType())}), List({Var("n", DataType(kNilType))})}) {
    Errors().clear();
    EXPECT_EQ(Printed(CompileArrayLiteral(values, DataType(kNoType))), "=> -");
    // This is the same error 19 that CompileArrayAllocation gives for an element type without a
    // kind.
    EXPECT_EQ(ErrorNumbers(), std::vector<int>{19});
  }
}

}  // namespace
