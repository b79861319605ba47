// Scopes seen from the grammar's side: name checks against the open class
// and module, lookups through enclosing scopes, variables of the top-level
// code's blocks, Declare routines and constants of a scope, code labels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "declarations/ClassDeclaration.h"
#include "declarations/LabelUtilities.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/SymbolTable.h"
#include "declarations/SymbolUtilities.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemBase.h"
#include "support/AssertionCapture.h"

namespace {

// The numbers reported, each checked to carry the identifier's range.
class ErrorCodes : public CompileErrorListener {
 public:
  // The ranges are checked on every report, so a message placed anywhere but on the identifier
  // fails the test that caused it. The codes pile up in the order of the reports until Declare
  // clears them.
  bool Report(const CompileErrorRecord& record) override {
    codes.push_back(record.code);
    EXPECT_EQ(record.range.startLine, kIdentifierRange.startLine);
    EXPECT_EQ(record.range.startColumn, kIdentifierRange.startColumn);
    EXPECT_EQ(record.range.endColumn, kIdentifierRange.endColumn);
    return false;
  }
  static constexpr SourceRange kIdentifierRange{7, 4, 7, 9};
  std::vector<int> codes;
};

class ScopeOperationsTest : public ::testing::Test {
 protected:
  ScopeOperationsTest() {
    BeginParse(&mContext);
    mContext.mErrorListener = &mErrors;
  }

  // Declares the name and answers the error numbers it reported.
  std::vector<int> Declare(const char* name) {
    // Clearing first means that the answer holds the codes of this one declaration, whatever
    // earlier calls reported.
    mErrors.codes.clear();
    SemRef ident = NewSemIdentifierAt(QUORstring(name), ErrorCodes::kIdentifierRange);
    ident->SetType(DataType(kSInt32Type));
    DeclareVariable(ident);
    return mErrors.codes;
  }

  SemRef Value(const char* name) { return LookupVariableValue(NewSemIdentifier(QUORstring(name))); }

  // Declares the name and answers the operand of its declared value, null
  // when there is none.
  const TacAddr* DeclaredValue(const char* name) {
    // The identifier needs the fixed range here too, because the listener checks it even in tests
    // that ignore the codes. Codes reported on this path are not cleared and simply stay in the
    // list.
    SemRef ident = NewSemIdentifierAt(QUORstring(name), ErrorCodes::kIdentifierRange);
    ident->SetType(DataType(kSInt32Type));
    return DeclaredVariableOperand(DeclareVariableSymbol(ident));
  }
  const TacAddr* LookedUp(const char* name) {
    SemRef value = Value(name);
    return value ? value->GetAddr() : nullptr;
  }

