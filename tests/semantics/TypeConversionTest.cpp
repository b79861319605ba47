// The conversion rules: what each pair of types converts with, the lines
// of the numeric and reference conversions, the folds of constants and the
// implicit-conversion answers.
#include "SemanticsFixture.h"
#include "declarations/ClassDeclaration.h"
#include "declarations/EnumDeclaration.h"
#include "declarations/InterfaceDeclaration.h"
#include "runtime/NumericConversions.h"

namespace {

// Adds a helper that shows a conversion as one string: the lines it emitted, then the operand it
// produced. A conversion that costs no code therefore reads as just the arrow and the operand.
class TypeConversionTest : public SemanticsTest {
 protected:
  // Each call converts into new, empty code, so the lines printed belong to this conversion alone
  // and temporaries count from t1 again. The resulting value is handed out only when the caller
  // passes a place for it.
  std::string Converted(SemRef op, const DataType& target, SemRef* out = nullptr) {
    SemRef code = NewSemCode(DataType(kNoType));
    SemRef value = ConvertOperandToType(op, target, code);
    if (out != nullptr) *out = value;
    return RenameOperands(PrintCodeList(*code->Code()) + "=> " + OperandText(value));
  }
};

TEST_F(TypeConversionTest, NumericAndReferenceConversions) {
  DataType i32(kSInt32Type), f64(kReal64Type), byte(kUInt8Type), i16(kSInt16Type), str(kStringType);
  // Folds truncate toward zero: 2.9 gives 2 and -2.9 gives -2, while 3000000000 is too large for
  // Int32 and gives -2147483648. Not every constant folds: 3 to a byte still emits a Convert line.
  // The two-word constant holds its low word first, so a high word of 0x100 is 256 times
  // 4294967296, or 1099511627776. A string read through a reference unlocks the temporary before
  // Peek overwrites it and locks it afterwards.
  struct Case {
    SemRef op;
    DataType target;
    std::string converted;
  } cases[] = {
      {Int(3), f64, "=> f64 3"},
      {Int(3), byte, "Convert i32 3, - -> t1\n=> t1"},
      {Real(2.9), i32, "=> i32 2"},
      {Real(-2.9), i32, "=> i32 -2"},
      {Real(3000000000.0), i32, "=> i32 -2147483648"},
      {Real(2.9), byte, "=> u32 2"},
      {Const(ConstantValue(0x40300000), DataType(kReal32Type)), i16, "=> i32 2"},
      {Real(2.5), DataType(kSInt64Type), "Convert f64 2.5, - -> t1\n=> t1"},
      {Const(ConstantValue(0u, 0x100u), DataType(kSInt64Type)), f64, "=> f64 1099511627776"},
      {Real(1.5), DataType(kCurrencyType), "Convert f64 1.5, - -> t1\n=> t1"},
      // Unsigned constants keep their unsigned value; unsigned targets the run time's rule.
      {Const(ConstantValue(-1), DataType(kUInt32Type)), f64, "=> f64 4294967295"},
      {Const(ConstantValue(~0u, ~0u), DataType(kUInt64Type)), f64, "=> f64 1.8446744073709552e+19"},
      {Real(3000000000.0), DataType(kUInt32Type), "=> u32 3000000000"},
      {Var("a", i32), i32, "=> a"},
      {Var("r", i32.MakeReference()), i32, "Peek r, - -> t1\n=> t1"},
      {Var("r", i32.MakeReference()), f64, "Peek r, - -> t1\nConvert t1, - -> t2\n=> t2"},
      {Var("s", str.MakeReference()), str, "Unlock t1, - -> -\nPeek s, - -> t1\nLock t1, - -> -\n=> t1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Converted(c.op, c.target), c.converted);
  EXPECT_TRUE(Errors().empty());
  // 1e19 does not fit in 32 bits, so the expected number is taken from the run-time function
  // itself: the fold has to agree with what running code would compute.
  EXPECT_EQ(OperandText(ConvertOperandToType(Real(1e19), DataType(kUInt32Type), NewSemCode(DataType(kNoType)))),
            "u32 " + std::to_string(RuntimeCvtReal64ToUInt32(1e19)));
}

TEST_F(TypeConversionTest, ValuesWithCodeMoveTheirCodeFirst) {
  SemRef sum;
  ExprBinaryOperator(sum, Var("a", DataType(kSInt32Type)), kOperatorAdd, Var("b", DataType(kSInt32Type)));
  // Convert reads t1, so the Add that writes t1 must already be in the target code.
  EXPECT_EQ(Converted(sum, DataType(kReal64Type)), "Add a, b -> t1\nConvert t1, - -> t2\n=> t2");
}

// A converted code value is a plain value of its result over the code's
// range, however often the code is converted and whatever became of an
// earlier converted value.
TEST_F(TypeConversionTest, ConvertedCodeIsAPlainValueOfItsResult) {
  DataType i32(kSInt32Type);
  SemRef sum;
  ExprBinaryOperator(sum, Var("a", i32), kOperatorAdd, Var("b", i32));
  // The result is noted before any conversion, to show afterwards that neither conversion changed
  // it.
  TacAddr* result = sum->GetAddr();
  SemRef code = NewSemCode(DataType(kNoType));
  SemRef first = ConvertOperandToType(sum, i32, code);
  // Listing the first value sets its link to the next element. A second conversion that returned
  // the same object would carry that link along.
  SemRef listed = AppendToList(first, Int(1));
  SemRef second = ConvertOperandToType(sum, i32, code);
  for (const SemRef& value : {first, second}) {
    ASSERT_TRUE(value);
    EXPECT_EQ(value->Code(), nullptr);
    EXPECT_EQ(value->GetAddr(), result);
    EXPECT_EQ(value->Range().endColumn, sum->Range().endColumn);
  }
  EXPECT_NE(second.Get(), first.Get());
  // The second value is a new one outside the list, and the list still counts its two elements.
  EXPECT_FALSE(second->mNext);
  EXPECT_EQ(CountElements(listed), 2u);
  // Add appears once although the code was converted twice: the first conversion took the lines
  // and left none for the second.
  EXPECT_EQ(RenameOperands(PrintCodeList(*code->Code())), "Add a, b -> t1\n");
  EXPECT_EQ(sum->GetAddr(), result);

  SemRef wider;
  ExprBinaryOperator(wider, Var("a", i32), kOperatorMultiply, Var("b", i32));
  // The range grows by five columns after the code was built, and the converted value has to
  // report the grown end.
  SourceRange range = wider->Range();
  range.endColumn += 5;
  wider->ExtendSourceRange(range);
  EXPECT_EQ(ConvertOperandToType(wider, i32, code)->Range().endColumn, range.endColumn);
}

TEST_F(TypeConversionTest, PairsWithoutARuleReportTargetThenSource) {
  EnumDeclaration* colour = new EnumDeclaration;
  // The lock holds the declaration for the whole test and is paired with the Unlock at its end.
  colour->Lock();
  // The enum type shares its main type with Int32 and differs by its declaration, yet conversion
  // is refused in both directions.
  DataType enumType(kSInt32Type, colour);
  struct Case {
    SemRef op;
    DataType target;
    std::vector<std::string> names;
  } cases[] = {
      {NewSemCode(DataType(kNoType)), DataType(kSInt32Type), {"Int32", "Unknown Type"}},
      {Var("e", enumType), DataType(kSInt32Type), {"Int32", TypeToName(enumType).CString()}},
      {Var("a", DataType(kSInt32Type)), enumType, {TypeToName(enumType).CString(), "Int32"}},
      {Var("s", DataType(kStringType)), DataType(kWindowPtrType), {"WindowPtr", "String"}},
      {Var("b", DataType(kBooleanType)), DataType(kSInt32Type), {"Int32", "Boolean"}},
  };
  for (const Case& c : cases) {
    // Errors of the previous case are dropped so that the whole list can be compared with exactly
    // one report.
    Errors().clear();
    SemRef out;
    Converted(c.op, c.target, &out);
    // A refused conversion hands back the operand object it was given.
    EXPECT_EQ(out.Get(), c.op.Get());
    EXPECT_EQ(Errors(), (std::vector<ReportedError>{{2, c.names}}));
  }
  colour->Unlock();
}

TEST_F(TypeConversionTest, ObjectsUpcastAndClassesBecomeTheirInterfaces) {
  ClassDeclaration* a = new ClassDeclaration;
  ClassDeclaration* b = new ClassDeclaration;
  InterfaceDeclaration* face = new InterfaceDeclaration;
  for (Declaration* d : {static_cast<Declaration*>(a), static_cast<Declaration*>(b), static_cast<Declaration*>(face)})
    d->Lock();
  // B derives from A and lists the interface itself, so one variable of type B serves for the
  // upcast, the plain object and the interface. None of the three emits a line.
  b->SetSuperclass(a);
  b->mInterfaces.Append(DataType(kObjectType, face));
  DataType typeA(kObjectType, a), typeB(kObjectType, b), typeI(kObjectType, face);
  SemRef objB = Var("ob", typeB);
  EXPECT_EQ(Converted(objB, typeA), "=> ob");
  EXPECT_EQ(Converted(objB, DataType(kObjectType)), "=> ob");
  EXPECT_EQ(Converted(objB, typeI), "=> ob");
  EXPECT_TRUE(Errors().empty());
  // The opposite direction, from A down to B, has no implicit rule and is reported.
  Converted(Var("oa", typeA), typeB);
  EXPECT_EQ(Errors().size(), 1u);
  // The target comes first here and in the calls below: an array of A accepts an array of B.
  EXPECT_TRUE(CanConvertArray(typeA.MakeArray(1), typeB.MakeArray(1)));
  // Starting at -1, which neither answer uses, shows that the count is really written: one step
  // from Int32 to Real64, none between equal types.
  int32_t steps = -1;
  EXPECT_TRUE(CanConvertImplicitly(DataType(kReal64Type), DataType(kSInt32Type), &steps));
  EXPECT_EQ(steps, 1);
  EXPECT_TRUE(CanConvertImplicitly(DataType(kSInt32Type), DataType(kSInt32Type), &steps));
  EXPECT_EQ(steps, 0);
  // A reference target needs more than a convertible value: Int16 is refused for a reference to
  // Int32.
  EXPECT_FALSE(CanConvertImplicitly(DataType(kSInt32Type).MakeReference(), DataType(kSInt16Type), &steps));
  // The step count is optional, so null is passed where only the answer matters.
  EXPECT_TRUE(CanConvertImplicitly(DataType(kVariantType), DataType(kStringType), nullptr));
  EXPECT_TRUE(CanConvertImplicitly(DataType(kObjectType), DataType(kNilType), nullptr));
  EXPECT_FALSE(CanConvertImplicitly(DataType(kStringType), DataType(kNilType), nullptr));
  b->Unlock();
  a->Unlock();
  face->Unlock();
}

}  // namespace
