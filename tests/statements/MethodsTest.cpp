// Methods: header lookup, routine layout with prologue and exit code,
// parameters and their modifier words, link names, Return, override
// result checks.
#include "statements/StatementsFixture.h"

#include "codegen/Intrinsics.h"
#include "declarations/NameMangler.h"
#include "statements/StatementCode.h"

namespace {

// Drives the method compilers in the order the grammar does and compares their code and error
// numbers. A test first records a declaration, then opens the method scope, compiles parameters
// into it, compiles the header, and finally hands body and scope to CompileMethod. The header
// looks the declaration up by the link name built from name, result and parameters, so the ID
// given to Declare has to match these exactly. CompileMethod closes the scope, the saved options
// and the current method again. Tests that skip it must pop the scope themselves.
class MethodsTest : public StatementsTest {
 protected:
  // A method of the module as the miner records it.
  MethodDeclaration* Declare(const char* name, const char* linkID, MainType result = kNoType) {
    MethodDeclaration* method = new MethodDeclaration;
    method->SetName(QUORstring(name));
    method->SetID(QUORstring(linkID));
    method->mReturnType = DataType(result);
    mModule->AddMethod(method);
    return method;
  }
  // What the grammar does before the parameter list.
  SemRef OpenMethod(const char* name, const SemRef& shared = SemRef()) {
    // The scope's index travels as a constant inside a SemRef, and CompileMethod gets it back in
    // that form.
    SemRef scope = NewSemValue(Int32Constant(PushScope(new MethodScopeTable(QUORstring(name)))));
    DeclareImplicitSelf(shared);
    return scope;
  }
  SemRef Param(const char* name, MainType type, const SemRef& modifiers = SemRef(),
               const SemRef& defaultValue = SemRef()) {
    return CompileParameter(modifiers, Ident(name), Ident("type", DataType(type)), defaultValue);
  }
  SemRef Word(const char* word) { return Ident(word); }
  // Builds the modifier list in the order written. An empty argument list gives an empty SemRef,
  // the same as no modifiers.
  SemRef Words(std::initializer_list<const char*> words) {
    SemRef list;
    for (const char* w : words) list = AppendToList(list, Word(w));
    return list;
  }
  SemRef Type(MainType type) { return Ident("type", DataType(type)); }
  static std::string Code(const DataType& type) { return MangleType(type).CString(); }
};

// Function F(s As String) As Integer with the body Return 1.
TEST_F(MethodsTest, FunctionRoutineRunsItsPrologueBodyAndExitCode) {
  // In the link ID the result code stands between the percent signs and the parameter codes
  // follow: i4 for Integer, then s for String.
  Declare("F", "F%i4%s", kSInt32Type);
  SemRef scope = OpenMethod("F");
  SemRef params = Param("s", kStringType);
  CompileMethodHeader(Ident("F"), SemRef(), params, Type(kSInt32Type), SemRef(), SemRef());
  SemRef routine = CompileMethod(Ident("F"), scope, params, SemRef(), CompileReturn(Int(1)));
  // t1 is the exception variable. On the normal way out it is still zero, so s is unlocked and the
  // jump to L4 skips the raise. When an exception arrives, the handler moves it from t3 to t1 and
  // falls into the same code at L3: s is unlocked first, then t1 is non-zero and is passed to
  // intrinsic 108. One copy of the release code thus serves both ways out, and the parameter is
  // released before the exception leaves the routine.
  EXPECT_EQ(Golden(routine),
            "FunctionEntry str \"F%i4%s\", i32 1 -> -\n"
            "Parameter -, - -> s\n"
            "Lock s, - -> -\n"
            "Clear -, - -> t1\n"
            "CallIntrinsic i32 121, - -> t2\n"
            "IfNEI t2, i32 0 -> L2\n"
            "Move i32 1, - -> Return\n"
            "Jump -, - -> L1\n"
            "Label L2, - -> -\n"
            "Label L1, - -> -\n"
            "Unlock t1, - -> -\n"
            "TryHandler % handler t3, - -> L3\n"
            "Unlock t1, - -> -\n"
            "Move % handler t3, - -> t1\n"
            "Label L3, - -> -\n"
            "Unlock s, - -> -\n"
            "IfEQI t1, i32 0 -> L4\n"
            "Argument t1, - -> -\n"
            "CallIntrinsic i32 108, - -> -\n"
            "Unlock t1, - -> -\n"
            "Label L4, - -> -\n"
            "FunctionBody Return, - -> -\n");
  EXPECT_TRUE(Errors().empty());
  EXPECT_TRUE(BlockIsFunction(routine));
  // Nothing of the method may stay open: the module scope is current again, the option stack is
  // empty and no method is current.
  EXPECT_EQ(mContext.mSymbols, (*mContext.mAllScopes)[0]);
  EXPECT_EQ(mContext.mOptionStack.size(), 0u);
  EXPECT_EQ(mContext.blocks.CurrentMethod(), nullptr);
  // The scope was opened under the plain name F and now carries the link ID, which tells overloads
  // apart.
  EXPECT_EQ((*mContext.mAllScopes)[1]->GetName().Compare(QUORstring("F%i4%s")), 0);
}

// Function F(n As Integer) As Integer with the body Return n: nothing to
// release, so no exception variable; the handler passes the exception on.
TEST_F(MethodsTest, RoutineWithNothingToReleaseHasABareExitHandler) {
  Declare("F", "F%i4%i4", kSInt32Type);
  SemRef scope = OpenMethod("F");
  SemRef params = Param("n", kSInt32Type);
  CompileMethodHeader(Ident("F"), SemRef(), params, Type(kSInt32Type), SemRef(), SemRef());
  SemRef n = ResolveVar("n");
  SemRef routine = CompileMethod(Ident("F"), scope, params, SemRef(), CompileReturn(n));
  // Without release code there is nothing to share between the two ways out, so the handler passes
  // its own temporary straight to intrinsic 108 and no variable has to be cleared or tested.
  EXPECT_EQ(Golden(routine),
            "FunctionEntry str \"F%i4%i4\", i32 1 -> -\n"
            "Parameter -, - -> n\n"
            "CallIntrinsic i32 121, - -> t1\n"
            "IfNEI t1, i32 0 -> L2\n"
            "Move n, - -> Return\n"
            "Jump -, - -> L1\n"
            "Label L2, - -> -\n"
            "Label L1, - -> -\n"
            "TryHandler % handler t2, - -> L3\n"
            "Argument % handler t2, - -> -\n"
            "CallIntrinsic i32 108, - -> -\n"
            "Unlock % handler t2, - -> -\n"
            "Label L3, - -> -\n"
            "FunctionBody Return, - -> -\n");
  EXPECT_TRUE(Errors().empty());
}

// One body shape, written as a string of steps, with the expectation whether Return is zeroed at
// the start. For example "RS" is a Return followed by another statement.
struct ReturnClearCase {
  const char* body;  // R: Return, S: another statement, X: Exit Function
  MainType type;
  bool debug;
  bool cleared;
};

std::ostream& operator<<(std::ostream& out, const ReturnClearCase& c) {
  return out << '"' << c.body << "\" type " << int(c.type) << (c.debug ? " debug" : "");
}

class ReturnClearTest : public MethodsTest, public ::testing::WithParamInterface<ReturnClearCase> {
 protected:
  // Gives a constant of the function's own type, so that no conversion or type error disturbs the
  // check.
  SemRef ValueOf(MainType type) {
    if (type == kReal64Type) return Real(1.5);
    if (type == kStringType) return Str("a");
    return Int(1);
  }
};

TEST_P(ReturnClearTest, ReturnValueIsZeroedUnlessEveryWayOutAssignsIt) {
  const ReturnClearCase& c = GetParam();
  // There are no parameters, so the ID ends after the second percent sign, as in "F%i4%" for
  // Integer.
  std::string id = "F%" + Code(DataType(c.type)) + "%";
  Declare("F", id.c_str(), c.type);
  SemRef scope = OpenMethod("F");
  CompileMethodHeader(Ident("F"), SemRef(), SemRef(), Type(c.type), SemRef(), SemRef());
  // Set after the header, because the header saves the options and CompileMethod restores them.
  // The change then ends with this routine.
  mContext.mOptions.mDebug = c.debug;
  SemRef body = NewStatementCode();
  for (const char* step = c.body; *step != 0; ++step) {
    if (*step == 'R') AppendIfCode(body, CompileReturn(ValueOf(c.type)));
    if (*step == 'S') AppendIfCode(body, Stmt("x"));
    if (*step == 'X') AppendIfCode(body, CompileExit(kFunctionExit, SemRef()));
  }
  std::string text = Golden(CompileMethod(Ident("F"), scope, SemRef(), SemRef(), body));
  // The generated text is streamed on failure, since the expectation itself only says whether the
  // line was found.
  EXPECT_EQ(text.find("Clear -, - -> Return\n") != std::string::npos, c.cleared) << text;
  EXPECT_TRUE(Errors().empty());
}

// The zero may be left out when the body ends in a Return and no Exit Function leaves earlier.
// "SRSR" qualifies, "RS" can run off its end, and "XR" leaves before the assignment. A String
// result keeps its zero even for "R", because Return swaps locks with the old value and so reads
// it. Debug code keeps it in every case tried here.
INSTANTIATE_TEST_SUITE_P(Methods, ReturnClearTest,
                         ::testing::Values(ReturnClearCase{"R", kSInt32Type, false, false},
                                           ReturnClearCase{"SRSR", kSInt32Type, false, false},
                                           ReturnClearCase{"R", kReal64Type, false, false},
                                           ReturnClearCase{"", kSInt32Type, false, true},
                                           ReturnClearCase{"RS", kSInt32Type, false, true},
                                           ReturnClearCase{"XR", kSInt32Type, false, true},
                                           ReturnClearCase{"R", kStringType, false, true},
                                           ReturnClearCase{"R", kSInt32Type, true, true}));

TEST_F(MethodsTest, PragmasInTheBodyDecideTheFixedPartsOfThatRoutineOnly) {
  Declare("S", ("S%%" + Code(DataType(kObjectType))).c_str());
  SemRef scope = OpenMethod("S");
  SemRef params = Param("o", kObjectType);
  CompileMethodHeader(Ident("S"), SemRef(), params, SemRef(), SemRef(), SemRef());
  mContext.mOptions.mCallingConvention = 1;
  mContext.mOptions.mLockRefCountedParameters = 0;
  mContext.mOptions.mStackOverflowChecking = 0;
  mContext.mOptions.mAutoWaitCursorDisabled = 1;
  std::string text = Golden(CompileMethod(Ident("S"), scope, params, SemRef(), SemRef()));
  // Lock and Unlock of a parameter have to go together. Dropping just one of them would leave its
  // count wrong after each call.
  EXPECT_EQ(text.find("Lock o"), std::string::npos) << text;
  EXPECT_EQ(text.find("Unlock o"), std::string::npos) << text;
  EXPECT_EQ(text.find("i32 121"), std::string::npos) << text;
  // Intrinsic 122 runs in the prologue before the exception variable is cleared, and 123 runs
  // right after label L3.
  EXPECT_NE(text.find("CallIntrinsic i32 122, - -> -\nClear -, - -> t1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Label L3, - -> -\nCallIntrinsic i32 123"), std::string::npos) << text;
  EXPECT_NE(text.find("SetRoutineOption i32 0, i32 1 -> -\nFunctionBody -, - -> -\n"), std::string::npos) << text;
  // The values from before the header are back, so the next routine is not affected.
  EXPECT_EQ(mContext.mOptions.mCallingConvention, 0);
  EXPECT_EQ(mContext.mOptions.mLockRefCountedParameters, 1);
}

// After error 11 nothing of the method stays open: a later Exit at the top
// level finds no method.
TEST_F(MethodsTest, MethodWithoutDeclarationClosesWhatItsHeaderOpened) {
  // No Declare comes before this, so the header finds no method and reports error 11.
  SemRef scope = OpenMethod("G");
  CompileMethodHeader(Ident("G"), SemRef(), SemRef(), Type(kSInt32Type), SemRef(), SemRef());
  SemRef routine = CompileMethod(Ident("G"), scope, SemRef(), SemRef(), CompileReturn(SemRef()));
  EXPECT_FALSE(BlockIsFunction(routine));
  EXPECT_EQ(mContext.mSymbols, (*mContext.mAllScopes)[0]);
  EXPECT_EQ(mContext.mOptionStack.size(), 0u);
  // Error 103 shows that the Exit found no enclosing method. If the failed method were still open,
  // this Exit could be taken as leaving it.
  CompileExit(kNoLoop, SemRef());
  EXPECT_EQ(ErrorNumbers(), (std::vector<int>{11, 103}));
}

TEST_F(MethodsTest, SecondMethodWithTheSameLinkIDIsReported) {
  Declare("H", "H");
  SemRef scope = OpenMethod("H");
  // The name is placed five lines further on than the current line, so this header does not pass
  // for the method that Declare recorded. Its link ID is the same, which makes it a duplicate and
  // gives error 93.
  CompileMethodHeader(Ident("H", DataType(kNoType), CurrentLine() + 5), SemRef(), SemRef(), SemRef(), SemRef(),
                      SemRef());
  CompileMethod(Ident("H"), scope, SemRef(), SemRef(), SemRef());
  EXPECT_EQ(ErrorNumbers(), std::vector<int>{93});
}

TEST_F(MethodsTest, StructureResultArrivesByReference) {
  std::string id = "P%" + Code(DataType(kStructureType)) + "%";
  Declare("P", id.c_str(), kStructureType);
  SemRef scope = OpenMethod("P");
  CompileMethodHeader(Ident("P"), SemRef(), SemRef(), Type(kStructureType), SemRef(), SemRef());
  std::string text = Golden(CompileMethod(Ident("P"), scope, SemRef(), SemRef(), SemRef()));
  // The result's address comes in as a parameter named Return, directly after the entry line and
  // ahead of the stack check.
  EXPECT_NE(text.find("FunctionEntry str \"" + id + "\", i32 1 -> -\nParameter -, - -> Return\nCallIntrinsic i32 121"),
            std::string::npos)
      << text;
}

TEST_F(MethodsTest, InstanceMethodOfAClassTakesSelfFirstAndAddressesFieldsFromIt) {
  ClassDeclaration* cls = new ClassDeclaration;
  // The test's own count keeps the class alive until the Unlock at the end, after it has been
  // popped from the block stack.
  cls->Lock();
  cls->SetName(QUORstring("C"));
  cls->mQualifiedName = QUORstring("C");
  // The code of self's class comes first among the parameter codes, then i4 for x. The Parameter
  // lines expected below run the other way, x before self.
  QUORstring id(("C.M%%" + std::string(MangleType(cls->GetDataType()).CString()) + "i4").c_str());
  MethodDeclaration* method = new MethodDeclaration;
  method->SetName(QUORstring("M"));
  ParameterDeclaration* self = ParameterDeclaration::MakeSelf();
  self->mType = cls->GetDataType();
  method->AddParameter(self);
  method->SetID(id);
  cls->AddMethod(method);
  // The class must be the current block before OpenMethod, because the implicit self is declared
  // there for the enclosing class.
  mContext.blocks.Push(cls);
  SemRef scope = OpenMethod("M");
  SemRef params = Param("x", kSInt32Type);
  CompileMethodHeader(Ident("M"), SemRef(), params, SemRef(), SemRef(), SemRef());
  std::string text = Golden(CompileMethod(Ident("M"), scope, params, SemRef(), SemRef()));
  // Compares everything before the first Clear, that is the entry, the parameters and the lock on
  // self. Self is counted, so it is held for the whole call.
  EXPECT_EQ(text.substr(0, text.find("Clear")),
            "FunctionEntry str \"" + std::string(id.CString()) + "\", i32 1 -> -\n"
            "Parameter -, - -> x\n"
            "Parameter -, - -> self\n"
            "Lock self, - -> -\n");
  // SetObjectBase follows the clear of the exception variable and precedes the stack check, so the
  // base is set before the body's first line.
  EXPECT_NE(text.find("Clear -, - -> t1\nSetObjectBase self, i32 24 -> -\nCallIntrinsic i32 121"), std::string::npos);
  EXPECT_TRUE(Errors().empty());
  // With Shared there is no self and the key has no class code.
  SemRef shared = Ident("SHARED");
  scope = OpenMethod("M", shared);
  CompileMethodHeader(Ident("M"), SemRef(), SemRef(), SemRef(), SemRef(), shared);
  // The recorded M takes self, so the shared header's key does not match it and error 11 is the
  // right outcome here.
  EXPECT_EQ(ErrorNumbers(), std::vector<int>{11});
  CompileMethod(Ident("M"), scope, SemRef(), SemRef(), SemRef());
  mContext.blocks.Pop(cls);
  cls->Unlock();
}

TEST_F(MethodsTest, HandlesClauseNeedsAClassAndAnEventOfItsSuperclasses) {
  SemRef scope = OpenMethod("Click");
  // The fifth argument is the Handles clause. Outside a class it gives error 38, and the lookup
  // still goes on and reports 11 because Click was not declared.
  CompileMethodHeader(Ident("Click"), SemRef(), SemRef(), SemRef(), Bool(true), SemRef());
  CompileMethod(Ident("Click"), scope, SemRef(), SemRef(), SemRef());
  EXPECT_EQ(ErrorNumbers(), (std::vector<int>{38, 11}));
}

TEST_F(MethodsTest, AliasNamesTheMethodAlone) {
  Declare("Q", "the_q");
  SemRef scope = OpenMethod("Q");
  // The parameter v would normally add type codes to the link name. With an alias the text "the_q"
  // is the whole key, so the method is found although the ID says nothing about v.
  SemRef alias = AppendToList(Ident("Alias"), Str("the_q"));
  CompileMethodHeader(Ident("Q"), alias, Param("v", kSInt32Type), SemRef(), SemRef(), SemRef());
  // A current method proves that the header matched the declaration.
  EXPECT_NE(mContext.blocks.CurrentMethod(), nullptr);
  CompileMethod(Ident("Q"), scope, SemRef(), SemRef(), SemRef());
  EXPECT_TRUE(Errors().empty());
}

TEST_F(MethodsTest, ReturnStatements) {
  // Outside routines a Return ends the main body.
  EXPECT_EQ(Golden(CompileReturn(SemRef())), "Jump -, - -> L1\n");
  // A value has nowhere to go in the main body, hence error 34.
  CompileReturn(Int(5));
  EXPECT_EQ(ErrorNumbers(), std::vector<int>{34});
  // Cleared so that the next check sees only the errors of the method part.
  Errors().clear();

  Declare("T", "T%s%", kStringType);
  SemRef scope = OpenMethod("T");
  CompileMethodHeader(Ident("T"), SemRef(), SemRef(), Type(kStringType), SemRef(), SemRef());
  SemRef s = Var("s", DataType(kStringType));
  // Inside, to the routine's return label, made by the header.
  EXPECT_EQ(Golden(CompileReturn(s)), "SwapLocks s, Return -> -\nMove s, - -> Return\nJump -, - -> L2\n");
  // A function's Return without a value reports error 73 and yields no code, not even the jump.
  EXPECT_EQ(Golden(CompileReturn(SemRef())), "");
  EXPECT_EQ(ErrorNumbers(), std::vector<int>{73});
  // CompileMethod places the label that the earlier Return jumped to. The Return after it goes to
  // L1 again, so the main body's label has survived the method.
  EXPECT_NE(Golden(CompileMethod(Ident("T"), scope, SemRef(), SemRef(), SemRef())).find("Label L2, - -> -\n"),
            std::string::npos);
  EXPECT_EQ(Golden(CompileReturn(SemRef())), "Jump -, - -> L1\n");
}

struct PrologueCase {
  const char* header;
  std::vector<std::vector<const char*>> parameters;  // words, then the name
  std::vector<int> errors;
};

std::ostream& operator<<(std::ostream& out, const PrologueCase& c) { return out << c.header; }

class PrologueOrderTest : public MethodsTest, public ::testing::WithParamInterface<PrologueCase> {};

TEST_P(PrologueOrderTest, ExtendsAssignsAndParamArrayStandWhereTheyMay) {
  const PrologueCase& c = GetParam();
  SemRef scope = OpenMethod("M");
  SemRef list;
  // The last entry of each row is the name and the ones before it are modifier words: {"ASSIGNS",
  // "v"} gives one word and v, while {"x"} gives no words at all.
  for (const std::vector<const char*>& p : c.parameters) {
    SemRef words;
    for (size_t i = 0; i + 1 < p.size(); ++i) words = AppendToList(words, Word(p[i]));
    list = AppendToCodeOrList(list, Param(p.back(), kSInt32Type, words));
  }
  // Drops anything reported while the parameters were built, so the comparison covers the prologue
  // check alone.
  Errors().clear();
  CompileMethodPrologue(scope, list);
  EXPECT_EQ(ErrorNumbers(), c.errors) << c.header;
  // CompileMethod is not called here, so the scope from OpenMethod is closed by hand.
  PopScope();
}

// Extends must come first (80), nothing may follow Assigns (81), and only Assigns may follow
// ParamArray (82). A second Assigns gives 83 and a second ParamArray 84, in place of the general
// order errors. Each faulty list yields a single error: "ParamArray a, Assigns v, x" reports 82
// and not 81 as well.
INSTANTIATE_TEST_SUITE_P(
    Methods, PrologueOrderTest,
    ::testing::Values(PrologueCase{"ParamArray a, Assigns v", {{"PARAMARRAY", "a"}, {"ASSIGNS", "v"}}, {}},
                      PrologueCase{"Assigns v, ParamArray a", {{"ASSIGNS", "v"}, {"PARAMARRAY", "a"}}, {81}},
                      PrologueCase{"Assigns v, x", {{"ASSIGNS", "v"}, {"x"}}, {81}},
                      PrologueCase{"ParamArray a, x", {{"PARAMARRAY", "a"}, {"x"}}, {82}},
                      PrologueCase{"ParamArray a, Assigns v, x", {{"PARAMARRAY", "a"}, {"ASSIGNS", "v"}, {"x"}}, {82}},
                      PrologueCase{"x, Extends y", {{"x"}, {"EXTENDS", "y"}}, {80}},
                      PrologueCase{"Extends y, x", {{"EXTENDS", "y"}, {"x"}}, {}},
                      PrologueCase{"Assigns a, Assigns b", {{"ASSIGNS", "a"}, {"ASSIGNS", "b"}}, {83}},
                      PrologueCase{"ParamArray a, ParamArray b", {{"PARAMARRAY", "a"}, {"PARAMARRAY", "b"}}, {84}}));

// ok is the expected return value and is separate from the errors, since several errors still
// leave it true.
struct ModifierCase {
  std::vector<const char*> words;
  bool withDefault;
  bool ok;
  std::vector<ReportedError> errors;
};

std::ostream& operator<<(std::ostream& out, const ModifierCase& c) {
  for (const char* w : c.words) out << w << ' ';
  return out << (c.withDefault ? "= default" : "");
}

class ModifierCheckTest : public MethodsTest, public ::testing::WithParamInterface<ModifierCase> {};

// The check returns false only for pairs that exclude each other (74). Repeats and conflicts with
// Optional are reported, but the words remain usable.
TEST_P(ModifierCheckTest, RepeatsOptionalConflictsAndExcludingPairs) {
  const ModifierCase& c = GetParam();
  SemRef words;
  for (const char* w : c.words) words = AppendToList(words, Word(w));
  EXPECT_EQ(CheckParameterModifiers(words, c.withDefault ? Int(1) : SemRef()), c.ok);
  EXPECT_EQ(Errors(), c.errors);
}

// A default value counts as Optional, so ByRef with a default gives the same error 76 as ByRef
// with the word. Conflicts with Optional are reported before excluding pairs, and error 74 names
// its pair in a fixed order: ByVal ByRef is reported as ByRef, ByVal.
INSTANTIATE_TEST_SUITE_P(
    Methods, ModifierCheckTest,
    ::testing::Values(ModifierCase{{}, false, true, {}}, ModifierCase{{"OPTIONAL"}, false, true, {}},
                      ModifierCase{{}, true, true, {}}, ModifierCase{{"OPTIONAL"}, true, true, {}},
                      ModifierCase{{"BYREF", "BYREF"}, false, true, {{75, {"ByRef"}}}},
                      ModifierCase{{"BYREF"}, true, true, {{76, {}}}},
                      ModifierCase{{"OPTIONAL", "BYREF"}, false, true, {{76, {}}}},
                      ModifierCase{{"BYVAL", "BYREF"}, false, false, {{74, {"ByRef", "ByVal"}}}},
                      ModifierCase{{"BYREF", "PARAMARRAY", "OPTIONAL"},
                                   false,
                                   false,
                                   {{76, {}}, {77, {}}, {74, {"ByRef", "ParamArray"}}}},
                      ModifierCase{{"EXTENDS", "BYVAL"}, false, true, {}},
                      ModifierCase{{"BYREF", "EXTENDS"}, false, true, {}},
                      ModifierCase{{"ASSIGNS", "EXTENDS"}, true, false, {{78, {}}, {79, {}}, {74, {"Assigns", "Extends"}}}}));

TEST_F(MethodsTest, ParameterValuesCarryWordsDefaultAndTypedName) {
  PushScope(new MethodScopeTable(QUORstring("M")));
  SemRef plain = Param("x", kSInt32Type);
  EXPECT_TRUE(plain->IsIdentifier());
  EXPECT_EQ(ResolveVar("x")->GetType().GetMainType(), kSInt32Type);

  // ByRef changes the type of the identifier itself to a reference, and the word is kept in front
  // of the name for the later checks.
  SemRef byRef = Param("r", kSInt32Type, Word("BYREF"));
  ASSERT_TRUE(byRef->IsList());
  EXPECT_EQ(byRef->Head()->toString().Compare(QUORstring("BYREF")), 0);
  EXPECT_EQ(byRef->Head()->Next()->GetType().GetMainType(), kReferenceType);

  // A ParamArray of Double is seen by the body as a one-dimensional array.
  SemRef many = Param("v", kReal64Type, Word("PARAMARRAY"));
  EXPECT_EQ(ResolveVar("v")->GetType().GetMainType(), kArrayType);
  EXPECT_EQ(ResolveVar("v")->GetType().GetDimensions(), 1u);

  // The default constant stands before the name in the list, so the typed identifier comes last.
  SemRef withDefault = Param("n", kSInt32Type, SemRef(), Int(5));
  ASSERT_TRUE(withDefault->IsList());
  EXPECT_TRUE(withDefault->Head()->IsConstant());
  EXPECT_TRUE(withDefault->Head()->Next()->IsIdentifier());

  // The words exclude each other, so error 74 is reported and neither is applied: b stays a plain
  // Integer.
  SemRef bothBad = Param("b", kSInt32Type, Words({"BYREF", "BYVAL"}));
  EXPECT_EQ(ResolveVar("b")->GetType().GetMainType(), kSInt32Type);

  // A default has to be a constant, and x is a variable, so this gives the first error 10. The
  // String for an Integer in the next call gives the second.
  Param("w", kSInt32Type, SemRef(), ResolveVar("x"));
  Param("d", kSInt32Type, SemRef(), Str("text"));
  Param("m", kReal64Type, Word("PARAMARRAY")).Clear();
  // A type that is already a two-dimensional array cannot become a ParamArray. Error 85 is
  // reported and the type is left as it was.
  CompileParameter(Word("PARAMARRAY"), Ident("grid"), Ident("t", DataType(kReal64Type).MakeArray(2)), SemRef());
  // The name x is already taken in this scope, which gives error 22 at the end of the list.
  Param("x", kSInt32Type);
  EXPECT_EQ(ErrorNumbers(), (std::vector<int>{74, 10, 10, 85, 22}));
  EXPECT_EQ(ResolveVar("grid")->GetType().GetDimensions(), 2u);
  EXPECT_EQ(NewMeIdentifier()->toString().Compare(QUORstring("me")), 0);
  PopScope();
}

TEST_F(MethodsTest, HeaderLinkNamesCarryMarkersAndTypeCodes) {
  PushScope(new MethodScopeTable(QUORstring("M")));
  SemRef list = AppendToCodeOrList(Param("a", kStringType, Word("EXTENDS")),
                                   AppendToCodeOrList(Param("b", kSInt32Type, SemRef(), Int(2)),
                                                      Param("c", kSInt32Type, Word("ASSIGNS"))));
  // Read from the left: "=" for the Assigns at the end, "$" for the Extends at the start, the
  // name, an empty result between the percent signs, then s, i4 and i4. The default of b leaves no
  // trace in the link name.
  EXPECT_STREQ(MangleMethodHeader(QUORstring("M"), list, SemRef()).CString(), "=$M%%si4i4");
  EXPECT_STREQ(MangleMethodHeader(QUORstring("M"), Param("r", kSInt32Type, Word("BYREF")), Type(kReal64Type)).CString(),
               (std::string("M%f8%") + MangleType(DataType(kSInt32Type).MakeReference()).CString()).c_str());
  // A ParamArray has the same type code as a declared one-dimensional array, and only the leading
  // star tells the two apart.
  QUORstring many = MangleMethodHeader(QUORstring("M"), Param("p", kSInt32Type, Word("PARAMARRAY")), SemRef());
  QUORstring array = MangleMethodHeader(
      QUORstring("M"), CompileParameter(SemRef(), Ident("q"), Ident("t", DataType(kSInt32Type).MakeArray(1)), SemRef()),
      SemRef());
  EXPECT_STREQ(many.CString(), (std::string("*") + array.CString()).c_str());
  // With neither parameters nor result the percent signs are left out too.
  EXPECT_STREQ(MangleMethodHeader(QUORstring("M"), SemRef(), SemRef()).CString(), "M");
  // Words where the declaration table gives no role add no marker: they
  // are the prologue's errors.
  SemRef misplaced = AppendToCodeOrList(Param("x1", kSInt32Type, Word("ASSIGNS")),
                                        Param("x2", kSInt32Type, Word("EXTENDS")));
  EXPECT_STREQ(MangleMethodHeader(QUORstring("M"), misplaced, SemRef()).CString(), "M%%i4i4");
  // The name already carries the code of self, so e is the second parameter. Extends is therefore
  // out of place and adds no marker, whereas Assigns on the last parameter still does.
  EXPECT_STREQ(MangleMethodHeader(QUORstring("M%%o<Mod.C>"), Param("e", kSInt32Type, Word("EXTENDS")), SemRef())
                   .CString(),
               "M%%o<Mod.C>i4");
  EXPECT_STREQ(MangleMethodHeader(QUORstring("M%%o<Mod.C>"), Param("v", kSInt32Type, Word("ASSIGNS")), SemRef())
                   .CString(),
               "=M%%o<Mod.C>i4");
  PopScope();
}

TEST_F(MethodsTest, ResultTypesStandInForObjectsAndSuperclasses) {
  ClassDeclaration* animal = new ClassDeclaration;
  ClassDeclaration* dog = new ClassDeclaration;
  animal->Lock();
  dog->Lock();
  dog->SetSuperclass(animal);
  DataType object(kObjectType);
  // The first argument is the result type that is asked for and the second the one that stands in
  // for it. A subclass may replace its superclass or Object, but not the other way round, and
  // plain types have to be equal.
  EXPECT_TRUE(ReturnTypeIsCompatible(DataType(kSInt32Type), DataType(kSInt32Type)));
  EXPECT_FALSE(ReturnTypeIsCompatible(DataType(kSInt32Type), DataType(kReal64Type)));
  EXPECT_TRUE(ReturnTypeIsCompatible(object, dog->GetDataType()));
  EXPECT_TRUE(ReturnTypeIsCompatible(animal->GetDataType(), dog->GetDataType()));
  EXPECT_FALSE(ReturnTypeIsCompatible(dog->GetDataType(), animal->GetDataType()));
  EXPECT_FALSE(ReturnTypeIsCompatible(animal->GetDataType(), object));
  dog->Unlock();
  animal->Unlock();
}

}  // namespace
