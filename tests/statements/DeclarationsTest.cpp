// Try, Catch, Finally and Raise; modules and their accessor properties;
// enums; Declare statements; memory access through Ptr values.
#include "statements/StatementsFixture.h"

#include <algorithm>

#include "declarations/EnumDeclaration.h"
#include "declarations/StructureDeclaration.h"
#include "semantics/CompilerServices.h"
#include "statements/StatementCode.h"

namespace {

// Adds the class RuntimeException before a test starts, as the root of the family that Catch and
// Raise accept. Other exception classes are derived from mException through AddClass.
class DeclarationsTest : public StatementsTest {
 protected:
  DeclarationsTest() { mException = AddClass("RuntimeException", nullptr); }

  // With the private "__Lookup" that yields its record, as the miner gives
  // every class.
  ClassDeclaration* AddClass(const char* name, ClassDeclaration* super) {
    ClassDeclaration* cls = new ClassDeclaration;
    cls->SetName(QUORstring(name));
    cls->SetSuperclass(super);
    auto* lookup = new MethodDeclaration;
    lookup->SetName(QUORstring("__Lookup"));
    // The link ID carries the class name, which is how the typed catch can be recognised in the
    // generated code: class Own gives "Own.__Lookup%x%".
    lookup->SetID(QUORstring(name) + QUORstring(".__Lookup%x%"));
    lookup->mReturnType = DataType(kClassType);
    lookup->mScope = Declaration::kPrivate;
    cls->AddMethod(lookup);
    mModule->AddType(cls);
    return cls;
  }
  // The catch clause's frame as the parser makes it: a block scope with
  // the variable declared in it.
  SemRef CatchVariable(const char* name, const DataType& type) {
    // The scope is left open, because the clause is compiled inside it. Callers pop it after
    // CompileCatch.
    PushScope(new BlockScopeTable);
    return DeclareVariable(Ident(name, type));
  }

