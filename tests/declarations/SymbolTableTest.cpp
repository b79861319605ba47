// Symbol tables, scope kinds and the scope operations of a compilation.
#include <gtest/gtest.h>

#include <string>

#include "declarations/SymbolTable.h"
#include "declarations/SymbolUtilities.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemBase.h"
#include "support/AssertionCapture.h"

namespace {

class SymbolTableTest : public ::testing::Test {
 protected:
  SymbolTableTest() { BeginParse(&mContext); }
  SrcContext mContext;
};

SemRef TypedName(const char* name, MainType type) {
  SemRef ident = NewSemIdentifier(QUORstring(name));
  ident->SetType(DataType(type));
  return ident;
}

TEST_F(SymbolTableTest, NamesAreFoundWithoutRegardToCaseAcrossIndexGrowth) {
  ModuleScopeTable table{QUORstring()};
  Symbol* first = table.AddSymbol(QUORstring("Count"), DataType(kSInt32Type));
  Symbol* twin = table.AddSymbol(QUORstring("count"), DataType(kSInt32Type));
  for (int i = 0; i < 40; ++i) table.AddSymbol(QUORstring(("v" + std::to_string(i)).c_str()), DataType(kSInt32Type));
  Symbol* found = nullptr;
  ASSERT_TRUE(table.LookupVariable(QUORstring("COUNT"), nullptr, &found));
  EXPECT_EQ(found, first);
  EXPECT_NE(found, twin);
  ASSERT_TRUE(table.LookupVariable(QUORstring("V39"), nullptr, &found));
  EXPECT_STREQ(found->mName.CString(), "v39");
  EXPECT_STREQ(first->mVariable.mName.CString(), "Count");
}

TEST_F(SymbolTableTest, RoutineScopeLaysOutItsFrameAndStaticsGetNone) {
  MethodScopeTable* method = new MethodScopeTable(QUORstring("F"));
  PushScope(method);
  Symbol* i = AddVariableSymbol(TypedName("i", kSInt32Type));
  Symbol* d = AddVariableSymbol(TypedName("d", kReal64Type));
  method->BeginStatics();
  Symbol* s = AddVariableSymbol(TypedName("s", kSInt32Type));
  method->EndStatics();
  EXPECT_EQ(i->mVariable.mOffset, 0);
  EXPECT_EQ(d->mVariable.mOffset, 8);
  EXPECT_EQ(method->GetFrameSize(), 16u);
  EXPECT_EQ(s->mVariable.mStorageClass, kGlobalDataStorage);
  EXPECT_EQ(s->mNeedsInitialization + s->mNeedsFinalization, 0);
  EXPECT_STREQ(s->mVariable.mName.CString(), "F.s");
  PopScope();
  EXPECT_EQ(mContext.mSymbols, mContext.mAllScopes->operator[](0));
}

TEST_F(SymbolTableTest, BlockVariablesAreHoistedAndSiblingsMayReuseANameButNotTheRoutine) {
  PushScope(new MethodScopeTable(QUORstring("F")));
  BlockScopeTable* first = new BlockScopeTable;
  EXPECT_EQ(PushScope(first), 2);
  DeclareVariable(TypedName("x", kSInt32Type));
  EXPECT_TRUE(first->IsMethodScope());
  PopScope();
  PushScope(new BlockScopeTable);
  DeclareVariable(TypedName("x", kSInt32Type));
  EXPECT_FALSE(mContext.mHadError);
  PopScope();
  SymbolTable* routine = mContext.mSymbols;
  ASSERT_EQ(routine->SymbolCount(), 2u);
  EXPECT_STRNE(routine->SymbolAt(0)->mName.CString(), routine->SymbolAt(1)->mName.CString());
  EXPECT_EQ(routine->SymbolAt(0)->mShowInDebugger, 0);
  DeclareVariable(TypedName("y", kSInt32Type));
  PushScope(new BlockScopeTable);
  DeclareVariable(TypedName("Y", kSInt32Type));
  EXPECT_TRUE(mContext.mHadError);
  PopScope();
  PopScope();
}

TEST_F(SymbolTableTest, OnlyRoutineVariablesAreValues) {
  DeclareVariable(TypedName("g", kSInt32Type));
  EXPECT_FALSE(LookupVariableValue(NewSemIdentifier(QUORstring("g"))));
  PushScope(new MethodScopeTable(QUORstring("F")));
  DeclareVariable(TypedName("g", kSInt32Type));
  EXPECT_FALSE(mContext.mHadError);
  SemRef value = LookupVariableValue(NewSemIdentifier(QUORstring("G")));
  ASSERT_TRUE(value);
  EXPECT_EQ(value->GetType().GetMainType(), kSInt32Type);
  PopScope();
}

}  // namespace
