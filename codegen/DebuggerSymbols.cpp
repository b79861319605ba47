// DebuggerSymbols: copying the tables into a debug target and resolving the
// addresses of globals after linking.
#include "codegen/DebuggerSymbols.h"

#include "codegen/InterRep.h"
#include "engine/EngineAssert.h"

// Copies a unit's debug tables and fits symbol lists to linked addresses. AppendCopies clones the
// source's lists into this object's tables, going down through DebugSymbolList::Clone to the
// single symbols, so later changes to the copies leave the source as it was. ResolveAddresses
// works in place on one list: it overwrites the offsets of globals and deletes the records of
// those the linker's map lacks. The lists own their symbols through raw pointers, which enter by
// release() and leave by delete.
std::unique_ptr<DebugSymbol> DebugSymbol::Clone() const {
  std::unique_ptr<DebugSymbol> copy = New();
  copy->mName = mName;
  copy->mTypeName = mTypeName;
  copy->mLinkName = mLinkName;
  copy->mIsConstant = mIsConstant;
  if (mIsConstant) {
    copy->mConstantText = mConstantText;
    copy->mConstantWord = mConstantWord;
  } else {
    copy->mStorageClass = mStorageClass;
    copy->mOffset = mOffset;
    copy->mSize = mSize;
    copy->mIsReference = mIsReference;
  }
  return copy;
}

DebugSymbolList::~DebugSymbolList() {
  for (uint32_t i = 0; i < mItems.size(); ++i) delete mItems[i];
}

std::unique_ptr<DebugSymbolList> DebugSymbolList::Clone() const {
  std::unique_ptr<DebugSymbolList> copy = NewNamed(mName);
  copy->mSuperclassName = mSuperclassName;
  copy->mStartLine = mStartLine;
  copy->mEndLine = mEndLine;
  copy->mLinkName = mLinkName;
  for (uint32_t i = 0; i < mItems.size(); ++i) copy->Add(mItems[i]->Clone());
  return copy;
}

void DebugSymbolList::Add(std::unique_ptr<DebugSymbol> item) { mItems.Append(item.release()); }

void DebugSymbolList::ResolveAddresses(const stringmap<uint32_t>& addresses) {
  // Walks backwards because RemoveItem moves later records down: those have been visited already,
  // so none is skipped. The test before the decrement also ends the unsigned count correctly at 0
  // and for an empty list.
  for (uint32_t i = mItems.size(); i-- > 0;) {
    DebugSymbol* symbol = mItems[i];
    if (symbol->mIsConstant || symbol->mStorageClass != kGlobalDataStorage) continue;
    uint32_t address = 0;
    if (addresses.GetEntry(symbol->mLinkName, &address)) {
      symbol->mOffset = static_cast<int32_t>(address);
    } else {
      RemoveItem(i);
    }
  }
}

// Later records move down one place; a list left mostly empty gives memory
// back, keeping room rounded up to the vector's growth of 16.
void DebugSymbolList::RemoveItem(uint32_t i) {
  delete mItems[i];
  for (uint32_t j = i + 1; j < mItems.size(); ++j) mItems[j - 1] = mItems[j];
  mItems.pop_back();
  uint32_t count = mItems.size();
  // With capacity 64 and 21 records left, 43 unused places exceed 42, so the capacity becomes (21
  // / 16 + 1) * 16 = 32. With 22 left, 42 does not exceed 44 and nothing changes.
  if (mItems.Capacity() - count > 2 * count) mItems.SetCapacity((count / 16 + 1) * 16);
}

std::unique_ptr<DebugIndex> DebugIndex::Clone() const {
  auto copy = std::make_unique<DebugIndex>();
  copy->mName = mName;
  copy->mValue = mValue;
  for (uint32_t i = 0; i < mEntries.size(); ++i) {
    DebugIndexEntry entry;
    entry.mText = mEntries[i].mText;
    entry.mValue1 = mEntries[i].mValue1;
    entry.mValue2 = mEntries[i].mValue2;
    copy->mEntries.Append(entry);
  }
  return copy;
}

namespace {

// Every list of from, cloned into to under its name.
void CopyLists(const OwningNameMap<DebugSymbolList>& from, OwningNameMap<DebugSymbolList>& to,
               bool namesRequired) {
  for (uint32_t i = 0; i < from.Count(); ++i) {
    const DebugSymbolList* item = &from.At(i);
    // The name is the key in the target map, so a list without one is skipped where names are
    // required.
    if (namesRequired && !ENGINE_ASSERT(item->Name().Length())) continue;
    to.Replace(item->Name(), item->Clone());
  }
}

}  // namespace

void DebuggerSymbols::AppendCopies(const DebuggerSymbols* source) {
  if (!ENGINE_ASSERT(source)) return;
  const uint32_t scopeCount = source->scopeSymbols.size();
  // Scopes are appended without a look at their names, so two of the same name both stay, unlike
  // the name maps below.
  for (uint32_t i = 0; i < scopeCount; ++i)
    scopeSymbols.Append(source->scopeSymbols[i]->Clone().release());
  CopyLists(source->structSymbols, structSymbols, true);
  CopyLists(source->enumSymbols, enumSymbols, false);
  CopyLists(source->classSymbols, classSymbols, false);
  for (uint32_t i = 0; i < source->namedIndexes.Count(); ++i) {
    const DebugIndex& index = source->namedIndexes.At(i);
    namedIndexes.Replace(index.mName, index.Clone());
  }
}
