// Names without a base: the order of the search (method scope, class,
// module, type and module names, UBound), what each builder accepts, and
// the one error at the name when nothing does. Every case runs twice: with
// names made here, and with names shared as the scanner shares them, which
// the commonest uses take a shorter way for.
#include <cstring>

#include "DeclarationBuilder.h"
#include "SemanticsFixture.h"
#include "frontend/ScannerWords.h"

namespace {

class IdentifierTest : public SemanticsTest, public ::testing::WithParamInterface<bool> {
 protected:
  IdentifierTest() {
    mModule = d.Module("");
    mContext.blocks.Push(mModule);
  }
  ~IdentifierTest() override {
    while (!mOpen.empty()) {
      mContext.blocks.Pop(mOpen.back());
      mOpen.pop_back();
    }
    mContext.blocks.Pop(mModule);
  }
  void Open(Declaration* block) {
    mContext.blocks.Push(block);
    mOpen.push_back(block);
  }
  SemRef Name(const char* text) {
    uint32_t length = static_cast<uint32_t>(strlen(text));
    SourceRange range{0, 4, 0, 4 + static_cast<int32_t>(length)};
    if (!GetParam()) return NewSemIdentifierAt(QUORstring(text), range);
    NameFacts* facts = nullptr;
    QUORstring shared = SharedName(text, length, keyword_table::FoldedHash(text, length), &facts);
    return NewSemIdentifierAt(shared, range, facts);
  }
  SemRef Resolve(const char* name, SemRef args = SemRef(), SemRef value = SemRef(),
                 uint8_t use = kRequireFunctionResult, uint8_t error = 11, bool callOnly = false) {
    return ResolveIdentifier(Name(name), args, value, value ? uint8_t(kProhibitFunctionResult) : use, error,
                             callOnly);
  }
  std::vector<int> Numbers() {
    std::vector<int> numbers;
    for (const ReportedError& e : Errors()) numbers.push_back(e.number);
    Errors().clear();
    return numbers;
  }
  MethodDeclaration* AddModuleMethod(const char* name, const DataType& result,
                                     std::initializer_list<ParameterDeclaration*> parameters) {
    MethodDeclaration* m = d.Method(name, result, parameters);
    mModule->AddMethod(m);
    return m;
  }

