// Initialisation and release lines of scopes and class fields.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "codegen/TacPrinter.h"
#include "declarations/ClassDeclaration.h"
#include "declarations/PropertyDeclaration.h"
#include "declarations/SymbolTable.h"
#include "declarations/SymbolUtilities.h"
#include "frontend/ParseStart.h"
#include "frontend/Scanner.h"
#include "frontend/SrcContext.h"
#include "statements/Initialization.h"
#include "support/AssertionCapture.h"

namespace {

// Checks which lines InitializeVariables, FinalizeSymbolTable and FinalizeClassFields append for a
// scope or a class. The constructor starts a parse on an empty source and opens a method scope F,
// which the tests fill directly or nest blocks in. Each test passes a fresh code value to the
// function and compares the lines appended to it. Scopes opened by a test have to be popped in
// reverse order, because new symbols and temporaries go to the current one.
class InitializationTest : public ::testing::Test {
 protected:
  InitializationTest() {
    BeginParse(&mContext);
    StartScanning("");
    PushScope(mMethod = new MethodScopeTable(QUORstring("F")));
  }
  // Strips the scope prefix "s:F." and any blank followed by eight hex digits, so that
  // expectations can use bare variable names. Class fields keep their "o:" prefix.
  std::string Lines(const SemRef& code) {
    return std::regex_replace(PrintCodeList(*code->Code()), std::regex("s:F\\.| [0-9A-F]{8}"), "");
  }
  SrcContext mContext;
  MethodScopeTable* mMethod;
};

TEST_F(InitializationTest, ScopesZeroEveryVariableAndReleaseTheCountedOnes) {
  mMethod->AddSymbol(QUORstring("i"), DataType(kSInt32Type));
  mMethod->AddSymbol(QUORstring("s"), DataType(kStringType));
  // A reference to a String is zeroed like the rest but is not released: the counted String
  // belongs to whatever it refers to.
  mMethod->AddSymbol(QUORstring("r"), DataType(kStringType).MakeReference());
  mMethod->AddSymbol(QUORstring("o"), DataType(kObjectType));
  Symbol* p = mMethod->AddSymbol(QUORstring("p"), DataType(kStringType));
  // With both flags off, p shows up in neither list although its type is counted.
  p->mNeedsInitialization = 0;
  p->mNeedsFinalization = 0;
  SemRef code = NewSemCode(DataType(kNoType));
  InitializeVariables(mMethod, code);
  EXPECT_EQ(Lines(code), "Clear -, - -> i\nClear -, - -> s\nClear -, - -> r\nClear -, - -> o\n");
  SemRef release = NewSemCode(DataType(kNoType));
  FinalizeSymbolTable(mMethod, release);
  EXPECT_EQ(Lines(release), "Unlock s, - -> -\nUnlock o, - -> -\n");
  SemRef none = NewSemCode(DataType(kNoType));
  // A null table is accepted and adds no lines.
  InitializeVariables(nullptr, none);
  FinalizeSymbolTable(nullptr, none);
  EXPECT_EQ(Lines(none), "");
}

// Entering a block again must not drop what its counted variables hold.
TEST_F(InitializationTest, BlocksReleaseTheirCountedVariablesOnEntry) {
  BlockScopeTable* block = new BlockScopeTable;
  PushScope(block);
  Symbol* n = block->AddSymbol(QUORstring("n"), DataType(kSInt32Type));
  Symbol* s = block->AddSymbol(QUORstring("s"), DataType(kStringType));
  SemRef code = NewSemCode(DataType(kNoType));
  InitializeVariables(block, code);
  // The lines are read by operand address here. Clear names its variable in result, while Unlock
  // names it in opA.
  TacLine* first = code->Code()->Head();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->op, Clear);
  EXPECT_EQ(first->result, &n->mVariable);
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(first->next->op, Unlock);
  EXPECT_EQ(first->next->opA, &s->mVariable);
  PopScope();
}

// A nested block clears its own variables where it starts; the twins the
// enclosing block holds need clearing too only once a GoTo label exists,
// and a counted twin is released on entry either way.
TEST_F(InitializationTest, TwinsOfNestedBlocksAreClearedOnlyOnceALabelExists) {
  BlockScopeTable* outer = new BlockScopeTable;
  PushScope(outer);
  outer->AddSymbol(QUORstring("k"), DataType(kSInt32Type));
  PushScope(new BlockScopeTable);
  gContext->mSymbols->AddSymbol(QUORstring("j"), DataType(kSInt32Type));
  gContext->mSymbols->AddSymbol(QUORstring("s"), DataType(kStringType));
  PopScope();
  SemRef withoutLabels = NewSemCode(DataType(kNoType));
  InitializeVariables(outer, withoutLabels);
  // Registering a label name is the one change between the two runs over the same scope. It adds
  // the Clear of j, while k and s give the same lines both times.
  mContext.NameIndexConstant(QUORstring("inside"));
  SemRef withALabel = NewSemCode(DataType(kNoType));
  InitializeVariables(outer, withALabel);
  PopScope();
  EXPECT_EQ(Lines(withoutLabels), "Clear -, - -> k\nUnlock s, - -> -\n");
  EXPECT_EQ(Lines(withALabel), "Clear -, - -> k\nClear -, - -> j\nUnlock s, - -> -\n");
}

