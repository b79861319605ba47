// Symbol tables, scope kinds and the scope operations of a compilation.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "declarations/SymbolTable.h"
#include "declarations/SymbolUtilities.h"
#include "engine/utility.h"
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
  // "A@" and "B!" have one hash, so one first bin at every size.
  Symbol* at = table.AddSymbol(QUORstring("A@"), DataType(kSInt32Type));
  Symbol* bang = table.AddSymbol(QUORstring("B!"), DataType(kSInt32Type));
  for (int i = 0; i < 40; ++i) table.AddSymbol(QUORstring(("v" + std::to_string(i)).c_str()), DataType(kSInt32Type));
  Symbol* found = nullptr;
  ASSERT_TRUE(table.LookupVariable(QUORstring("b!"), nullptr, &found));
  EXPECT_EQ(found, bang);
  ASSERT_TRUE(table.LookupVariable(QUORstring("a@"), nullptr, &found));
  EXPECT_EQ(found, at);
  EXPECT_FALSE(table.LookupVariable(QUORstring("C\x02"), nullptr, &found));
  ASSERT_TRUE(table.LookupVariable(QUORstring("COUNT"), nullptr, &found));
  EXPECT_EQ(found, first);
  EXPECT_NE(found, twin);
  ASSERT_TRUE(table.LookupVariable(QUORstring("V39"), nullptr, &found));
  EXPECT_STREQ(found->mName.CString(), "v39");
  EXPECT_STREQ(first->mVariable.GetName().CString(), "Count");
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
  EXPECT_STREQ(s->mVariable.GetName().CString(), "F.s");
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
  EXPECT_STRNE(routine->SymbolAt(0)->GetName().CString(), routine->SymbolAt(1)->GetName().CString());
  EXPECT_EQ(routine->SymbolAt(0)->mShowInDebugger, 0);
  DeclareVariable(TypedName("y", kSInt32Type));
  PushScope(new BlockScopeTable);
  DeclareVariable(TypedName("Y", kSInt32Type));
  EXPECT_TRUE(mContext.mHadError);
  PopScope();
  PopScope();
}