  // The RuntimeException class; a class whose superclass chain does not reach it is refused with
  // error 35.
  ClassDeclaration* mException;
};

// Opens a routine scope, so the variables and handler slots of the tests belong to a routine.
// Tests of top-level code use DeclarationsTest directly.
class MethodBodyTest : public DeclarationsTest {
 protected:
  MethodBodyTest() { PushScope(new MethodScopeTable(QUORstring("F"))); }
};

// The handler's slot only receives the exception: the catch variable and
// the Finally block's variable release what an earlier pass left in them
// before they take the new one over.
TEST_F(MethodBodyTest, TryWithCatchAndFinally) {
  // The calls follow the order of the source text, which fixes the numbers in the expected text:
  // the catch clause takes t1, t2 and L1, the Finally block t3, t4, L2 and L3. The catch scope is
  // popped before Finally, so e is not visible there.
  SemRef start = CompileTryBegin();
  SemRef e = CatchVariable("e", mException->GetDataType());
  SemRef clause = CompileCatch(Stmt("caught"), e, SemRef());
  PopScope();
  SemRef finally = CompileMethodExceptionHandler(Stmt("finally"));
  SemRef code = CompileTryEnd(start, AppendCode(AppendCode(Stmt("body"), clause), finally));
  // Without an exception the code passes from the body to L1 and on to L2, skipping both Moves. t3
  // is then 0 after the Finally statements, and IfEQI jumps to L3. If the second handler stored an
  // exception, t3 is not 0 and goes to intrinsic 108 once the Finally statements have run.
  EXPECT_EQ(Golden(code),
            "TryBegin -, - -> -\n"
            "CallByName str \"body\", - -> -\n"
            "TryHandler % handler t1, - -> L1\n"
            "Unlock e t2, - -> -\n"
            "Move % handler t1, - -> e t2\n"
            "CallByName str \"caught\", - -> -\n"
            "Label L1, - -> -\n"
            "Unlock t3, - -> -\n"
            "TryHandler % handler t4, - -> L2\n"
            "Unlock t3, - -> -\n"
            "Move % handler t4, - -> t3\n"
            "Label L2, - -> -\n"
            "CallByName str \"finally\", - -> -\n"
            "IfEQI t3, i32 0 -> L3\n"
            "Argument t3, - -> -\n"
            "CallIntrinsic i32 108, - -> -\n"
            "Unlock t3, - -> -\n"
            "Label L3, - -> -\n"
            "TryEnd -, - -> -\n");
  EXPECT_TRUE(Errors().empty());
}

// Any other exception goes on to the next handler.
TEST_F(MethodBodyTest, TypedCatchPassesOtherExceptionsOn) {
  ClassDeclaration* own = AddClass("Own", mException);
  SemRef e = CatchVariable("e", own->GetDataType());
  // The third argument names the caught type and brings in the type test; with an empty SemRef in
  // its place, as in the test above, no such test is generated.
  std::string text = Golden(CompileCatch(Stmt("caught"), e, Ident("Own", own->GetDataType())));
  PopScope();
  // Fixes the frame of the clause but leaves the instructions of the type test open. A true result
  // jumps to L2 and the catch body; otherwise the exception stored in e goes to intrinsic 108
  // first.
  std::regex shape(
      "TryHandler % handler t1, - -> L1\n"
      "Unlock e t2, - -> -\n"
      "Move % handler t1, - -> e t2\n"
      "CallByName str \"Own.__Lookup%x%\", - -> [^\n]*\n"
      "(.*\n)*"
      "IfNEI [^,]*, bool 0 -> L2\n"
      "Argument e t2, - -> -\n"
      "CallIntrinsic i32 108, - -> -\n"
      "Label L2, - -> -\n"
      "CallByName str \"caught\", - -> -\n"
      "Label L1, - -> -\n");
  EXPECT_TRUE(std::regex_match(text, shape)) << text;
}

TEST_F(MethodBodyTest, CatchWithoutVariableCatchesEverything) {
  // With no variable to fill, the handler has no slot, and the Unlock and Move of the other forms
  // drop out.
  EXPECT_EQ(Golden(CompileCatch(Stmt("caught"), SemRef(), SemRef())),
            "TryHandler -, - -> L1\n"
            "CallByName str \"caught\", - -> -\n"
            "Label L1, - -> -\n");
}

TEST_F(MethodBodyTest, CaughtTypeMustBeOfTheExceptionFamily) {
  // Two steps below the exception class, so a check of the direct superclass alone would refuse
  // it.
  ClassDeclaration* deep = AddClass("Deep", AddClass("Middle", mException));
  ClassDeclaration* other = AddClass("Other", nullptr);
  const DataType accepted[] = {mException->GetDataType(), deep->GetDataType()};
  const DataType refused[] = {DataType(kObjectType), DataType(kSInt32Type), other->GetDataType()};
  for (const DataType& type : accepted) {
    SemRef e = CatchVariable("e", type);
    CompileCatch(SemRef(), e, Ident("T", type));
    PopScope();
  }
  std::vector<int> numbers = ErrorNumbers();
  // Looks for 35 only, so an unrelated report from these shortened clauses would not fail the
  // test.
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 35), 0);
  Errors().clear();
  for (const DataType& type : refused) {
    SemRef e = CatchVariable("e", type);
    CompileCatch(SemRef(), e, Ident("T", type));
    PopScope();
  }
  // One report for each refused type: the general object type, an integer, and a class outside the
  // family.
  EXPECT_EQ(ErrorNumbers(), (std::vector<int>{35, 35, 35}));
}

TEST_F(MethodBodyTest, RaiseConvertsToTheExceptionClass) {
  ClassDeclaration* own = AddClass("Own", mException);
  SemRef e = Var("x", own->GetDataType());
  // An object of a derived class is passed as it is, with no conversion code before the call.
  EXPECT_EQ(Golden(CompileRaise(e)),
            "Argument x, - -> -\n"
            "CallIntrinsic i32 107, - -> -\n");
  // An integer cannot become an exception, which is reported as error 2.
  CompileRaise(Int(5));
  EXPECT_EQ(ErrorNumbers(), std::vector<int>{2});
}

