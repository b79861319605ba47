// Debugger tables: copies of records, lists and value tables, address
// resolution after linking, and copying a unit's tables into a target.
#include "codegen/DebuggerSymbols.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/InterRep.h"
#include "support/AssertionCapture.h"

namespace {

// The link name equals the given name, so a test can key its address map by the same text. Size
// and type name are fixed, as no caller needs others.
std::unique_ptr<DebugSymbol> Variable(const char* name, uint8_t storageClass, int32_t offset) {
  std::unique_ptr<DebugSymbol> symbol = DebugSymbol::New();
  symbol->mName = QUORstring(name);
  symbol->mTypeName = QUORstring("Integer");
  symbol->mLinkName = QUORstring(name);
  symbol->mStorageClass = storageClass;
  symbol->mOffset = offset;
  symbol->mSize = 4;
  return symbol;
}

// The text is "3" whatever the word is, so the two can be told apart after a copy. Type and link
// name are left at their defaults; a test that needs them sets them itself.
std::unique_ptr<DebugSymbol> Constant(const char* name, uint32_t word) {
  std::unique_ptr<DebugSymbol> symbol = DebugSymbol::New();
  symbol->mName = QUORstring(name);
  symbol->mIsConstant = 1;
  symbol->mConstantText = QUORstring("3");
  symbol->mConstantWord = word;
  return symbol;
}

std::unique_ptr<DebugSymbolList> ListOf(const char* name,
                                        std::vector<std::unique_ptr<DebugSymbol>> items) {
  std::unique_ptr<DebugSymbolList> list = DebugSymbolList::NewNamed(QUORstring(name));
  for (auto& item : items) list->Add(std::move(item));
  return list;
}

// A vector of unique_ptr cannot be built from a braced list, because initializer lists copy their
// elements; the items are moved in one by one instead. A null second item is left out rather than
// added as an empty entry.
std::vector<std::unique_ptr<DebugSymbol>> Items(std::unique_ptr<DebugSymbol> a,
                                                std::unique_ptr<DebugSymbol> b = nullptr) {
  std::vector<std::unique_ptr<DebugSymbol>> items;
  items.push_back(std::move(a));
  if (b) items.push_back(std::move(b));
  return items;
}

// Turns the names into std::string so that comparisons look at characters and a failure prints the
// whole list in order.
std::vector<std::string> NamesOf(const DebugSymbolList& list) {
  std::vector<std::string> names;
  for (uint32_t i = 0; i < list.Count(); ++i) names.push_back(list.Item(i).mName.CString());
  return names;
}

// mIsConstant decides which fields are carried over. Each half sets a field of the other form to a
// nonzero value, so that a clone which copied everything would be noticed.
TEST(DebugSymbol, CloneCarriesOnlyTheFieldsOfItsForm) {
  std::unique_ptr<DebugSymbol> constant = Constant("kSize", 7);
  constant->mTypeName = QUORstring("Integer");
  constant->mLinkName = QUORstring("kSize$");
  constant->mOffset = 12;  // not a constant's field
  constant->mSize = 4;
  std::unique_ptr<DebugSymbol> constantCopy = constant->Clone();
  EXPECT_STREQ(constantCopy->mName.CString(), "kSize");
  EXPECT_STREQ(constantCopy->mTypeName.CString(), "Integer");
  EXPECT_STREQ(constantCopy->mLinkName.CString(), "kSize$");
  EXPECT_STREQ(constantCopy->mConstantText.CString(), "3");
  EXPECT_EQ(constantCopy->mConstantWord, 7u);
  EXPECT_EQ(constantCopy->mOffset, 0);
  EXPECT_EQ(constantCopy->mSize, 0u);

  std::unique_ptr<DebugSymbol> variable = Variable("count", kStackDataStorage, -8);
  variable->mIsReference = 1;
  variable->mConstantWord = 9;  // not a variable's field
  std::unique_ptr<DebugSymbol> variableCopy = variable->Clone();
  EXPECT_EQ(variableCopy->mStorageClass, kStackDataStorage);
  EXPECT_EQ(variableCopy->mOffset, -8);
  EXPECT_EQ(variableCopy->mSize, 4u);
  EXPECT_EQ(variableCopy->mIsReference, 1);
  EXPECT_EQ(variableCopy->mConstantWord, 0u);
}

TEST(DebugSymbolList, CloneIsADeepCopyInOrder) {
  std::unique_ptr<DebugSymbolList> list =
      ListOf("Main", Items(Variable("a", kStackDataStorage, -4), Constant("b", 1)));
  list->mSuperclassName = QUORstring("Unit1");
  list->mStartLine = 3;
  list->mEndLine = 9;
  list->mLinkName = QUORstring("Main$");
  std::unique_ptr<DebugSymbolList> copy = list->Clone();
  // The original is destroyed before the copy is read, so the checks hold only if the copy owns
  // its items and shares none with the source list.
  list.reset();
  EXPECT_STREQ(copy->Name().CString(), "Main");
  EXPECT_STREQ(copy->mSuperclassName.CString(), "Unit1");
  EXPECT_EQ(copy->mStartLine, 3u);
  EXPECT_EQ(copy->mEndLine, 9u);
  EXPECT_STREQ(copy->mLinkName.CString(), "Main$");
  EXPECT_EQ(NamesOf(*copy), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(copy->Item(0).mOffset, -4);
}

// Covers the three outcomes: a global with a linked address takes it as its offset, a global
// without one is removed, and other symbols stay as they are even when the map holds their name.
// "a" goes because the map has only "A".
TEST(DebugSymbolList, ResolveAddressesPlacesGlobalsAndDropsThoseNotLinked) {
  NameMap<uint32_t> addresses;
  addresses.SetEntry(QUORstring("A"), 0x40);
  addresses.SetEntry(QUORstring("B"), 0x80);  // a local of the same name keeps its offset
  addresses.SetEntry(QUORstring("F"), 0x90);  // so does a field
  addresses.SetEntry(QUORstring("D"), 0xA0);  // and a constant
  std::unique_ptr<DebugSymbolList> list = ListOf("Main", {});
  list->Add(Variable("A", kGlobalDataStorage, 0));
  list->Add(Variable("B", kStackDataStorage, -12));
  list->Add(Variable("C", kGlobalDataStorage, 0));
  list->Add(Constant("D", 5));
  list->Add(Variable("F", kObjectDataStorage, 8));
  list->Add(Variable("a", kGlobalDataStorage, 0));  // link names match exactly here

  list->ResolveAddresses(addresses);
  // Removal keeps the order of the rest and closes the gaps. With C and "a" gone, D moves from
  // index 3 to 2 and F from 4 to 3, which the checks below rely on.
  EXPECT_EQ(NamesOf(*list), (std::vector<std::string>{"A", "B", "D", "F"}));
  EXPECT_EQ(list->Item(0).mOffset, 0x40);
  EXPECT_EQ(list->Item(1).mOffset, -12);
  EXPECT_EQ(list->Item(2).mConstantWord, 5u);
  EXPECT_EQ(list->Item(3).mOffset, 8);
}

TEST(DebugSymbolList, ResolveAddressesCanEmptyALongList) {
  std::unique_ptr<DebugSymbolList> list = ListOf("Main", {});
  // Storage class 0 is resolved like a global here, so with an empty address map not one of the
  // forty symbols can stay.
  for (int i = 0; i < 40; ++i) list->Add(Variable(("g" + std::to_string(i)).c_str(), 0, 0));
  list->ResolveAddresses(NameMap<uint32_t>());
  EXPECT_EQ(list->Count(), 0u);
  // An emptied list must still accept items, and the new one must become its sole entry.
  list->Add(Variable("later", kStackDataStorage, -4));
  EXPECT_EQ(NamesOf(*list), std::vector<std::string>{"later"});
}

// Two fields are left behind on purpose of the copy's contract: the index's second text and each
// entry's mWord. Both are given visible values first, so that the defaults found in the clone
// prove they were not copied.
TEST(DebugIndex, CloneCopiesNameValueAndEntriesButNotTheSecondText) {
  DebugIndex index;
  index.mName = QUORstring("Lines");
  index.mSecondText = QUORstring("note");
  index.mValue = 17;
  for (uint32_t i = 1; i <= 3; ++i) {
    DebugIndexEntry entry;
    entry.mText = QUORstring(("e" + std::to_string(i)).c_str());
    entry.mWord = 99;
    entry.mValue1 = i;
    entry.mValue2 = 10 * i;
    index.mEntries.Append(entry);
  }
  std::unique_ptr<DebugIndex> copy = index.Clone();
  EXPECT_STREQ(copy->mName.CString(), "Lines");
  EXPECT_EQ(copy->mSecondText.Length(), 0u);
  EXPECT_EQ(copy->mValue, 17u);
  ASSERT_EQ(copy->mEntries.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_STREQ(copy->mEntries[i].mText.CString(), ("e" + std::to_string(i + 1)).c_str());
    EXPECT_EQ(copy->mEntries[i].mWord, 0u);
    EXPECT_EQ(copy->mEntries[i].mValue1, i + 1);
    EXPECT_EQ(copy->mEntries[i].mValue2, 10 * (i + 1));
  }
}

// Scope lists accumulate, while the struct, enum, class and index tables hold one entry per name.
// Names in these tables ignore case: "point" replaces "Point", and "colour" finds "Colour".
TEST(DebuggerSymbols, AppendCopiesAddsScopesAndReplacesTablesOfTheSameName) {
  DebuggerSymbols target;
  // scopeSymbols takes a raw pointer, so release() gives up the unique_ptr's hold on the list; the
  // named tables take the unique_ptr itself.
  target.scopeSymbols.Append(ListOf("Old", Items(Variable("x", 1, -4))).release());
  target.structSymbols.Replace(QUORstring("Point"), ListOf("Point", Items(Constant("old", 0))));

  DebuggerSymbols source;
  source.scopeSymbols.Append(ListOf("First", Items(Variable("a", 1, -4))).release());
  source.scopeSymbols.Append(ListOf("Second", Items(Variable("b", 1, -8))).release());
  source.structSymbols.Replace(QUORstring("point"),
                               ListOf("point", Items(Variable("h", 2, 0), Variable("v", 2, 4))));
  source.enumSymbols.Replace(QUORstring("Colour"), ListOf("Colour", Items(Constant("Red", 0))));
  source.classSymbols.Replace(QUORstring("Shape"), ListOf("Shape", Items(Variable("n", 2, 0))));
  auto index = std::make_unique<DebugIndex>();
  index->mName = QUORstring("Table");
  index->mValue = 4;
  source.namedIndexes.Replace(QUORstring("Table"), std::move(index));

  target.AppendCopies(&source);
  ASSERT_EQ(target.scopeSymbols.size(), 3u);
  EXPECT_STREQ(target.scopeSymbols[1]->Name().CString(), "First");
  EXPECT_STREQ(target.scopeSymbols[2]->Name().CString(), "Second");
  // Different pointers show that the target got its own lists, so source and target can be
  // destroyed independently.
  EXPECT_NE(target.scopeSymbols[1], source.scopeSymbols[0]);
  // Still one entry: the incoming list took the place of the old one as a whole, so its members
  // are h and v and the earlier "old" is not merged in.
  EXPECT_EQ(target.structSymbols.Count(), 1u);
  EXPECT_EQ(NamesOf(*target.structSymbols.Find(QUORstring("Point"))),
            (std::vector<std::string>{"h", "v"}));
  EXPECT_EQ(NamesOf(*target.enumSymbols.Find(QUORstring("colour"))),
            std::vector<std::string>{"Red"});
  EXPECT_EQ(NamesOf(*target.classSymbols.Find(QUORstring("Shape"))),
            std::vector<std::string>{"n"});
  ASSERT_NE(target.namedIndexes.Find(QUORstring("Table")), nullptr);
  EXPECT_EQ(target.namedIndexes.Find(QUORstring("Table"))->mValue, 4u);
  EXPECT_NE(target.namedIndexes.Find(QUORstring("Table")),
            source.namedIndexes.Find(QUORstring("Table")));
}

// The name is demanded of structures but not of enumerations: the unnamed struct list is reported
// and skipped, whereas the unnamed enum list is copied without a report. A null source is reported
// and changes nothing.
TEST(DebuggerSymbols, AppendCopiesRefusesAStructureWithoutNameAndAMissingSource) {
  DebuggerSymbols source;
  source.structSymbols.Replace(QUORstring(""), ListOf("", Items(Variable("x", 2, 0))));
  source.enumSymbols.Replace(QUORstring(""), ListOf("", Items(Constant("A", 0))));
  DebuggerSymbols target;
  AssertionCapture capture;
  target.AppendCopies(&source);
  target.AppendCopies(nullptr);
  // Each message is the text of the condition that failed, in call order, so rewording an
  // assertion in AppendCopies changes this expectation too.
  EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"item->Name().Length()", "source"}));
  EXPECT_EQ(target.structSymbols.Count(), 0u);
  EXPECT_EQ(target.enumSymbols.Count(), 1u);
}

}  // namespace