  // The context keeps a pointer to the listener, so the listener is declared first and is
  // destroyed after the context.
  ErrorCodes mErrors;
  SrcContext mContext;
};

MethodDeclaration* NewMethod(const char* name, uint8_t dispatch = MethodDeclaration::Normal) {
  MethodDeclaration* method = new MethodDeclaration;
  method->SetName(QUORstring(name));
  method->mDispatch = dispatch;
  return method;
}

ConstantDeclaration* NewConstant(const char* name) {
  ConstantDeclaration* constant = new ConstantDeclaration;
  constant->SetName(QUORstring(name));
  return constant;
}

TEST_F(ScopeOperationsTest, NamesTakenByTheOpenModuleOrClassAreReportedOnceInOrder) {
  ModuleDeclaration module;
  module.SetName(QUORstring("Tools"));
  // Both is the name of a method and of a class in this module. Declaring it reports 56 alone, so
  // the method check comes first and ends the search; a name that is just a class gives 59.
  module.AddMethod(NewMethod("Both"));
  ClassDeclaration* both = new ClassDeclaration;
  both->SetName(QUORstring("Both"));
  module.AddType(both);
  ClassDeclaration* shape = new ClassDeclaration;
  shape->SetName(QUORstring("Shape"));
  module.AddType(shape);
  ModuleDeclaration* inner = new ModuleDeclaration;
  inner->SetName(QUORstring("Inner"));
  module.AddModule(inner);
  module.AddConstant(NewConstant("Limit"));

  // The two pushes do different work: the open declaration supplies the members that a name is
  // checked against, and the open table takes the variables.
  mContext.blocks.Push(&module);
  PushScope(new ModuleScopeTable(QUORstring("Tools")));
  EXPECT_EQ(Declare("both"), std::vector<int>{56});
  EXPECT_EQ(Declare("SHAPE"), std::vector<int>{59});
  EXPECT_EQ(Declare("inner"), std::vector<int>{60});
  EXPECT_EQ(Declare("limit"), std::vector<int>{61});
  EXPECT_EQ(Declare("free"), std::vector<int>{});
  // The case differs from the line before, yet it is the same variable, which gives 22, the number
  // for a name already declared in this storage.
  EXPECT_EQ(Declare("Free"), std::vector<int>{22});

  ClassDeclaration owner;
  owner.SetName(QUORstring("Owner"));
  // Changed is both a method and an event. The expected 58 is the event's number, while Area, a
  // method alone, gives 57, so events are checked before methods.
  owner.AddMethod(NewMethod("Changed", MethodDeclaration::Virtual));
  owner.AddEvent(NewMethod("Changed", MethodDeclaration::Event));
  owner.AddMethod(NewMethod("Area", MethodDeclaration::Virtual));
  mContext.blocks.Push(&owner);
  PushScope(new ClassScopeTable(QUORstring("Owner")));
  EXPECT_EQ(Declare("changed"), std::vector<int>{58});
  EXPECT_EQ(Declare("area"), std::vector<int>{57});
  EXPECT_EQ(Declare("limit"), std::vector<int>{});  // module members are not checked in a class body

  // Scopes and declarations are closed in the reverse order of opening. The module and the class
  // are locals of this test, so they have to leave the block stack before they go out of scope.
  PopScope();
  mContext.blocks.Pop(&owner);
  PopScope();
  mContext.blocks.Pop(&module);
}

TEST_F(ScopeOperationsTest, InsideARoutineOnlyVariablesOfItsStorageAndLocalConstantsConflict) {
  ModuleDeclaration module;
  module.AddMethod(NewMethod("Helper"));
  MethodDeclaration* routine = NewMethod("Run");
  module.AddMethod(routine);
  mContext.blocks.Push(&module);
  EXPECT_EQ(Declare("g"), std::vector<int>{});

  mContext.blocks.Push(routine);
  PushScope(new MethodScopeTable(QUORstring("Run")));
  EXPECT_EQ(Declare("g"), std::vector<int>{});       // shadows the global
  EXPECT_EQ(Declare("helper"), std::vector<int>{});  // methods are not checked inside routines
  // The constant goes into the routine's own table, and the check finds it both from the block
  // inside and, once that block is closed, from the routine itself.
  mContext.mSymbols->AddConstant(NewConstant("limit"));
  PushScope(new BlockScopeTable);
  EXPECT_EQ(Declare("limit"), std::vector<int>{61});
  EXPECT_EQ(Declare("G"), std::vector<int>{22});  // the routine's own g, seen through the block
  PopScope();
  EXPECT_EQ(Declare("LIMIT"), std::vector<int>{61});
  PopScope();
  mContext.blocks.Pop(routine);
  mContext.blocks.Pop(&module);
}

// A name clashes with the variables that share its storage: its own
// block's, the blocks around it and the routine's (or, at the top level,
// the outermost table's); those of closed sibling blocks and of tables
// beyond the storage table do not.
TEST_F(ScopeOperationsTest, ADeclarationClashesOnlyWithinItsStorage) {
  ModuleDeclaration module;
  MethodDeclaration* routine = NewMethod("Run");
  module.AddMethod(routine);
  mContext.blocks.Push(&module);
  EXPECT_EQ(Declare("g"), std::vector<int>{});
  PushScope(new BlockScopeTable);
  EXPECT_EQ(Declare("top"), std::vector<int>{});
  PushScope(new BlockScopeTable);
  EXPECT_EQ(Declare("G"), std::vector<int>{22});    // the outermost table gives top-level blocks their storage
  EXPECT_EQ(Declare("TOP"), std::vector<int>{22});
  PopScope();
  PopScope();

  mContext.blocks.Push(routine);
  PushScope(new MethodScopeTable(QUORstring("Run")));
  EXPECT_EQ(Declare("r"), std::vector<int>{});
  PushScope(new BlockScopeTable);
  EXPECT_EQ(Declare("outer"), std::vector<int>{});
  PushScope(new BlockScopeTable);
  // The rows build on each other: inner is free the first time and taken by the time INNER comes.
  // The names g and top belong to the top-level code, beyond the routine's storage, so they are
  // free here.
  const struct {
    const char* name;
    std::vector<int> codes;
  } rows[] = {
      {"R", {22}}, {"Outer", {22}}, {"g", {}}, {"top", {}}, {"inner", {}}, {"INNER", {22}},
  };
  for (const auto& row : rows) EXPECT_EQ(Declare(row.name), row.codes) << row.name;
  PopScope();
  PopScope();
  // The routine's table still holds the closed blocks' variables, but under names with a suffix,
  // so their plain names are free for a sibling block.
  PushScope(new BlockScopeTable);
  EXPECT_EQ(Declare("outer"), std::vector<int>{});  // the sibling's is closed
  EXPECT_EQ(Declare("inner"), std::vector<int>{});
  PopScope();
  PopScope();
  mContext.blocks.Pop(routine);
  mContext.blocks.Pop(&module);
}

TEST_F(ScopeOperationsTest, TheIndexDoublesWhenMoreThanHalfFullAndGoesWithTheClose) {
  MethodScopeTable* routine = new MethodScopeTable(QUORstring("F"));
  PushScope(routine);
  std::vector<uint32_t> bins;
  for (int i = 0; i < 18; ++i) {
    Declare(("v" + std::to_string(i)).c_str());
    bins.push_back(routine->IndexBins());
  }
  // Entry i is the number of bins after i + 1 symbols. Eight symbols fill exactly half of 16 and
  // change nothing; the ninth makes 32, and the seventeenth passes half of 32 and makes 64.
  EXPECT_EQ(bins[0], 16u);
  EXPECT_EQ(bins[7], 16u);
  EXPECT_EQ(bins[8], 32u);   // the ninth symbol
  EXPECT_EQ(bins[15], 32u);
  EXPECT_EQ(bins[16], 64u);  // the seventeenth
  // Finding all the names after two doublings shows that the entries were carried over, and the
  // capital V that the index ignores case.
  for (int i = 0; i < 18; ++i) EXPECT_TRUE(Value(("V" + std::to_string(i)).c_str())) << i;
  PopScope();
  // The table can still be asked after PopScope; just its index is gone.
  EXPECT_EQ(routine->IndexBins(), 0u);
}

TEST_F(ScopeOperationsTest, BlockTemporariesShareTheirRoutineTwinsStorageButNoLookupFindsThem) {
  MethodScopeTable* routine = new MethodScopeTable(QUORstring("F"));
  PushScope(routine);
  BlockScopeTable* outer = new BlockScopeTable;
  PushScope(outer);
  BlockScopeTable* inner = new BlockScopeTable;
  PushScope(inner);
  // The references are kept together, so twenty separate temporaries exist by the time x is
  // declared.
  std::vector<SemRef> values;
  for (int i = 0; i < 20; ++i) values.push_back(NewSemCode(DataType(kStringType)));
  EXPECT_TRUE(Declare("x").empty());
  // One declaration in the inner block adds one symbol to each of the three tables, hence 20
  // temporaries and x in all of them, and the same position i for a temporary and its twins.
  ASSERT_EQ(inner->SymbolCount(), 21u);
  ASSERT_EQ(outer->SymbolCount(), 21u);
  ASSERT_EQ(routine->SymbolCount(), 21u);
  for (uint32_t i = 0; i < 20; ++i) {
    const Symbol* temporary = inner->SymbolAt(i);
    for (const SymbolTable* twinTable : {static_cast<SymbolTable*>(outer), static_cast<SymbolTable*>(routine)}) {
      const Symbol* twin = twinTable->SymbolAt(i);
      EXPECT_EQ(twin->mVariable.mOffset, temporary->mVariable.mOffset) << i;
      EXPECT_STREQ(twin->mVariable.GetName().CString(), temporary->mVariable.GetName().CString()) << i;
      EXPECT_EQ(twin->mShowInDebugger, 0) << i;
    }
    EXPECT_EQ(temporary->mShowInDebugger, 0) << i;
    EXPECT_FALSE(Value(temporary->GetName().CString())) << i;
  }
  // The 21 variables take 4 bytes each, 84 in all. The blocks add nothing to this, since their
  // symbols share the offsets of the routine's.
  EXPECT_EQ(routine->GetFrameSize(), 21u * 4u);
  // With 21 symbols in the index it would have grown beyond 16 bins, so this shows that the
  // temporaries are left out of it, which is why no lookup finds them.
  EXPECT_EQ(routine->IndexBins(), 16u);
  EXPECT_TRUE(Value("X"));
  EXPECT_NE(std::strchr(routine->SymbolAt(20)->GetName().CString(), ' '), nullptr);  // x is hidden in the routine
  // The references are let go while the scopes that the temporaries belong to are still open.
  values.clear();
  PopScope();
  PopScope();
  PopScope();
}

TEST_F(ScopeOperationsTest, ALookupTellsWhichTableHoldsTheSymbol) {
  // The braces matter: with round brackets this line would declare a function instead of a table.
  ModuleScopeTable outer{QUORstring()};
  ModuleScopeTable middle{QUORstring("M")};
  MethodScopeTable inner{QUORstring("F")};
  middle.SetEnclosing(&outer, 1);
  inner.SetEnclosing(&middle, 2);
  Symbol* far = outer.AddSymbol(QUORstring("far"), DataType(kSInt32Type));
  Symbol* near = inner.AddSymbol(QUORstring("near"), DataType(kSInt32Type));

  SymbolTable* table = &inner;
  Symbol* found = nullptr;
  ASSERT_TRUE(inner.LookupVariable(QUORstring("NEAR"), &table, &found));
  EXPECT_EQ(table, &inner);
  EXPECT_EQ(found, near);
  // The search passes through the empty middle table and reports the table that really holds the
  // symbol, not the one it started from.
  ASSERT_TRUE(inner.LookupVariable(QUORstring("Far"), &table, &found));  // middle has no symbols
  EXPECT_EQ(table, &outer);
  EXPECT_EQ(found, far);
  // Both out parameters may be null when the caller just wants to know whether the name exists.
  EXPECT_FALSE(inner.LookupVariable(QUORstring("none"), nullptr, nullptr));
  // The outermost table has an empty name and adds neither text nor dot, so the result is M.F.
  // Variables carry this qualified name in front of their own.
  EXPECT_STREQ(inner.QualifiedName().CString(), "M.F");
  EXPECT_STREQ(near->mVariable.GetName().CString(), "M.F.near");
  EXPECT_STREQ(far->mVariable.GetName().CString(), "far");
}

TEST_F(ScopeOperationsTest, AClosedTableIsWalkedButNotSearched) {
  MethodScopeTable* routine = new MethodScopeTable(QUORstring("F"));
  PushScope(routine);
  Declare("x");
  PopScope();
  EXPECT_EQ(routine->SymbolCount(), 1u);
  EXPECT_EQ(routine->GetFrameSize(), 4u);
  // Closing drops the index but keeps the symbols and the frame size. A lookup on a closed table
  // is therefore reported, and it answers false instead of walking the symbols.
  AssertionCapture capture;
  EXPECT_FALSE(routine->LookupVariable(QUORstring("x"), nullptr, nullptr));
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"mSymbolIndex"});
}

