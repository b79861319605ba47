// Members after a base and a point: extension methods, object members,
// module, class and Super members, colours, pointers and type names, and
// RaiseEvent, with their one error over the member expression.
#include "ModuleFixture.h"

namespace {

// The cases build declarations in the fixture's module, resolve a member through Member, or an
// event through ResolveCall, and compare the emitted text, the result type and the error numbers.
// Numbers hands over the errors so far and empties the list, so each later check sees only what
// followed. A base is either a value from Var or an identifier from Name, and that choice decides
// whether an object or a module, class or type name is searched.
class MemberTest : public ModuleTest {
 protected:
  // With nil checks off, the expected texts for object calls hold only the loads, the arguments
  // and the call.
  MemberTest() { mContext.mOptions.mNilObjectChecking = 0; }
  // Gives the base a place left of the member name, so a test can tell an error over the whole
  // expression from one at the name alone.
  SemRef At(SemRef value, int32_t start, int32_t end) {
    value->mRange = SourceRange{0, start, 0, end};
    return value;
  }
  // The range is three columns wide whatever the length of the text. A member at the default start
  // therefore ends at column 13, the end column the error checks expect.
  SemRef Name(const char* text, int32_t start = 10) {
    return NewSemIdentifierAt(QUORstring(text), SourceRange{0, start, 0, start + 3});
  }
  // A value turns the access into a store, which has no result, so the use argument is then
  // ignored and kProhibitFunctionResult is passed.
  SemRef Member(SemRef base, const char* name, SemRef args = SemRef(), SemRef value = SemRef(),
                uint8_t use = kRequireFunctionResult) {
    SemRef result;
    return ResolveMemberCall(result, base, Name(name), args, value, value ? uint8_t(kProhibitFunctionResult) : use);
  }
  // Separates the two names of a method: the search uses the short name set here, while the
  // emitted call keeps the name the method was made with, as in Twice and Ext.Twice.
  MethodDeclaration* Named(MethodDeclaration* m, const char* name) {
    m->SetName(QUORstring(name));
    return m;
  }
};

TEST_F(MemberTest, ExtensionMethodsTakeTheBaseFirst) {
  DataType integer(kSInt32Type);
  mModule->AddMethod(Named(d.Method("Ext.Twice", integer, {d.Param("v", integer, ParameterDeclaration::kExtends),
                                                            d.Param("k", integer)}),
                           "Twice"));
  // The parameter marked kAssigns makes this a setter, found only when a value is stored.
  mModule->AddMethod(Named(d.Method("Ext.SetLow", DataType(kNoType),
                                    {d.Param("v", integer, ParameterDeclaration::kExtends),
                                     d.Param("low", integer, ParameterDeclaration::kAssigns)}),
                           "Low"));
  SemRef n = Var("n", integer);
  EXPECT_EQ(Golden(Member(n, "twice", Int(3))),
            "Argument n, - -> -\nArgument i32 3, - -> -\nCallByName str \"Ext.Twice\", - -> t1\n");
  // The base goes first and the stored value last, after any ordinary arguments.
  EXPECT_EQ(Golden(Member(n, "Low", SemRef(), Int(7))),
            "Argument n, - -> -\nArgument i32 7, - -> -\nCallByName str \"Ext.SetLow\", - -> -\n");
  EXPECT_TRUE(Errors().empty());

  // The base covers columns 2 to 3 and the name 10 to 13, so the error must run from 2 to 13. The
  // failed read still comes back with a type, i32.
  SemRef missing = Member(At(Var("m", integer), 2, 3), "Nothing");
  EXPECT_EQ(missing->GetType().GetMainType(), kSInt32Type);
  EXPECT_EQ(mErrors.mRanges.back().startColumn, 2);
  EXPECT_EQ(mErrors.mRanges.back().endColumn, 13);
  // A setter is no reader.
  EXPECT_EQ(Member(n, "Low", SemRef(), SemRef(), kProhibitFunctionResult)->GetType().GetMainType(), kNoType);
  EXPECT_EQ(Numbers(), (std::vector<int>{11, 11}));
}

TEST_F(MemberTest, ObjectMembersInTheirOrder) {
  ClassDeclaration* c = d.Class("C");
  MethodDeclaration* run = Named(d.Method("C.Run", DataType(kSInt32Type), {d.Self(c->GetDataType())},
                                          MethodDeclaration::Virtual),
                                 "Run");
  // Slot 1 is what the call below reads at byte 8 of the method table, after the table itself is
  // loaded from byte 0 of the object.
  run->mSlot = 1;
  c->AddMethod(run);
  c->AddConstant(d.Constant("Limit", DataType(kSInt32Type), ConstantValue(9)));
  // Under the name Operator_Lookup this method serves as the fallback for members the class does
  // not declare.
  MethodDeclaration* lookup = Named(d.Method("C.Lookup", DataType(kSInt32Type),
                                             {d.Self(c->GetDataType()), d.Param("name", DataType(kStringType)),
                                              d.Param("x", DataType(kSInt32Type))}),
                                    "Operator_Lookup");
  c->AddMethod(lookup);
  SemRef object = Var("o", c->GetDataType());
  EXPECT_EQ(Golden(Member(object, "Run")),
            "Peek o, i32 0 -> t1\nArgument o, - -> -\nPeek t1, i32 8 -> t2\nCallIndirect t2, - -> t3\n");
  // A class constant does not evaluate the object.
  SemRef limit = Member(object, "LIMIT");
  EXPECT_EQ(OperandText(limit), "i32 9");
  // C has no Size, so the lookup method is called with the object, the name as written, and then
  // the caller's argument 2.
  EXPECT_EQ(Golden(Member(object, "Size", Int(2))),
            "Argument o, - -> -\nArgument str \"Size\", - -> -\nArgument i32 2, - -> -\n"
            "CallByName str \"C.Lookup\", - -> t1\n");
  EXPECT_TRUE(Errors().empty());
  // A store to a constant stops at the constant with 70 and does not go on to the lookup method.
  // The plain object has no class that declares Run, so it gets 11.
  Member(object, "Limit", SemRef(), Int(1));
  Member(Var("plain", DataType(kObjectType)), "Run");
  EXPECT_EQ(Numbers(), (std::vector<int>{70, 11}));
}

TEST_F(MemberTest, ModuleMembersRefusePrivateOnes) {
  ModuleDeclaration* tools = d.Module("Tools");
  mModule->AddModule(tools);
  MethodDeclaration* open = Named(d.Method("Tools.Open", DataType(kSInt32Type), {}), "Open");
  MethodDeclaration* hidden = Named(d.Method("Tools.Hidden", DataType(kSInt32Type), {}), "Hidden");
  hidden->mScope = Declaration::kPrivate;
  tools->AddMethod(open);
  tools->AddMethod(hidden);
  PropertyDeclaration* secret = d.Property("Secret", DataType(kSInt32Type));
  secret->mScope = Declaration::kPrivate;
  tools->AddProperty(secret);
  tools->AddConstant(d.Constant("Pi", DataType(kReal64Type), ConstantValue(3.0)));
  EXPECT_EQ(Golden(Member(Name("Tools", 0), "Open")), "CallByName str \"Tools.Open\", - -> t1\n");
  EXPECT_EQ(OperandText(Member(Name("Tools", 0), "pi")), "f64 3");
  EXPECT_TRUE(Errors().empty());
  // Private members are found and then refused, with 54 for the method and 53 for the property,
  // which keeps them apart from the unknown name's 11. The store to a constant gives 70.
  Member(Name("Tools", 0), "Hidden");
  Member(Name("Tools", 0), "Secret");
  Member(Name("Tools", 0), "Pi", SemRef(), Int(1));
  SemRef missing = Member(Name("Tools", 0), "Nothing");
  EXPECT_EQ(Numbers(), (std::vector<int>{54, 53, 70, 11}));
  EXPECT_EQ(missing->GetType().GetMainType(), kNoType);
  // The module name starts at column 0 and the member ends at 13, so the error again spans the
  // whole expression.
  EXPECT_EQ(mErrors.mRanges.back().startColumn, 0);
  EXPECT_EQ(mErrors.mRanges.back().endColumn, 13);
}

TEST_F(MemberTest, AncestorsAreCalledPastTheMethodTable) {
  ClassDeclaration* a = d.Class("A");
  ClassDeclaration* b = d.Class("B", a);
  // Foo is virtual on purpose: a call through an object would load its slot, so a plain CallByName
  // below shows that the table was passed by.
  MethodDeclaration* foo = Named(d.Method("A.Foo", DataType(kNoType), {d.Self(a->GetDataType())},
                                          MethodDeclaration::Virtual),
                                 "Foo");
  a->AddMethod(foo);
  MethodDeclaration* make = Named(d.Method("A.Make", DataType(kSInt32Type), {}), "Make");
  a->AddMethod(make);
  a->AddConstant(d.Constant("Kind", DataType(kSInt32Type), ConstantValue(4)));
  mModule->AddType(a);
  mModule->AddType(b);
  mModule->AddType(d.Interface("I"));
  // From a module: only shared members.
  EXPECT_EQ(Golden(Member(Name("A", 0), "Make")), "CallByName str \"A.Make\", - -> t1\n");
  EXPECT_EQ(OperandText(Member(Name("A", 0), "Kind")), "i32 4");
  // Foo needs a Self and no method is open to supply one. An interface name offers nothing to call
  // either, so both accesses end in 11.
  Member(Name("A", 0), "Foo", SemRef(), SemRef(), kProhibitFunctionResult);
  Member(Name("I", 0), "Foo");
  EXPECT_EQ(Numbers(), (std::vector<int>{11, 11}));

  // Inside an instance method of B, A.Foo is A's own body on self.
  Open(b);
  // The class is opened before its method, and self is declared last so that it belongs to the
  // method's scope. The call then passes this self, although its type is B and Foo belongs to A.
  Open(d.Method("B.M", DataType(kNoType), {d.Self(b->GetDataType())}));
  Var("self", b->GetDataType());
  EXPECT_EQ(Golden(Member(Name("A", 0), "Foo", SemRef(), SemRef(), kProhibitFunctionResult)),
            "Argument self, - -> -\nCallByName str \"A.Foo\", - -> -\n");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(MemberTest, ColourComponentsAndReads) {
  SemRef color = Var("c", DataType(kColorType));
  // Each component is shifted down to the low byte and masked with 255. For the colour 0x123456,
  // red is 0x12, green is 0x1234 masked to 0x34, and blue needs no shift and gives 0x56.
  EXPECT_EQ(Golden(Member(color, "red")), "ShiftRight c, i32 16 -> t1\nBitAnd t1, i32 255 -> t1\n");
  EXPECT_EQ(Golden(Member(color, "Green")), "ShiftRight c, i32 8 -> t1\nBitAnd t1, i32 255 -> t1\n");
  EXPECT_EQ(Golden(Member(color, "BLUE")), "BitAnd c, i32 255 -> t1\n");
  // Saturation is computed by a runtime call that takes the colour as its argument, not by
  // shifting and masking.
  EXPECT_EQ(Golden(Member(color, "SATURATION")), "Argument c, - -> -\nCallIntrinsic i32 113, - -> t1\n");
  EXPECT_EQ(Member(color, "Hue")->GetType().GetMainType(), kReal64Type);
  EXPECT_TRUE(Errors().empty());
  // Components take no arguments, which gives 6, and cannot be stored to, which gives 70.
  Member(color, "Red", Int(1));
  Member(color, "Red", SemRef(), Int(1));
  EXPECT_EQ(Numbers(), (std::vector<int>{6, 70}));
}

TEST_F(MemberTest, PointerMembersFallToExtensionsWithoutATypeError) {
  DataType ptr(kPtrType);
  mModule->AddMethod(Named(d.Method("Ext.Offset", ptr, {d.Param("p", ptr, ParameterDeclaration::kExtends)}),
                           "Offset"));
  EXPECT_EQ(Golden(Member(Var("p", ptr), "Offset")), "Argument p, - -> -\nCallByName str \"Ext.Offset\", - -> t1\n");
  EXPECT_TRUE(Errors().empty());
  // Exactly one 11 is expected: trying the pointer's own members first must not leave a type error
  // behind when the extensions fail too.
  Member(Var("p", ptr), "Nonsense");
  EXPECT_EQ(Numbers(), (std::vector<int>{11}));
}

TEST_F(MemberTest, TypeNamesAndTheirOrder) {
  Member(Name("Integer", 0), "x");
  EXPECT_EQ(Numbers(), (std::vector<int>{11, 11}));
  // A class and a module of one name: the class wins.
  ClassDeclaration* twin = d.Class("Twin");
  twin->AddConstant(d.Constant("K", DataType(kSInt32Type), ConstantValue(1)));
  mModule->AddType(twin);
  // The module Twin stays empty, so K can only come from the class. If the module were chosen, the
  // read would fail.
  mModule->AddModule(d.Module("Twin"));
  EXPECT_EQ(OperandText(Member(Name("Twin", 0), "K")), "i32 1");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(MemberTest, RaiseEventNeedsTheOpenClassAndSelf) {
  ClassDeclaration* a = d.Class("A");
  ClassDeclaration* b = d.Class("B", a);
  MethodDeclaration* changed = Named(d.Method("Changed", DataType(kNoType),
                                              {d.Self(b->GetDataType()), d.Param("n", DataType(kSInt32Type))},
                                              MethodDeclaration::Event),
                                     "Changed");
  changed->mSlot = 1;
  b->AddEvent(changed);
  // Old belongs to the base class A. Raising it from a method of B is refused below, because the
  // search covers the open class's own events only.
  a->AddEvent(Named(d.Method("Old", DataType(kNoType), {d.Self(a->GetDataType())}, MethodDeclaration::Event), "Old"));
  // No class is open yet, so the event cannot be found even though it is declared.
  ResolveCall(Name("Changed"), Int(1), kProhibitFunctionResult);
  EXPECT_EQ(Numbers(), (std::vector<int>{11}));

  Open(b);
  Open(d.Method("B.M", DataType(kNoType), {d.Self(b->GetDataType())}));
  Var("self", b->GetDataType());
  // Only fragments are checked: the load of slot 1 at byte 8 and the passing of the argument.
  std::string raise = Golden(ResolveCall(Name("Changed"), Int(1), kProhibitFunctionResult));
  EXPECT_NE(raise.find("Peek t1, i32 8 -> t2"), std::string::npos) << raise;
  EXPECT_NE(raise.find("Argument i32 1"), std::string::npos) << raise;
  EXPECT_TRUE(Errors().empty());
  // An event gives no result, so requiring one reports 67.
  ResolveCall(Name("Changed"), Int(1), kRequireFunctionResult);
  ResolveCall(Name("Old"), SemRef(), kProhibitFunctionResult);
  EXPECT_EQ(Numbers(), (std::vector<int>{67, 11}));
  Close();
  // B.S has no Self parameter, so there is no object to raise the event on. The call fails with 11
  // and its value has no type.
  Open(d.Method("B.S", DataType(kNoType), {}));
  SemRef failed = ResolveCall(Name("Changed"), Int(1), kProhibitFunctionResult);
  EXPECT_EQ(Numbers(), (std::vector<int>{11}));
  EXPECT_EQ(failed->GetType().GetMainType(), kNoType);
}

}  // namespace
