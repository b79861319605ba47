// Conversions of Nil, object arrays, string kinds, Variants and user
// conversion operators: their line sequences and errors.
#include "DeclarationBuilder.h"
#include "SemanticsFixture.h"
#include "declarations/EnumDeclaration.h"

namespace {

class ReferenceConversionTest : public SemanticsTest {
 protected:
  // Keeps nil tests out of the expected lines, which then show the conversion alone.
  ReferenceConversionTest() { mContext.mOptions.mNilObjectChecking = 0; }
  // Returns the lines the conversion adds to a new, empty code list; an empty text means that none
  // were needed. The converted operand itself is handed out through result when a test wants to
  // look at it.
  std::string Converted(SemRef value, const DataType& type, SemRef* result = nullptr) {
    SemRef code = NewSemCode(DataType(kNoType));
    SemRef out = ConvertOperandToType(value, type, code);
    if (result != nullptr) *result = out;
    return Golden(code);
  }
  SemRef Nil() { return Const(kEmptyConstantValue, DataType(kNilType)); }

  DeclarationBuilder d;
};

TEST_F(ReferenceConversionTest, NilTakesTheTypeItGoesTo) {
  ClassDeclaration* c = d.Class("C");
  // For these types Nil is only given the new type: it stays a constant and costs no line. A
  // Variant is different and has to be made by a call, as checked after the loop.
  for (const DataType& type : {c->GetDataType(), DataType(kExternalCStringType), DataType(kPtrType)}) {
    SemRef out;
    EXPECT_EQ(Converted(Nil(), type, &out), "");
    EXPECT_TRUE(out->IsConstant());
    EXPECT_EQ(out->GetType(), type);
  }
  EXPECT_EQ(Converted(Nil(), DataType(kVariantType)), "Unlock t1, - -> -\nArgument nil, - -> -\nCallIntrinsic i32 98, - -> t1\n");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ReferenceConversionTest, StringKindsGoThroughTheirEntries) {
  struct Row {
    MainType from, to;
    const char* lines;
  } rows[] = {
      {kStringType, kExternalCStringType, "Argument v, - -> -\nCallIntrinsic i32 40, - -> t1\n"},
      {kStringType, kExternalPStringType, "Argument v, - -> -\nCallIntrinsic i32 39, - -> t1\n"},
      {kStringType, kExternalWStringType, "Unlock t1, - -> -\nArgument v, - -> -\nCallIntrinsic i32 41, - -> t1\n"},
      {kStringType, kOSTypeType, "Argument v, - -> -\nCallIntrinsic i32 43, - -> t1\n"},
      {kExternalWStringType, kStringType, "Unlock t1, - -> -\nArgument v, - -> -\nCallIntrinsic i32 46, - -> t1\n"},
      {kOSTypeType, kStringType, "Unlock t1, - -> -\nArgument v, - -> -\nCallIntrinsic i32 48, - -> t1\n"},
  };
  // The Unlock line appears just where t1 receives a String or WString, and releases what the
  // temporary held before. The CString, PString and OSType results have none.
  for (const Row& row : rows) EXPECT_EQ(Converted(Var("v", DataType(row.from)), DataType(row.to)), row.lines);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ReferenceConversionTest, ObjectArraysAreWrapped) {
  ClassDeclaration* a = d.Class("A");
  // B must extend A here, since the test passes an array of B where an array of A is expected.
  ClassDeclaration* b = d.Class("B", a);
  // The wrapper is given the record of B.
  EXPECT_EQ(Converted(Var("bs", b->GetDataType().MakeArray(1)), a->GetDataType().MakeArray(1)),
            "Unlock t1, - -> -\nCallByName str \"B.__Lookup%x%\", - -> t2\nArgument bs, - -> -\n"
            "Argument t2, - -> -\nCallIntrinsic i32 102, - -> t1\n");
  EXPECT_TRUE(Errors().empty());
  // A change in the number of dimensions is refused even though the element types would fit. Only
  // the first error is looked at, and the list is then cleared for the check that follows.
  Converted(Var("b2", b->GetDataType().MakeArray(2)), a->GetDataType().MakeArray(1));
  EXPECT_EQ(Errors().front().number, 20);
  Errors().clear();

  // Interface elements have no class to guard stores with: the wrapper is
  // asked for without one and hands the array back.
  InterfaceDeclaration* i = d.Interface("I");
  // Compared with the array of B above, the lookup call is gone and nil takes the place of t2 as
  // the second argument.
  EXPECT_EQ(Converted(Var("is", i->GetDataType().MakeArray(1)), DataType(kObjectType).MakeArray(1)),
            "Unlock t1, - -> -\nArgument is, - -> -\nArgument nil, - -> -\nCallIntrinsic i32 102, - -> t1\n");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ReferenceConversionTest, VariantsConvertThroughTheirEntries) {
  struct Row {
    MainType target;
    const char* lines;
  } fromVariant[] = {
      {kSInt32Type, "Argument v, - -> -\nCallIntrinsic i32 66, - -> t1\n"},
      {kUInt8Type, "Argument v, - -> -\nCallIntrinsic i32 67, - -> t1\nMove t1, - -> t2\n"},
      {kSInt16Type, "Argument v, - -> -\nCallIntrinsic i32 66, - -> t1\nMove t1, - -> t2\n"},
      {kStringType, "Unlock t1, - -> -\nArgument v, - -> -\nCallIntrinsic i32 75, - -> t1\n"},
      {kObjectType, "Unlock t1, - -> -\nArgument v, - -> -\nCallIntrinsic i32 74, - -> t1\n"},
      {kReal64Type, "Argument v, - -> -\nCallIntrinsic i32 72, - -> t1\n"},
  };
  // A Variant is read by the entry for a wider or equal type and then moved into a temporary of
  // the target type. Int16 uses entry 66, the one for Int32, and needs the extra Move that Int32
  // does without.
  for (const Row& row : fromVariant) EXPECT_EQ(Converted(Var("v", DataType(kVariantType)), DataType(row.target)), row.lines);
  Row toVariant[] = {
      {kSInt32Type, "Unlock t1, - -> -\nArgument v, - -> -\nCallIntrinsic i32 90, - -> t1\n"},
      {kSInt16Type, "Convert v, - -> t1\nUnlock t2, - -> -\nArgument t1, - -> -\nCallIntrinsic i32 90, - -> t2\n"},
      {kUInt8Type, "Convert v, - -> t1\nUnlock t2, - -> -\nArgument t1, - -> -\nCallIntrinsic i32 91, - -> t2\n"},
      {kBooleanType, "Unlock t1, - -> -\nArgument v, - -> -\nCallIntrinsic i32 100, - -> t1\n"},
  };
  // In this direction the small integers are widened before the call: Int16 is converted into t1
  // and goes through entry 90, as an Int32 does. That shifts the result to t2, so the Unlock names
  // t2 as well.
  for (const Row& row : toVariant) EXPECT_EQ(Converted(Var("v", DataType(row.target)), DataType(kVariantType)), row.lines);
  EXPECT_TRUE(Errors().empty());

  // Enums of 8 and 16 bits widen as their integers do.
  EnumDeclaration* small = d.Keep(new EnumDeclaration);
  small->SetName(QUORstring("Small"));
  // With a 16-bit type the enum must give the same lines as the Int16 rows above: entry 90 after a
  // Convert one way, entry 66 before a Move the other.
  small->SetIntegerType(DataType(kSInt16Type));
  EXPECT_EQ(Converted(Var("e", small->GetDataType()), DataType(kVariantType)),
            "Convert e, - -> t1\nUnlock t2, - -> -\nArgument t1, - -> -\nCallIntrinsic i32 90, - -> t2\n");
  EXPECT_EQ(Converted(Var("v", DataType(kVariantType)), small->GetDataType()),
            "Argument v, - -> -\nCallIntrinsic i32 66, - -> t1\nMove t1, - -> t2\n");
  EXPECT_TRUE(Errors().empty());

  // Ptr and Variant do not convert in either direction. Both errors are collected and checked
  // together, each naming the target type first and the source second.
  Converted(Var("v", DataType(kVariantType)), DataType(kPtrType));
  Converted(Var("p", DataType(kPtrType)), DataType(kVariantType));
  EXPECT_EQ(Errors(), (std::vector<ReportedError>{{2, {"Ptr", "Variant"}}, {2, {"Variant", "Ptr"}}}));
}

TEST_F(ReferenceConversionTest, ConversionOperatorsOfTheSourceAndTheTarget) {
  ClassDeclaration* a = d.Class("A");
  MethodDeclaration* toInt = d.Method("A.Operator_Convert", DataType(kSInt32Type), {d.Self(a->GetDataType())});
  // The operator is looked up by this name, while the link name given above is what appears in the
  // call.
  toInt->SetName(QUORstring(kOperatorConvertName));
  a->AddMethod(toInt);
  // The operator yields an Integer, so reaching Double takes a second step: the call fills t1 and
  // a Convert brings it to t2.
  EXPECT_EQ(Converted(Var("a", a->GetDataType()), DataType(kReal64Type)),
            "Argument a, - -> -\nCallByName str \"A.Operator_Convert\", - -> t1\nConvert t1, - -> t2\n");
  EXPECT_TRUE(Errors().empty());

  MethodDeclaration* toDouble = d.Method("A.Operator_Convert2", DataType(kReal64Type), {d.Self(a->GetDataType())});
  toDouble->SetName(QUORstring(kOperatorConvertName));
  a->AddMethod(toDouble);
  // The second operator returns Double exactly, yet it is not preferred. The ambiguity is reported
  // as 24 and the first operator is used all the same, with the lines of the earlier check.
  EXPECT_EQ(Converted(Var("a", a->GetDataType()), DataType(kReal64Type)),
            "Argument a, - -> -\nCallByName str \"A.Operator_Convert\", - -> t1\nConvert t1, - -> t2\n");
  EXPECT_EQ(Errors(), (std::vector<ReportedError>{{24, {}}}));

  // A class converts by a subroutine taking the value; never to itself.
  ClassDeclaration* c = d.Class("C");
  MethodDeclaration* fromInt = d.Method("C.Operator_Convert", DataType(kNoType),
                                        {d.Self(c->GetDataType()), d.Param("v", DataType(kSInt32Type))});
  fromInt->SetName(QUORstring(kOperatorConvertName));
  c->AddMethod(fromInt);
  // The target comes first and the source second. An Int16 is accepted because it converts to the
  // Integer parameter, a String is not, and exchanging the two types finds nothing.
  EXPECT_TRUE(HasOperatorConvert(c->GetDataType(), DataType(kSInt16Type)));
  EXPECT_FALSE(HasOperatorConvert(c->GetDataType(), DataType(kStringType)));
  EXPECT_FALSE(HasOperatorConvert(DataType(kStringType), c->GetDataType()));
}

TEST_F(ReferenceConversionTest, ConvertersThatLeadBackEndTheSearch) {
  ClassDeclaration* a = d.Class("A");
  ClassDeclaration* b = d.Class("B");
  MethodDeclaration* aToB = d.Method("A.cv", b->GetDataType(), {d.Self(a->GetDataType())});
  MethodDeclaration* bToA = d.Method("B.cv", a->GetDataType(), {d.Self(b->GetDataType())});
  aToB->SetName(QUORstring(kOperatorConvertName));
  bToA->SetName(QUORstring(kOperatorConvertName));
  a->AddMethod(aToB);
  b->AddMethod(bToA);
  // A converts only to B and B only to A, so looking for a String from A would go round for ever
  // if the search did not stop. It has to end with false, while the direct step between the two
  // classes remains possible.
  EXPECT_FALSE(CanConvertImplicitly(DataType(kStringType), a->GetDataType(), nullptr));
  EXPECT_TRUE(CanConvertImplicitly(b->GetDataType(), a->GetDataType(), nullptr));
}

}  // namespace