TEST_F(ScopeOperationsTest, BlocksOfTheTopLevelCodeServeTheirVariablesLikeARoutine) {
  Declare("total");
  // A variable of the outermost scope is declared but not served by this lookup, unlike one of a
  // block, which is found below.
  EXPECT_FALSE(Value("total"));
  PushScope(new BlockScopeTable);
  Declare("i");
  SemRef loopVariable = Value("I");
  ASSERT_TRUE(loopVariable);
  const TacAddr* operand = loopVariable->GetAddr();
  EXPECT_EQ(operand->GetStorageClass(), kGlobalDataStorage);
  // The operand bears the hidden name that the variable has in the outermost table: i, a space and
  // eight hex digits, ten characters in all.
  std::string hidden = operand->GetName().CString();
  ASSERT_EQ(hidden.size(), 10u);
  EXPECT_EQ(hidden.substr(0, 2), "i ");
  EXPECT_EQ(hidden.find_first_not_of("0123456789ABCDEF", 2), std::string::npos);
  EXPECT_FALSE(Value("total"));  // still a variable of the outermost scope
  PopScope();

  SymbolTable* outermost = mContext.mSymbols;
  // The outermost table holds total and the twin of i, which stays there after its block is
  // closed. The twin is kept from the debugger and marked as needing initialization.
  ASSERT_EQ(outermost->SymbolCount(), 2u);
  EXPECT_EQ(outermost->SymbolAt(1)->mShowInDebugger, 0);
  EXPECT_EQ(outermost->SymbolAt(1)->mNeedsInitialization, 1);
}

