// Fields and accessor calls of instance properties, and the Name of a
// class value.
#include "MemberFixture.h"

namespace {

// Checks the code for reading and writing instance properties, either straight from the field's
// address or through accessor calls, and for the Name of a class value. The constructor makes one
// class and one accessor pair for each test, and Computed and Field add properties with chosen
// offsets to that class. The tests hand the declarations directly to the routines, so no lookup by
// name is involved. Emitted lines are compared as text, and failures by error number.
class PropertyAccessTest : public MemberTest {
 protected:
  PropertyAccessTest() {
    mClass = d.Class("C");
    mGetter = d.Method("C.P.Get%d%", DataType(kReal64Type), {});
    mSetter = d.Method("C.P.Set", DataType(kNoType), {});
  }
  // Either accessor may be null, which is how a read-only or write-only property is set up. The
  // offset of 12 is chosen so that it can be recognised among the call's arguments.
  PropertyDeclaration* Computed(MethodDeclaration* getter, MethodDeclaration* setter) {
    PropertyDeclaration* p = d.Property("P", DataType(kReal64Type));
    p->mCustomAccessors = true;
    p->mFieldOffset = 12;
    p->SetGetter(getter);
    p->SetSetter(setter);
    mClass->AddProperty(p);
    return p;
  }
  PropertyDeclaration* Field(const char* name, int32_t offset) {
    PropertyDeclaration* p = d.Property(name, DataType(kStringType));
    p->mFieldOffset = offset;
    mClass->AddProperty(p);
    return p;
  }
  SemRef Object() { return Var("o", mClass->GetDataType()); }

  ClassDeclaration* mClass;
  MethodDeclaration* mGetter;
  MethodDeclaration* mSetter;
};

TEST_F(PropertyAccessTest, FieldsLiePastTheObjectHeader) {
  SemRef first = LoadPropertyField(Object(), Field("First", 0));
  // The header takes 24 bytes, so offset 0 becomes 24, offset 8 becomes 32 and offset 4 becomes
  // 28.
  EXPECT_EQ(Golden(first), "Add o, i32 24 -> t1\n");
  // t1 holds the field's address and not its value, hence the reference type; the caller can read
  // or write through it.
  EXPECT_EQ(first->GetType(), DataType(kStringType).MakeReference());
  EXPECT_EQ(Golden(LoadPropertyField(Object(), Field("Second", 8))), "Add o, i32 32 -> t1\n");
  // Through a ByRef parameter the object is read first.
  SemRef byRef = Var("r", mClass->GetDataType().MakeReference());
  EXPECT_EQ(Golden(LoadPropertyField(byRef, Field("Third", 4))), "Peek r, - -> t1\nAdd t1, i32 28 -> t2\n");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(PropertyAccessTest, AccessorsReceiveTheObjectAndTheFieldOffset) {
  PropertyDeclaration* p = Computed(mGetter, mSetter);
  SemRef read = CallPropertyGetter(Object(), p);
  // The object goes first and the field offset second. A setter gets the new value as a third
  // argument after these two.
  EXPECT_EQ(Golden(read),
            "Argument o, - -> -\nArgument i32 12, - -> -\nCallByName str \"C.P.Get%d%\", - -> t1\n");
  EXPECT_EQ(read->GetType(), DataType(kReal64Type));
  // The Integer arrives as a Double.
  EXPECT_EQ(Golden(CallPropertySetter(Object(), p, Int(3))),
            "Argument o, - -> -\nArgument i32 12, - -> -\nArgument f64 3, - -> -\n"
            "CallByName str \"C.P.Set\", - -> -\n");
  // A base with lines of its own has them first; a Declare accessor names
  // its library.
  mSetter->SetLibrary(QUORstring("libx"));
  SemRef made = NewSemCode(mClass->GetDataType());
  // Gives the base a line of its own whose result goes into the base's address. The setter must
  // put this line first and then pass t1, so that Make is called just once.
  made->AddLine(CallByName, mContext.StringConstant(QUORstring("Make")), nilTacAddr, made->GetAddr());
  // The library name fills the call's second operand, which is empty for an accessor without a
  // library.
  EXPECT_EQ(Golden(CallPropertySetter(made, p, Real(1.5))),
            "CallByName str \"Make\", - -> t1\nArgument t1, - -> -\nArgument i32 12, - -> -\n"
            "Argument f64 1.5, - -> -\nCallByName str \"C.P.Set\", str \"libx\" -> -\n");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(PropertyAccessTest, AMissingAccessorIsReportedAtTheBase) {
  SemRef base = Object();
  // A range that can be told from the default, so the column checked below can only have come from
  // the base.
  base->mRange = SourceRange{0, 4, 0, 9};
  CallPropertyGetter(base, Computed(nullptr, mSetter));
  EXPECT_EQ(mErrors.mRanges.back().startColumn, 4);
  // The getter is present this time, so only the missing setter is reported: 71 stands for the
  // failed read and 70 for the failed write.
  CallPropertySetter(base, Computed(mGetter, nullptr), Int(1));
  EXPECT_EQ(Numbers(), (std::vector<int>{71, 70}));
}

TEST_F(PropertyAccessTest, NameOfAClassValueReadsTheRecord) {
  SemRef record = Var("k", DataType(kClassType));
  for (const char* spelling : {"Name", "name", "NAME"}) {
    SemRef result;
    ResolveClassValueMember(result, record, Ident(spelling), SemRef(), SemRef(), kRequireFunctionResult);
    // The name is read from offset 4 of the record that k points to, whatever the spelling of the
    // member.
    EXPECT_EQ(Golden(result), "Peek k, i32 4 -> t1\nLock t1, - -> -\n") << spelling;
    EXPECT_EQ(result->GetType(), DataType(kStringType));
  }
  EXPECT_TRUE(Errors().empty());
  SemRef result;
  // An unknown member gives error 11. The assignment after it gives 70, the same number as for a
  // property without a setter.
  ResolveClassValueMember(result, record, Ident("Size"), SemRef(), SemRef(), kRequireFunctionResult);
  // The name is read-only.
  ResolveClassValueMember(result, record, Ident("Name"), SemRef(), Str("x"), kProhibitFunctionResult);
  EXPECT_EQ(Numbers(), (std::vector<int>{11, 70}));
}

}  // namespace