// The results of operations are written before anything reads them, so
// they are zeroed only once a GoTo may enter a statement elsewhere; a
// counted result keeps its zero (the releases read it), and so does a
// temporary made without that promise.
TEST_F(InitializationTest, ComputedResultsAreZeroedOnlyOnceALabelExists) {
  BlockScopeTable* block = new BlockScopeTable;
  PushScope(block);
  // The four temporaries cover each combination that matters: a computed number, a computed
  // counted value, a plain temporary without the promise, and a conversion result that is written
  // when made.
  SemRef sum = NewComputedSemCode(DataType(kSInt32Type));
  SemRef text = NewComputedSemCode(DataType(kStringType));
  SemRef plain = NewSemCode(DataType(kReal64Type));
  SemRef converted = NewWrittenTemp(plain, DataType(kSInt64Type));
  auto operands = [](const SemRef& code) {
    std::vector<std::pair<uint8_t, const TacAddr*>> made;
    // Picks the operand that holds the affected variable, so Clear and Unlock lines can be
    // compared in one list.
    for (const TacLine* line = code->Code()->Head(); line != nullptr; line = line->next)
      made.emplace_back(line->op, line->op == Clear ? line->result : line->opA);
    return made;
  };
  using Lines = std::vector<std::pair<uint8_t, const TacAddr*>>;
  SemRef withoutLabels = NewSemCode(DataType(kNoType));
  InitializeVariables(block, withoutLabels);
  // sum and converted are missing, since both are written before they are read. text is released
  // on entry, and plain is zeroed because nothing promises a write.
  EXPECT_EQ(operands(withoutLabels), (Lines{{Unlock, text->GetAddr()}, {Clear, plain->GetAddr()}}));
  mContext.NameIndexConstant(QUORstring("there"));
  SemRef withALabel = NewSemCode(DataType(kNoType));
  InitializeVariables(block, withALabel);
  EXPECT_EQ(operands(withALabel), (Lines{{Clear, sum->GetAddr()},
                                          {Unlock, text->GetAddr()},
                                          {Clear, plain->GetAddr()},
                                          {Clear, converted->GetAddr()}}));
  PopScope();
  SemRef routine = NewSemCode(DataType(kNoType));
  // At method level the twin of text is zeroed rather than released. The block's Unlock on entry
  // reads that variable, so it must hold zero before the block is first entered.
  InitializeVariables(mMethod, routine);
  ASSERT_EQ(operands(routine).size(), 1u);  // the counted result's twin
  EXPECT_EQ(operands(routine)[0].first, Clear);
}

TEST_F(InitializationTest, ClassesReleaseTheirOwnStoredCountedFields) {
  ClassDeclaration* base = new ClassDeclaration;
  ClassDeclaration* derived = new ClassDeclaration;
  // The test holds its own count on both classes and gives it back at the end, the derived class
  // first.
  base->Lock();
  derived->Lock();
  // Three properties in the superclass mean that indexes 0 to 2 are inherited. The field at index
  // 2 is therefore left to the base class, and the derived class's own fields start at 3.
  base->mPropertyCount = 3;
  derived->SetSuperclass(base);
  struct Field {
    const char* name;
    MainType type;
    int32_t index;
    // Shared fields and properties with custom accessors have no counted value stored in the
    // instance, so neither is released.
    bool shared, accessors;
  } fields[] = {
      {"inherited", kStringType, 2, false, false}, {"count", kSInt32Type, 3, false, false},
      {"text", kStringType, 4, false, false},      {"common", kStringType, 5, true, false},
      {"computed", kStringType, 6, false, true},   {"slotless", kObjectType, -1, false, false},
  };
  int32_t offset = 0;
  for (const Field& f : fields) {
    PropertyDeclaration* p = new PropertyDeclaration;
    p->SetName(QUORstring(f.name));
    p->mLinkName = QUORstring(f.name);
    p->mType = DataType(f.type);
    p->mPropertyIndex = f.index;
    p->mShared = f.shared;
    p->mCustomAccessors = f.accessors;
    p->mFieldOffset = offset;
    offset += 4;
    derived->AddProperty(p);
  }
  SemRef code = NewSemCode(DataType(kNoType));
  FinalizeClassFields(derived, code);
  // Of the six fields only text (index 4) and slotless remain. Index -1 is below 3 as well, but it
  // must not be taken for an inherited field.
  EXPECT_EQ(Lines(code), "Unlock o:text, - -> -\nUnlock o:slotless, - -> -\n");
  derived->Unlock();
  base->Unlock();
}

}  // namespace