// The value is the variable a lookup of the name finds; there is none
// where resolution would give something else: a name declared twice in one
// table (the lookup finds the first), variables of the outermost scope
// and of class bodies (properties).
TEST_F(ScopeOperationsTest, ADeclaredVariablesValueIsTheOneItsLookupFinds) {
  ModuleDeclaration module;
  MethodDeclaration* routine = NewMethod("Run");
  module.AddMethod(routine);
  mContext.blocks.Push(&module);
  // The name is declared in the outermost table, where a lookup would not give the variable, so
  // there is no operand to answer.
  EXPECT_EQ(DeclaredValue("top"), nullptr);
  PushScope(new BlockScopeTable);
  const TacAddr* inTopBlock = DeclaredValue("b");
  EXPECT_NE(inTopBlock, nullptr);
  EXPECT_EQ(inTopBlock, LookedUp("B"));
  PopScope();

  mContext.blocks.Push(routine);
  PushScope(new MethodScopeTable(QUORstring("Run")));
  const TacAddr* first = DeclaredValue("x");
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(first, LookedUp("x"));
  // X repeats x in the same table, so a lookup would give the first one and the second gets no
  // value. The next line checks that the first was not displaced.
  EXPECT_EQ(DeclaredValue("X"), nullptr);
  EXPECT_EQ(LookedUp("x"), first);
  PushScope(new BlockScopeTable);
  // Reporting a clash does not stop the declaration: the block still gets a variable of its own,
  // and it hides the routine's x until the block closes.
  const TacAddr* shadow = DeclaredValue("x");  // reported, but the block's own
  EXPECT_NE(shadow, first);
  EXPECT_EQ(shadow, LookedUp("x"));
  PopScope();
  PopScope();
  mContext.blocks.Pop(routine);

  ClassDeclaration owner;
  owner.SetName(QUORstring("Owner"));
  mContext.blocks.Push(&owner);
  PushScope(new ClassScopeTable(QUORstring("Owner")));
  EXPECT_EQ(DeclaredValue("field"), nullptr);
  PopScope();
  mContext.blocks.Pop(&owner);
  mContext.blocks.Pop(&module);
}