// Shadows give block variables their storage under names no script can
// write; they stay out of the routine's index, which still grows and finds
// the routine's own names around them.
TEST_F(SymbolTableTest, BlockShadowsGiveStorageButNoLookupMeetsThem) {
  MethodScopeTable* routine = new MethodScopeTable(QUORstring("F"));
  PushScope(routine);
  Symbol* before = AddVariableSymbol(TypedName("before", kSInt32Type));
  BlockScopeTable* outer = new BlockScopeTable;
  PushScope(outer);
  std::vector<Symbol*> blockVariables;
  for (int i = 0; i < 40; ++i) {
    blockVariables.push_back(AddVariableSymbol(TypedName(("v" + std::to_string(i)).c_str(), kSInt32Type)));
  }
  PushScope(new BlockScopeTable);
  Symbol* inner = AddVariableSymbol(TypedName("deep", kReal64Type));
  PopScope();
  Symbol* found = nullptr;
  ASSERT_TRUE(outer->LookupVariable(QUORstring("V7"), nullptr, &found));
  EXPECT_EQ(found, blockVariables[7]);
  EXPECT_FALSE(outer->LookupVariable(QUORstring("deep"), nullptr, nullptr));
  PopScope();
  Symbol* after = AddVariableSymbol(TypedName("after", kSInt32Type));
  // before, 40 shadows, the inner one's shadow of its shadow, after
  ASSERT_EQ(routine->SymbolCount(), 43u);
  std::set<int32_t> offsets;
  for (uint32_t i = 0; i < routine->SymbolCount(); ++i) {
    Symbol* symbol = routine->SymbolAt(i);
    offsets.insert(symbol->mVariable.mOffset);
    if (symbol == before || symbol == after) continue;
    EXPECT_NE(std::string(symbol->GetName().CString()).find(' '), std::string::npos);
    EXPECT_FALSE(routine->LookupVariable(symbol->GetName(), nullptr, nullptr));
    EXPECT_EQ(symbol->mShowInDebugger, 0);
  }
  EXPECT_EQ(offsets.size(), 43u);
  EXPECT_EQ(blockVariables[7]->mVariable.mOffset, routine->SymbolAt(8)->mVariable.mOffset);
  EXPECT_EQ(inner->mVariable.mOffset, routine->SymbolAt(41)->mVariable.mOffset);
  ASSERT_TRUE(routine->LookupVariable(QUORstring("AFTER"), nullptr, &found));
  EXPECT_EQ(found, after);
  ASSERT_TRUE(routine->LookupVariable(QUORstring("Before"), nullptr, &found));
  EXPECT_EQ(found, before);
  EXPECT_FALSE(routine->LookupVariable(QUORstring("v7"), nullptr, nullptr));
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

// The table that holds a name first decides: a routine's or a block's
// serves it as a variable, a class's or module's holds a member there, and
// a routine outside such a table still serves the names only it holds.
TEST_F(SymbolTableTest, TheFirstTableHoldingANameDecidesWhetherItIsAVariable) {
  MethodScopeTable outer{QUORstring("Outer")};
  ClassScopeTable members{QUORstring("C")};
  MethodScopeTable routine{QUORstring("F")};
  BlockScopeTable block;
  members.SetEnclosing(&outer, 1);
  routine.SetEnclosing(&members, 2);
  block.SetEnclosing(&routine, 3);
  Symbol* own = block.AddSymbol(QUORstring("own"), DataType(kSInt32Type));
  Symbol* local = routine.AddSymbol(QUORstring("local"), DataType(kSInt32Type));
  members.AddSymbol(QUORstring("field"), DataType(kSInt32Type));
  members.AddSymbol(QUORstring("shadowed"), DataType(kSInt32Type));
  outer.AddSymbol(QUORstring("shadowed"), DataType(kSInt32Type));
  Symbol* far = outer.AddSymbol(QUORstring("far"), DataType(kSInt32Type));

  struct Case {
    const char* name;
    Symbol* served;
  } cases[] = {{"OWN", own}, {"Local", local}, {"field", nullptr}, {"shadowed", nullptr},
               {"far", far}, {"none", nullptr}};
  for (const Case& c : cases) {
    QUORstring name(c.name);
    EXPECT_EQ(block.FindServedVariable(name, CaseBlindHash(name)), c.served) << c.name;
  }
  EXPECT_TRUE(block.ServesVariables());
  EXPECT_FALSE(members.ServesVariables());
  EXPECT_EQ(members.FindServedVariable(QUORstring("far"), CaseBlindHash(QUORstring("far"))), far);
  // Nothing outside a module table serves: the search ends there.
  ModuleScopeTable module{QUORstring("M")};
  ClassScopeTable inModule{QUORstring("D")};
  inModule.SetEnclosing(&module, 4);
  module.AddSymbol(QUORstring("g"), DataType(kSInt32Type));
  EXPECT_EQ(inModule.FindServedVariable(QUORstring("g"), CaseBlindHash(QUORstring("g"))), nullptr);
}

// A block's Static lives in global storage under its routine's link name
// joined to a hidden name: its own name and the tag of each block it is
// hoisted out of, innermost first, so that the Statics of one name in two
// blocks never share storage. The block's symbol keeps its own name.
TEST_F(SymbolTableTest, BlockStaticsLinkUnderTheTagsOfTheirBlocks) {
  MethodScopeTable* routine = new MethodScopeTable(QUORstring("F"));
  PushScope(routine);
  BlockScopeTable* outer = new BlockScopeTable;
  PushScope(outer);
  outer->BeginStatics();
  Symbol* outerStatic = AddVariableSymbol(TypedName("s", kSInt32Type));
  outer->EndStatics();
  BlockScopeTable* inner = new BlockScopeTable;
  PushScope(inner);
  inner->BeginStatics();
  Symbol* innerStatic = AddVariableSymbol(TypedName("s", kSInt32Type));
  inner->EndStatics();
  Symbol* local = AddVariableSymbol(TypedName("t", kSInt32Type));
  PopScope();
  PopScope();
  PopScope();
  auto tag = [](const SymbolTable* block) {
    char text[9] = {};
    FormatHex8(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block)), text);
    return std::string(" ") + text;
  };
  EXPECT_STREQ(outerStatic->GetName().CString(), "s");
  EXPECT_STREQ(innerStatic->GetName().CString(), "s");
  EXPECT_EQ(outerStatic->mVariable.mStorageClass, kGlobalDataStorage);
  EXPECT_EQ(innerStatic->mVariable.mStorageClass, kGlobalDataStorage);
  EXPECT_EQ(outerStatic->mVariable.GetName().CString(), "F.s" + tag(outer));
  EXPECT_EQ(innerStatic->mVariable.GetName().CString(), "F.s" + tag(inner) + tag(outer));
  EXPECT_EQ(local->mVariable.mStorageClass, kStackDataStorage);
  ASSERT_EQ(routine->SymbolCount(), 3u);
  EXPECT_EQ(routine->SymbolAt(0)->GetName().CString(), "s" + tag(outer));
  EXPECT_EQ(routine->SymbolAt(1)->GetName().CString(), "s" + tag(inner) + tag(outer));
  EXPECT_EQ(routine->SymbolAt(2)->GetName().CString(), "t" + tag(inner) + tag(outer));
  EXPECT_EQ(routine->SymbolAt(1)->mVariable.GetName().CString(), "F.s" + tag(inner) + tag(outer));
  EXPECT_EQ(routine->SymbolAt(2)->mVariable.mOffset, local->mVariable.mOffset);
}