// The top-level code has no routine scope: its handlers still store into
// stack slots, those of the main body's frame.
TEST_F(DeclarationsTest, TopLevelHandlersStoreIntoTheMainBodyFrame) {
  // 0 means that there is no frame yet. The first handler at top level makes it, so code without
  // handlers does not get one.
  EXPECT_EQ(MainBodyFrameNumber(), 0);
  SemRef e = CatchVariable("e", mException->GetDataType());
  CompileCatch(SemRef(), e, SemRef());
  PopScope();
  CompileMethodExceptionHandler(Stmt("finally"));
  int32_t frame = MainBodyFrameNumber();
  ASSERT_GT(frame, 0);
  SymbolTable* table = (*mContext.mAllScopes)[static_cast<uint32_t>(frame)];
  // One slot for each of the two handlers compiled above. They need no finalization, since a slot
  // only passes its exception on and the variable that takes it does the releasing.
  ASSERT_EQ(table->SymbolCount(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(table->SymbolAt(i)->mVariable.mStorageClass, kStackDataStorage);
    EXPECT_EQ(table->SymbolAt(i)->mNeedsFinalization, 0);
  }
  // Making the frame must not leave it as the current scope, or later top-level declarations would
  // land in it.
  EXPECT_EQ(mContext.mSymbols, (*mContext.mAllScopes)[0]);
  EXPECT_EQ(MainBodyFrame(), table);
}

// BeginModule finds the module that was declared beforehand and makes both it and a scope current;
// EndModule takes both back. The name is given as "inner" for a module called "Inner", so the
// lookup has to ignore case.
TEST_F(DeclarationsTest, ModuleBlockOpensItsScopeAndDeclaration) {
  ModuleDeclaration* inner = new ModuleDeclaration;
  inner->SetName(QUORstring("Inner"));
  mModule->AddModule(inner);
  SymbolTable* outerScope = mContext.mSymbols;
  SemRef start = BeginModule(Ident("inner"));
  EXPECT_EQ(mContext.blocks.CurrentModule(), inner);
  EXPECT_NE(mContext.mSymbols, outerScope);
  SemRef members = Stmt("members");
  // The members' code is handed through as the same node, and an empty block gives an empty
  // result, as the next line shows.
  EXPECT_EQ(EndModule(start, members).Get(), members.Get());
  EXPECT_EQ(EndModule(BeginModule(Ident("inner")), SemRef()).Get(), nullptr);
  EXPECT_EQ(mContext.blocks.CurrentModule(), mModule);
  EXPECT_EQ(mContext.mSymbols, outerScope);
}

TEST_F(DeclarationsTest, ModulePropertiesCallTheirAccessorsByLinkID) {
  PropertyDeclaration* property = new PropertyDeclaration;
  // The property belongs to no module or class here, so the test holds a reference of its own
  // until the Unlock at the end.
  property->Lock();
  property->mCustomAccessors = true;
  property->mType = DataType(kReal64Type);
  MethodDeclaration* getter = new MethodDeclaration;
  getter->SetID(QUORstring("M.Get"));
  property->SetGetter(getter);
  EXPECT_EQ(Golden(CompileModulePropertyGet(property)), "CallByName str \"M.Get\", - -> t1\n");
  SemRef value = Int(2);
  // The integer 2 arrives as f64 because it is converted to the property's type. No setter was
  // given, so the call has no name and error 70 is reported, but code is still produced.
  EXPECT_EQ(Golden(CompileModulePropertySet(property, value)),
            "Argument f64 2, - -> -\n"
            "CallByName -, - -> -\n");
  // Reading without a getter is reported too, as 71, after the 70 from the write above.
  property->SetGetter(nullptr);
  CompileModulePropertyGet(property);
  EXPECT_EQ(ErrorNumbers(), (std::vector<int>{70, 71}));
  property->Unlock();
}

// Declares enum E on Int32 with A = 0, B = 5 and C = 6. The gap after A makes a value that was
// merely counted up from 0 show as wrong.
class EnumTest : public DeclarationsTest {
 protected:
  EnumTest() {
    mEnum = new EnumDeclaration;
    mEnum->SetName(QUORstring("E"));
    mEnum->SetIntegerType(DataType(kSInt32Type));
    AddMember("A", 0);
    AddMember("B", 5);
    AddMember("C", 6);
    mModule->AddType(mEnum);
  }
  // Stores the value as a constant of the enum's own type, not of its integer type.
  void AddMember(const char* name, int32_t value) {
    ConstantDeclaration* member = new ConstantDeclaration;
    member->SetName(QUORstring(name));
    member->mType = mEnum->GetDataType();
    member->SetValue(ConstantValue(value));
    mEnum->AddMember(member);
  }
  // Resolves E.name with a fresh result. The defaults describe a plain read; an argument list, an
  // assigned value or a use that forbids a result can be added to provoke the errors.
  SemRef Member(const char* name, SemRef args = SemRef(), SemRef value = SemRef(), uint8_t use = kRequireFunctionResult) {
    SemRef result;
    return ResolveEnumMember(result, Ident("E"), Ident(name), args, value, use);
  }
  EnumDeclaration* mEnum;
};

TEST_F(EnumTest, BlockChecksNamesBaseTypesAndValues) {
  // The block opens an enum that is already declared, so the members below are checked against
  // their stored values and not created.
  BeginEnum(Ident("E"), Ident("Byte", DataType(kUInt8Type)));
  EXPECT_EQ(mContext.blocks.CurrentEnum(), mEnum);
  // A member without a value, or with the one it was declared with, passes silently.
  CompileEnumMember(Ident("A"), SemRef());
  CompileEnumMember(Ident("B"), Int(5));
  // A constant of the wrong kind is reported as 113, whether it is a real number or a Boolean.
  CompileEnumMember(Ident("C"), Real(1.5));
  CompileEnumMember(Ident("C"), Bool(true));
  EXPECT_EQ(ErrorNumbers(), (std::vector<int>{113, 113}));
  Errors().clear();
  // A value that is no constant, and a constant other than the value the
  // member was given, are reported instead of taken silently.
  PushScope(new MethodScopeTable(QUORstring("F")));
  CompileEnumMember(Ident("C"), Var("v", DataType(kSInt32Type)));
  // A valid constant, but C was declared as 6, so the mismatch gets its own number, 115.
  CompileEnumMember(Ident("C"), Int(40));
  PopScope();
  EXPECT_EQ(ErrorNumbers(), (std::vector<int>{113, 115}));
  EndEnum(Ident("E"));
  EXPECT_EQ(mContext.blocks.CurrentEnum(), nullptr);
  Errors().clear();
  BeginEnum(Ident("E"), Ident("Double", DataType(kReal64Type)));
  BeginEnum(Ident("E"), Ident("E", mEnum->GetDataType()));
  BeginEnum(Ident("E", DataType(kNoType), CurrentLine() + 3), SemRef());
  EXPECT_EQ(ErrorNumbers(), (std::vector<int>{113, 114, 22}));
  EndEnum(Ident("E"));
  EndEnum(Ident("E"));
  EndEnum(Ident("E"));
  EXPECT_EQ(mContext.blocks.CurrentEnum(), nullptr);
}

TEST_F(EnumTest, MembersResolveToTheirConstants) {
  EXPECT_EQ(Member("A")->GetValue().uSInt32, 0);
  // Found by "b" although the member is called "B".
  EXPECT_EQ(Member("b")->GetValue().uSInt32, 5);
  EXPECT_TRUE(Member("C")->IsConstant());
  // The constant keeps the enum as its type, so it does not decay to a plain integer.
  EXPECT_EQ(Member("C")->GetType().Declaration(), mEnum);
  EXPECT_TRUE(Errors().empty());
  Member("X");
  Member("A", Int(1));
  Member("A", SemRef(), Int(1), kProhibitFunctionResult);
  Member("A", SemRef(), SemRef(), kProhibitFunctionResult);
  // In the order of the calls: an unknown name, arguments on a member, an assignment to it, and a
  // member used as a statement without taking its value.
  EXPECT_EQ(ErrorNumbers(), (std::vector<int>{11, 6, 115, 15}));
}

// Runs the declarations inside a routine, so that they become local methods of the current scope.
// The method is locked for as long as it stands on the block stack, and the destructor expects to
// find it on top.
class DeclareTest : public DeclarationsTest {
 protected:
  DeclareTest() {
    mMethod = new MethodDeclaration;
    mMethod->Lock();
    mContext.blocks.Push(mMethod);
    PushScope(new MethodScopeTable(QUORstring("F")));
  }
  ~DeclareTest() override {
    mContext.blocks.Pop(mMethod);
    mMethod->Unlock();
  }
  // The parameter scope of the statement, closed before its action.
  SemRef Parameters(std::initializer_list<std::pair<const char*, DataType>> params, const char* words = nullptr) {
    // The parameters get a scope of their own, so their names do not end up in the routine that
    // contains the Declare.
    PushScope(new MethodScopeTable(QUORstring("routine")));
    SemRef list;
    for (const auto& p : params) {
      // The list is empty only in the first round, so the modifier words apply to the first
      // parameter alone.
      SemRef w = words != nullptr && list.Get() == nullptr ? Ident(words) : SemRef();
      list = AppendToCodeOrList(list, CompileParameter(w, Ident(p.first), Ident("t", p.second), SemRef()));
    }
    PopScope();
    return list;
  }
  MethodDeclaration* Local(const char* name) {
    // Takes the last match, which is the newest when a test declares the same name repeatedly.
    // Gives null if the scope has no such method.
    MethodListRef found = mContext.mSymbols->FindMethods(QUORstring(name), 0);
    return found && found->size() > 0 ? (*found)[found->size() - 1] : nullptr;
  }
  MethodDeclaration* mMethod;
};

TEST_F(DeclareTest, LocalDeclareBuildsAnExternalRoutineLoadedWhenCalled) {
  // With no alias the name itself becomes the link ID. The statement only declares, so it
  // generates no code.
  SemRef code = CompileExternalDeclaration(Ident("Ping"), Str("mylib"), SemRef(), SemRef(), SemRef());
  EXPECT_EQ(Golden(code), "");
  MethodDeclaration* ping = Local("Ping");
  ASSERT_NE(ping, nullptr);
  EXPECT_STREQ(ping->GetLinkID().CString(), "Ping");
  EXPECT_STREQ(ping->GetLibrary().CString(), "mylib");
  EXPECT_TRUE(ping->External());
  EXPECT_EQ(ping->GetDispatchMethod(), MethodDeclaration::ExternalLibrary);
  EXPECT_EQ(ping->ParameterCount(), 0u);

  // Leaves a dispatch mode waiting on the scope. The next declaration has to use it up, or it
  // would still be waiting for a later one; PendingDispatch is checked for Normal below.
  mContext.mSymbols->UseExternalLibraryDispatch();
  // The alias replaces the link ID only. The method is still found under its declared name, Twice.
  SemRef alias = CompileDeclareAlias(Ident("ALIAS"), Str("twice_impl"));
  CompileExternalDeclaration(Ident("Twice"), Str("mylib"), alias, Parameters({{"x", DataType(kSInt32Type)}}),
                             Ident("Integer", DataType(kSInt32Type)));
  MethodDeclaration* twice = Local("Twice");
  ASSERT_NE(twice, nullptr);
  EXPECT_STREQ(twice->GetLinkID().CString(), "twice_impl");
  EXPECT_EQ(twice->mReturnType.GetMainType(), kSInt32Type);
  ASSERT_EQ(twice->ParameterCount(), 1u);
  EXPECT_STREQ(twice->GetParameter(0)->GetName().CString(), "x");
  EXPECT_EQ(mContext.mSymbols->PendingDispatch(), MethodDeclaration::Normal);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(DeclareTest, SelectorParameterGoesAfterTheReceiver) {
  struct Case {
    const char* selector;
    std::vector<const char*> params;
    std::vector<const char*> expected;
  };
  // The added parameter "_sel" normally takes the second place, after the receiver. With a leading
  // '#' it goes to the end: "setValue:" turns obj, v into obj, _sel, v, but "#init" turns obj, a
  // into obj, a, _sel. With no parameters it stands alone.
  const Case cases[] = {{"setValue:", {"obj", "v"}, {"obj", "_sel", "v"}},
                        {"#init", {"obj", "a"}, {"obj", "a", "_sel"}},
                        {"#init", {"obj"}, {"obj", "_sel"}},
                        {"run", {}, {"_sel"}}};
  for (const Case& c : cases) {
    // Built by hand, since Parameters takes an initializer list and that cannot be made from a
    // vector at run time.
    SemRef list;
    PushScope(new MethodScopeTable(QUORstring("routine")));
    for (const char* p : c.params) {
      list = AppendToCodeOrList(list, CompileParameter(SemRef(), Ident(p), Ident("t", DataType(kPtrType)), SemRef()));
    }
    PopScope();
    // The word Selector in place of Alias is what makes this a message send and adds the
    // parameter.
    CompileExternalDeclaration(Ident("Send"), Str("objc"), CompileDeclareAlias(Ident("Selector"), Str(c.selector)),
                               list, SemRef());
    MethodDeclaration* send = Local("Send");
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->GetDispatchMethod(), MethodDeclaration::ObjCMessage) << c.selector;
    std::vector<std::string> names;
    // Compares the whole list of names, so an extra or misplaced parameter is noticed as well as a
    // missing one.
    for (uint32_t i = 0; i < send->ParameterCount(); ++i) names.push_back(send->GetParameter(i)->GetName().CString());
    EXPECT_EQ(names, std::vector<std::string>(c.expected.begin(), c.expected.end())) << c.selector;
  }
}

TEST_F(DeclareTest, TypesThatOnlyPluginLibrariesTake) {
  // A plug-in library takes a String parameter and an Object result, and so does the check for B
  // with an empty library name as far as its String parameter goes.
  CompileExternalDeclaration(Ident("A"), Str("PLUGIN:mine"), SemRef(), Parameters({{"s", DataType(kStringType)}}),
                             Ident("o", DataType(kObjectType)));
  CompileExternalDeclaration(Ident("B"), Str(""), SemRef(), Parameters({{"s", DataType(kStringType)}}), SemRef());
  EXPECT_TRUE(Errors().empty());
  // The same kinds of type with an ordinary library. The signatures of C and D bring three reports
  // in all, in the order expected below.
  CompileExternalDeclaration(Ident("C"), Str("libc.so.6"), SemRef(),
                             Parameters({{"s", DataType(kStringType)}, {"p", DataType(kExternalCStringType)}}),
                             SemRef());
  CompileExternalDeclaration(Ident("D"), Str("libc.so.6"), SemRef(),
                             Parameters({{"a", DataType(kSInt32Type).MakeArray(1)}}, "BYREF"),
                             Ident("o", DataType(kObjectType)));
  EXPECT_EQ(ErrorNumbers(), (std::vector<int>{51, 49, 50}));
}

TEST_F(DeclareTest, LibraryAndAliasErrors) {
  // Neither Alias nor Selector, so the word itself is refused with error 1. A Declare with no
  // library gives 64.
  CompileDeclareAlias(Ident("Alias2"), Str("x"));
  CompileExternalDeclaration(Ident("NoLib"), SemRef(), SemRef(), SemRef(), SemRef());
  EXPECT_EQ(ErrorNumbers(), (std::vector<int>{1, 64}));
  Errors().clear();
  ConstantDeclaration* text = new ConstantDeclaration;
  text->SetName(QUORstring("LibName"));
  text->mType = DataType(kStringType);
  ConstantValue value;
  value.uString = QUORstring("libm.so.6");
  text->SetValue(value);
  mModule->AddConstant(text);
  ConstantDeclaration* number = new ConstantDeclaration;
  number->SetName(QUORstring("LibNumber"));
  number->mType = DataType(kSInt32Type);
  // Exists but is no text, which tells a wrong type apart from an unknown name in the checks
  // below.
  mModule->AddConstant(number);
  EXPECT_STREQ(ResolveLibConstant(Ident("LibName"))->GetValue().uString.CString(), "libm.so.6");
  // A number and an unknown name both report 64 and still yield a text constant, "func", so
  // compiling can go on with a usable value.
  EXPECT_STREQ(ResolveLibConstant(Ident("LibNumber"))->GetValue().uString.CString(), "func");
  EXPECT_STREQ(ResolveLibConstant(Ident("Nothing"))->GetValue().uString.CString(), "func");
  EXPECT_EQ(ErrorNumbers(), (std::vector<int>{64, 64}));
}

TEST_F(DeclareTest, DeclareInAClassMayNotTakeAPropertysName) {
  // Takes down the fixture's scope and method, innermost first, so that the class is the innermost
  // block and the Declare counts as one of its members.
  PopScope();
  mContext.blocks.Pop(mMethod);
  ClassDeclaration* base = AddClass("Base", nullptr);
  PropertyDeclaration* count = new PropertyDeclaration;
  count->SetName(QUORstring("Count"));
  // The property sits in the base class and is spelled "Count", so the clash is found only by a
  // lookup that goes up the superclasses and ignores case.
  base->AddProperty(count);
  ClassDeclaration* cls = AddClass("Derived", base);
  mContext.blocks.Push(cls);
  CompileExternalDeclaration(Ident("count"), Str("lib"), SemRef(), SemRef(), SemRef());
  EXPECT_EQ(ErrorNumbers(), std::vector<int>{22});
  // The refused Declare must not leave a method behind.
  EXPECT_EQ(Local("count"), nullptr);
  mContext.blocks.Pop(cls);
  // Puts back what the fixture set up, because its destructor pops mMethod from the block stack.
  mContext.blocks.Push(mMethod);
  PushScope(new MethodScopeTable(QUORstring("F")));
}

// Provides a local variable p of type Ptr inside a routine, through which the tests read and write
// memory.
class PtrTest : public DeclarationsTest {
 protected:
  PtrTest() {
    PushScope(new MethodScopeTable(QUORstring("F")));
    mPointer = Var("p", DataType(kPtrType));
  }
  // Compiles p.type(args), or an assignment to it when value is set. use tells whether the
  // surrounding code needs a result or forbids one.
  SemRef Access(const char* type, SemRef args, SemRef value, uint8_t use) {
    SemRef result;
    return CompilePtrAccess(result, mPointer, Ident(type), args, value, use);
  }
  SemRef mPointer;
};

TEST_F(PtrTest, MembersNamedAfterTypesReadAndWriteMemory) {
  EXPECT_EQ(Golden(Access("Int32", Int(4), SemRef(), kRequireFunctionResult)), "Peek p, i32 4 -> t1\n");
  // Without an offset the operand stays empty; no zero is made up for it.
  EXPECT_EQ(Golden(Access("Byte", SemRef(), SemRef(), kRequireFunctionResult)), "Peek p, - -> t1\n");
  // The integer 1 is converted to the Double that the member names before it is stored at p plus
  // 8.
  EXPECT_EQ(Golden(Access("Double", Int(8), Int(1), kProhibitFunctionResult)), "Poke f64 1, i32 8 -> p\n");
  StructureDeclaration* point = new StructureDeclaration;
  point->SetName(QUORstring("Point"));
  mModule->AddType(point);
  // A structure is not read from memory. The result is its address as a reference, so an offset of
  // 16 becomes an Add, and without an offset a Move of p is enough.
  SemRef at = Access("Point", Int(16), SemRef(), kRequireFunctionResult);
  EXPECT_EQ(Golden(at), "Add p, i32 16 -> t1\n");
  EXPECT_EQ(at->GetType().GetMainType(), kReferenceType);
  EXPECT_EQ(Golden(Access("Point", SemRef(), SemRef(), kRequireFunctionResult)), "Move p, - -> t1\n");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(PtrTest, AccessErrors) {
  // Two arguments are one too many and give error 6, yet code is still produced, with the last
  // one, 4, as the offset.
  EXPECT_EQ(Golden(Access("Int32", AppendToList(Int(0), Int(4)), SemRef(), kRequireFunctionResult)), "Peek p, i32 4 -> t1\n");
  // A read whose result nobody takes gives 31; an assignment where a result is needed gives 67.
  Access("Int32", Int(4), SemRef(), kProhibitFunctionResult);
  Access("Int32", Int(4), Int(1), kRequireFunctionResult);
  EXPECT_EQ(ErrorNumbers(), (std::vector<int>{6, 31, 67}));
}

}  // namespace