TEST_F(ScopeOperationsTest, ABlockInABlockLandsInTheRoutineUnderTwoSuffixes) {
  MethodScopeTable* routine = new MethodScopeTable(QUORstring("F"));
  PushScope(routine);
  PushScope(new BlockScopeTable);
  PushScope(new BlockScopeTable);
  Declare("x");
  SemRef value = Value("x");
  PopScope();
  PopScope();
  PopScope();
  ASSERT_TRUE(value);
  ASSERT_EQ(routine->SymbolCount(), 1u);
  // Each block on the way out adds a space and eight digits, so x reaches the routine with 1 + 9 +
  // 9 = 19 characters.
  EXPECT_EQ(std::strlen(routine->SymbolAt(0)->GetName().CString()), std::strlen("x 01234567 01234567"));
  // The value was looked up in the inner block, yet its offset is that of the routine's symbol, so
  // both names mean the same storage.
  EXPECT_EQ(value->GetAddr()->GetOffset(), routine->SymbolAt(0)->mVariable.mOffset);
}

TEST_F(ScopeOperationsTest, DeclaredRoutinesListOuterScopesFirstAndConstantsInnerFirst) {
  ModuleScopeTable outer{QUORstring()};
  MethodScopeTable inner{QUORstring("F")};
  inner.SetEnclosing(&outer, 1);
  // With no match the answer is a null list, not an empty one, so a caller has to test it before
  // use.
  EXPECT_FALSE(inner.FindMethods(QUORstring("Beep"), 0));

  // The table gives a method the dispatch in force when it is added. Switching back afterwards
  // leaves outerBeep as ExternalLibrary, while innerBeep, added to the other table, stays Normal.
  outer.UseExternalLibraryDispatch();
  MethodDeclaration* outerBeep = NewMethod("Beep");
  outer.AddMethod(outerBeep);
  outer.UseNormalDispatch();
  MethodDeclaration* innerBeep = NewMethod("beep");
  inner.AddMethod(innerBeep);
  // Matches from the enclosing tables are gathered into one list regardless of case, whereas
  // FindConstant below stops at the nearest constant.
  MethodListRef found = inner.FindMethods(QUORstring("BEEP"), 0);
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 2u);
  EXPECT_EQ((*found)[0], outerBeep);
  EXPECT_EQ((*found)[1], innerBeep);
  EXPECT_EQ(outerBeep->GetDispatchMethod(), MethodDeclaration::ExternalLibrary);
  EXPECT_EQ(innerBeep->GetDispatchMethod(), MethodDeclaration::Normal);

  ConstantDeclaration* outerLimit = NewConstant("Limit");
  ConstantDeclaration* innerLimit = NewConstant("LIMIT");
  outer.AddConstant(outerLimit);
  inner.AddConstant(innerLimit);
  EXPECT_EQ(inner.FindConstant(QUORstring("limit")), innerLimit);
  EXPECT_EQ(outer.FindConstant(QUORstring("limit")), outerLimit);
}

TEST_F(ScopeOperationsTest, LabelsShareOneCounterWithGoToNames) {
  // The counter starts at 1, and the name Again takes 2 between the two labels, so a label and a
  // named target cannot end up with the same number.
  EXPECT_EQ(NewLabel()->GetValue().uSInt32, 1);
  EXPECT_EQ(mContext.NameIndexConstant(QUORstring("Again"))->GetValue().uSInt32, 2);
  TacConstant* third = NewLabel();
  EXPECT_EQ(third->GetValue().uSInt32, 3);
  EXPECT_EQ(third->mType.GetMainType(), kSInt32Type);
  // A label is an operand of its own: the integer 3 of the script is another.
  EXPECT_NE(mContext.IntegerConstant(3, 0, kSInt32Type), third);
  EXPECT_EQ(mContext.IntegerConstant(3, 0, kSInt32Type)->GetValue().uSInt32, 3);
}

}  // namespace