// Temporaries of a block three deep, made with the routine's storage and
// during its statics. A counted one has a twin in every block up to the
// routine, each with the routine twin's storage, link name and flags and
// an operand of its own (the code generator tells operands apart by
// identity); any other is its own block's alone, in the routine's storage.
TEST_F(SymbolTableTest, BlockTemporariesTakeTheRoutinesStorageAndOnlyCountedOnesHaveTwins) {
  MethodScopeTable* routine = new MethodScopeTable(QUORstring("F"));
  PushScope(routine);
  std::vector<BlockScopeTable*> blocks;
  for (int depth = 0; depth < 3; ++depth) {
    blocks.push_back(new BlockScopeTable);
    PushScope(blocks.back());
  }
  SymbolTable* inner = blocks.back();
  Symbol* stacked = inner->AddTemporary(7, DataType(kStringType));
  inner->BeginStatics();
  Symbol* stat = inner->AddTemporary(8, DataType(kSInt32Type));
  inner->EndStatics();
  Symbol* after = inner->AddTemporary(9, DataType(kReal64Type));
  for (int depth = 0; depth < 3; ++depth) PopScope();
  PopScope();

  ASSERT_EQ(routine->SymbolCount(), 1u);
  const Symbol* own = routine->SymbolAt(0);
  EXPECT_EQ(own->TemporaryNumber(), 7u);
  EXPECT_TRUE(own->mVariable.IsTemporary());
  std::set<const Symbol*> operands{own};
  for (const BlockScopeTable* block : blocks) {
    ASSERT_EQ(block->SymbolCount(), block == inner ? 3u : 1u);
    const Symbol* twin = block->SymbolAt(0);
    EXPECT_EQ(twin->TemporaryNumber(), own->TemporaryNumber());
    EXPECT_TRUE(twin->mVariable.IsTemporary());
    EXPECT_EQ(twin->mVariable.mStorageClass, own->mVariable.mStorageClass);
    EXPECT_EQ(twin->mVariable.mOffset, own->mVariable.mOffset);
    EXPECT_STREQ(twin->mVariable.GetName().CString(), own->mVariable.GetName().CString());
    EXPECT_EQ(twin->mVariable.mType, own->mVariable.mType);
    EXPECT_EQ(twin->mNeedsInitialization, own->mNeedsInitialization);
    EXPECT_EQ(twin->mNeedsFinalization, own->mNeedsFinalization);
    EXPECT_EQ(twin->mShowInDebugger, 0);
    operands.insert(twin);
  }
  EXPECT_EQ(operands.size(), blocks.size() + 1);
  EXPECT_EQ(inner->SymbolAt(0), stacked);
  EXPECT_EQ(inner->SymbolAt(1), stat);
  EXPECT_EQ(inner->SymbolAt(2), after);
  EXPECT_EQ(own->mVariable.mStorageClass, kStackDataStorage);
  EXPECT_STREQ(own->mVariable.GetName().CString(), "F.00000007");
  EXPECT_EQ(stat->mVariable.mStorageClass, kGlobalDataStorage);
  EXPECT_EQ(stat->mNeedsInitialization + stat->mNeedsFinalization, 0);
  EXPECT_STREQ(stat->mVariable.GetName().CString(), "F.00000008");
  EXPECT_EQ(after->mVariable.mStorageClass, kStackDataStorage);
  EXPECT_EQ(after->mVariable.mOffset, 8);  // after the string's slot, aligned
  EXPECT_EQ(after->mShowInDebugger, 0);
  EXPECT_STREQ(after->mVariable.GetName().CString(), "F.00000009");
  EXPECT_EQ(routine->GetFrameSize(), 16u);
}

// A table made where a freed one lay starts with an empty index; a named
// scope inside a block is qualified by the block's name, made when asked.
TEST_F(SymbolTableTest, ATableInAReusedBlockStartsEmptyAndScopesInBlocksAreQualified) {
  for (int round = 0; round < 3; ++round) {
    BlockScopeTable* block = new BlockScopeTable;
    block->SetEnclosing(mContext.mSymbols, 1);
    EXPECT_EQ(block->IndexBins(), 16u);
    EXPECT_FALSE(block->LookupVariable(QUORstring("x"), nullptr, nullptr)) << round;
    for (int i = 0; i < 10; ++i) block->AddSymbol(QUORstring(("x" + std::to_string(i)).c_str()), DataType(kSInt32Type));
    EXPECT_EQ(block->IndexBins(), 32u);
    EXPECT_TRUE(block->LookupVariable(QUORstring("X9"), nullptr, nullptr));
    delete block;
  }

  MethodScopeTable routine{QUORstring("F")};
  BlockScopeTable outer;
  BlockScopeTable inner;
  MethodScopeTable nested{QUORstring("G")};
  routine.SetEnclosing(nullptr, 1);
  outer.SetEnclosing(&routine, 2);
  inner.SetEnclosing(&outer, 3);
  nested.SetEnclosing(&inner, 4);
  inner.SetName(QUORstring("late"));  // entered unnamed: the name given since is not part of it
  EXPECT_STREQ(nested.QualifiedName().CString(), "F...G");
  EXPECT_STREQ(outer.QualifiedName().CString(), "F.");
  ModuleScopeTable top{QUORstring()};
  BlockScopeTable topBlock;
  topBlock.SetEnclosing(&top, 1);
  EXPECT_EQ(topBlock.QualifiedName().Length(), 0u);
}

}  // namespace