  DeclarationBuilder d;
  ModuleDeclaration* mModule;
  std::vector<Declaration*> mOpen;
};

TEST_P(IdentifierTest, LocalsAreReadAssignedAndRefusedAsStatements) {
  Open(d.Method("F", DataType(kNoType), {}));
  Var("n", DataType(kSInt32Type));
  EXPECT_EQ(OperandText(Resolve("n")), "s:F.n");
  EXPECT_EQ(Golden(Resolve("N", SemRef(), Int(4))), "Move i32 4, - -> n\n");
  Resolve("n", SemRef(), SemRef(), kProhibitFunctionResult);
  Resolve("n", Int(1));
  EXPECT_EQ(Numbers(), (std::vector<int>{15, 16}));
  // A method of the same name still takes a call with arguments.
  AddModuleMethod("n", DataType(kSInt32Type), {d.Param("x", DataType(kSInt32Type))});
  EXPECT_EQ(Golden(Resolve("n", Int(1))), "Argument i32 1, - -> -\nCallByName str \"n\", - -> t1\n");
  EXPECT_TRUE(Errors().empty());
}

TEST_P(IdentifierTest, ConstantsAndModuleMembers) {
  Open(d.Method("F", DataType(kNoType), {}));
  mContext.mSymbols->AddConstant(d.Constant("LIMIT", DataType(kSInt32Type), ConstantValue(10)));
  SemRef limit = Resolve("limit");
  EXPECT_EQ(OperandText(limit), "i32 10");
  EXPECT_EQ(limit->mRange.startColumn, 4);
  Resolve("LIMIT", SemRef(), Int(1));
  EXPECT_EQ(Numbers(), (std::vector<int>{70}));

  PropertyDeclaration* global = d.Property("total", DataType(kReal64Type));
  mModule->AddProperty(global);
  EXPECT_EQ(OperandText(Resolve("total")), "g:total");
  EXPECT_EQ(Golden(Resolve("total", SemRef(), Int(2))), "Move f64 2, - -> g:total\n");

  AddModuleMethod("P", DataType(kNoType), {});
  AddModuleMethod("G", DataType(kSInt32Type), {});
  SemRef placeholder = Resolve("P");
  EXPECT_EQ(placeholder->GetType().GetMainType(), kSInt32Type);
  Resolve("G", SemRef(), SemRef(), kProhibitFunctionResult);
  EXPECT_EQ(Numbers(), (std::vector<int>{67, 31}));
  EXPECT_EQ(Golden(Resolve("G", SemRef(), SemRef(), kAllowFunctionResult, 0, true)), "CallByName str \"G\", - -> t1\n");
  EXPECT_TRUE(Errors().empty());
}

TEST_P(IdentifierTest, SettersTakeTheValueLast) {
  Open(d.Method("F", DataType(kNoType), {}));
  AddModuleMethod("Item", DataType(kNoType), {d.Param("i", DataType(kSInt32Type)),
                                              d.Param("v", DataType(kStringType), ParameterDeclaration::kAssigns)});
  SemRef args = Int(3);
  EXPECT_EQ(Golden(Resolve("Item", args, Str("x"))),
            "Argument i32 3, - -> -\nArgument str \"x\", - -> -\nCallByName str \"Item\", - -> -\n");
  EXPECT_FALSE(args->Next());
}

TEST_P(IdentifierTest, ClassMembersNeedASelf) {
  ClassDeclaration* c = d.Class("C");
  PropertyDeclaration* field = d.Property("count", DataType(kSInt32Type));
  field->mFieldOffset = 8;
  c->AddProperty(field);
  MethodDeclaration* helper = d.Method("C.Helper", DataType(kNoType), {d.Self(c->GetDataType())});
  helper->SetName(QUORstring("Helper"));
  c->AddMethod(helper);
  MethodDeclaration* event = d.Method("Changed", DataType(kNoType), {d.Self(c->GetDataType())},
                                      MethodDeclaration::Event);
  c->AddEvent(event);
  Open(c);

  MethodDeclaration* instance = d.Method("C.M", DataType(kNoType), {d.Self(c->GetDataType())});
  Open(instance);
  Var("self", c->GetDataType());
  EXPECT_EQ(OperandText(Resolve("count")), "o:count");
  EXPECT_EQ(Golden(Resolve("Helper", SemRef(), SemRef(), kProhibitFunctionResult)),
            "Argument self, - -> -\nCallByName str \"C.Helper\", - -> -\n");
  std::string raise = Golden(Resolve("Changed", SemRef(), SemRef(), kProhibitFunctionResult));
  EXPECT_NE(raise.find("Peek self, i32 8"), std::string::npos);
  EXPECT_TRUE(Errors().empty());

  // A Shared method has no Self: the field reports 105 once, the instance
  // method is not applicable.
  mContext.blocks.Pop(instance);
  mOpen.pop_back();
  Open(d.Method("C.S", DataType(kNoType), {}));
  Resolve("count");
  Resolve("Helper", SemRef(), SemRef(), kProhibitFunctionResult);
  EXPECT_EQ(Numbers(), (std::vector<int>{105, 11}));
}

TEST_P(IdentifierTest, TypeNamesModuleNamesAndUBound) {
  Open(d.Method("F", DataType(kNoType), {}));
  mModule->AddModule(d.Module("Tools"));
  SemRef type = Resolve("Integer");
  EXPECT_TRUE(type->IsIdentifier());
  SemRef cast = Resolve("Integer", Var("u", DataType(kUInt32Type)));
  EXPECT_EQ(cast->GetType().GetMainType(), kSInt32Type);
  EXPECT_TRUE(Resolve("Tools")->IsIdentifier());
  EXPECT_EQ(Errors(), std::vector<ReportedError>{});

  Resolve("Integer", SemRef(), SemRef(), kProhibitFunctionResult);
  Resolve("Integer", SemRef(), SemRef(), kAllowFunctionResult, 0, true);
  Resolve("Tools", Int(1));
  Resolve("Nowhere", SemRef(), SemRef(), kAllowFunctionResult, 0, true);
  Resolve("Nowhere");
  EXPECT_EQ(Numbers(), (std::vector<int>{31, 89, 6, 89, 11}));
  // Any letter case reaches the array compiler's UBound.
  SemRef bound = Resolve("uBOUND", Var("a", DataType(kSInt32Type).MakeArray(1)));
  EXPECT_EQ(bound->GetType().GetMainType(), kSInt32Type);
  EXPECT_NE(bound->Code(), nullptr);
  EXPECT_TRUE(Errors().empty());
  Resolve("UBound", SemRef(), Int(1));
  EXPECT_EQ(Numbers(), (std::vector<int>{11}));
}

TEST_P(IdentifierTest, TopLevelCodeFindsItsBlockVariables) {
  // No method is open: the main body's loop variable lives in a block.
  PushScope(new BlockScopeTable);
  SemRef i = Var("i", DataType(kSInt32Type));
  SemRef store = Resolve("i", SemRef(), Int(1));
  ASSERT_NE(store->Code()->Tail(), nullptr);
  EXPECT_EQ(store->Code()->Tail()->result, i->GetAddr());
  EXPECT_TRUE(Errors().empty());
  PopScope();
}

TEST_P(IdentifierTest, TheRoutinesScopeHidesModuleVariables) {
  PropertyDeclaration* total = d.Property("total", DataType(kSInt32Type));
  mModule->AddProperty(total);
  mModule->AddProperty(d.Property("limit", DataType(kSInt32Type)));
  Open(d.Method("F", DataType(kNoType), {}));
  EXPECT_EQ(Golden(Resolve("Total", SemRef(), Int(2))), "Move i32 2, - -> g:total\n");
  Var("total", DataType(kReal64Type));
  EXPECT_EQ(OperandText(Resolve("total")), "s:F.total");
  EXPECT_EQ(Golden(Resolve("TOTAL", SemRef(), Int(2))), "Move f64 2, - -> total\n");
  // A constant is read; a store passes it by for the module's variable.
  mContext.mSymbols->AddConstant(d.Constant("limit", DataType(kSInt32Type), ConstantValue(10)));
  EXPECT_EQ(OperandText(Resolve("limit")), "i32 10");
  EXPECT_EQ(Golden(Resolve("limit", SemRef(), Int(3))), "Move i32 3, - -> g:limit\n");
  // A routine the method declares is called.
  MethodDeclaration* routine = d.Method("limit", DataType(kSInt32Type), {});
  mContext.mSymbols->AddMethod(routine);
  EXPECT_EQ(OperandText(Resolve("limit")), "i32 10");
  mContext.mSymbols->AddMethod(d.Method("Count", DataType(kSInt32Type), {}));
  mModule->AddProperty(d.Property("count", DataType(kSInt32Type)));
  EXPECT_EQ(Golden(Resolve("count")), "CallByName str \"Count\", - -> t1\n");
  EXPECT_TRUE(Errors().empty());
}

// A name read again and again finds what the scopes around it hold at each
// read: a variable a block declares after the name was read, the module's
// again once that block closes, and never the variable of a closed block.
TEST_P(IdentifierTest, ANameFollowsTheScopesAroundIt) {
  mModule->AddProperty(d.Property("total", DataType(kSInt32Type)));
  Open(d.Method("F", DataType(kNoType), {}));
  Var("n", DataType(kSInt32Type));
  EXPECT_EQ(OperandText(Resolve("total")), "g:total");
  PushScope(new BlockScopeTable);
  EXPECT_EQ(OperandText(Resolve("total")), "g:total");
  Var("m", DataType(kSInt32Type));
  EXPECT_EQ(OperandText(Resolve("total")), "g:total");
  SemRef inner = Var("total", DataType(kReal64Type));
  EXPECT_EQ(Resolve("total")->GetAddr(), inner->GetAddr());
  PushScope(new BlockScopeTable);
  EXPECT_EQ(Resolve("total")->GetAddr(), inner->GetAddr());
  PopScope();
  PopScope();
  EXPECT_EQ(OperandText(Resolve("total")), "g:total");
  PushScope(new BlockScopeTable);
  EXPECT_EQ(Golden(Resolve("total", SemRef(), Int(2))), "Move i32 2, - -> g:total\n");
  PopScope();
  SemRef local = Var("total", DataType(kSInt32Type));
  EXPECT_EQ(Resolve("total")->GetAddr(), local->GetAddr());
  EXPECT_TRUE(Errors().empty());
}

// Code handed to a store ends in the store's one line, or in the append a
// string built piece by piece takes, whichever way the name is found; code
// a caller keeps is left to the caller.
TEST_P(IdentifierTest, StoresOfComputedValues) {
  mModule->AddProperty(d.Property("total", DataType(kReal64Type)));
  Open(d.Method("F", DataType(kNoType), {}));
  SemRef n = Var("n", DataType(kSInt32Type));
  SemRef s = Var("s", DataType(kStringType));
  auto store = [&](const char* name, SemRef value) {
    SemRef code = ResolveIdentifier(Name(name), SemRef(), std::move(value), kProhibitFunctionResult, 11, false);
    EXPECT_EQ(code->GetType().GetMainType(), kNoType);
    return Golden(code);
  };
  EXPECT_EQ(store("n", Binary(n, kOperatorAdd, Int(1))), "Add n, i32 1 -> t1\nMove t1, - -> n\n");
  EXPECT_EQ(store("total", Binary(n, kOperatorAdd, Int(1))),
            "Add n, i32 1 -> t1\nConvert t1, - -> t2\nMove t2, - -> g:total\n");
  std::string append = store("s", Binary(s, kOperatorAdd, Str("a")));
  EXPECT_NE(append.find("CallIntrinsic"), std::string::npos) << append;
  EXPECT_EQ(append.find("Move"), std::string::npos) << append;

  SemRef kept = Binary(n, kOperatorAdd, Int(2));
  store("n", kept);
  EXPECT_EQ(kept->GetType().GetMainType(), kSInt32Type) << "the caller's code keeps its result";
  EXPECT_TRUE(Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(NamesMadeOrShared, IdentifierTest, ::testing::Bool());

}  // namespace
