// DebuggerSymbols: what a debugger needs to show a compiled unit's data: one
// symbol list per scope with variables to show, the lists of its structures,
// classes and enums, and named value tables. Filled only when a compile asks
// for debug symbols; copied into a debug target and resolved by the linker.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/QUORstring.h"
#include "engine/SimpleVector.h"
#include "engine/stringmap.h"

// One variable or constant of a scope, structure, class or enum.
struct DebugSymbol {
  static std::unique_ptr<DebugSymbol> New() { return std::make_unique<DebugSymbol>(); }
  // Names and the fields of the record's own form; the other form's stay 0.
  std::unique_ptr<DebugSymbol> Clone() const;

  QUORstring mTypeName;  // the type as the debugger shows it
  QUORstring mName;
  uint8_t mIsConstant = 0;
  // Constant form.
  QUORstring mConstantText;
  uint32_t mConstantWord = 0;
  // Variable form.
  uint8_t mStorageClass = 0;  // a StorageClass of the intermediate code
  int32_t mOffset = 0;        // frame or field offset; a global's address once resolved
  uint32_t mSize = 0;
  QUORstring mLinkName;  // the variable's operand name (a global's link name)
  uint8_t mIsReference = 0;
};

// One scope, structure, class or enum with its symbols in the order added.
class DebugSymbolList {
 public:
  explicit DebugSymbolList(const QUORstring& name) : mName(name) {}
  DebugSymbolList(const DebugSymbolList&) = delete;
  DebugSymbolList& operator=(const DebugSymbolList&) = delete;
  ~DebugSymbolList();

  static std::unique_ptr<DebugSymbolList> NewNamed(const QUORstring& name) {
    return std::make_unique<DebugSymbolList>(name);
  }
  std::unique_ptr<DebugSymbolList> Clone() const;

  void Add(std::unique_ptr<DebugSymbol> item);
  uint32_t Count() const { return mItems.size(); }
  const DebugSymbol& Item(uint32_t i) const { return *mItems[i]; }
  QUORstring Name() const { return mName; }

  // Gives each global its address from the linker's map of link names;
  // globals missing there did not survive linking and are dropped.
  void ResolveAddresses(const stringmap<uint32_t>& addresses);

  QUORstring mSuperclassName;  // a class's superclass; a scope's compiled unit
  uint32_t mStartLine = 0;
  uint32_t mEndLine = 0;
  QUORstring mLinkName;  // a structure's, class's or enum's; empty for a scope

 private:
  void RemoveItem(uint32_t i);

  SimpleVector<DebugSymbol*> mItems;  // owned
  QUORstring mName;
};

struct DebugIndexEntry {
  QUORstring mText;
  uint32_t mWord = 0;  // not carried by copies
  uint32_t mValue1 = 0;
  uint32_t mValue2 = 0;
};

// A named table of value entries.
struct DebugIndex {
  virtual ~DebugIndex() = default;
  // Name, value and entries; the second text and the entries' words stay empty.
  std::unique_ptr<DebugIndex> Clone() const;

  QUORstring mName;  // the key it is filed under
  QUORstring mSecondText;
  uint32_t mValue = 0;
  SimpleVector<DebugIndexEntry> mEntries;
};

// A case-blind name map of 256 bins that owns its values and keeps them in
// insertion order; a value replaced under its name is deleted and the new
// one takes its place in the order.
template <class T>
class OwningNameMap {
 public:
  void Replace(const QUORstring& name, std::unique_ptr<T> value) {
    uint32_t position = 0;
    if (mPositions.GetEntry(name, &position)) {
      delete mValues[position];
      mValues[position] = value.release();
      return;
    }
    mPositions.SetEntry(name, mValues.Append(value.release()));
  }
  T* Find(const QUORstring& name) const {
    uint32_t position = 0;
    return mPositions.GetEntry(name, &position) ? mValues[position] : nullptr;
  }
  uint32_t Count() const { return mValues.size(); }
  const T& At(uint32_t i) const { return *mValues[i]; }

 private:
  stringmap<uint32_t> mPositions{256};
  OwningVector<T> mValues;
};

class DebuggerSymbols {
 public:
  DebuggerSymbols() = default;
  DebuggerSymbols(const DebuggerSymbols&) = delete;
  DebuggerSymbols& operator=(const DebuggerSymbols&) = delete;
  virtual ~DebuggerSymbols() = default;

  // Adds copies of all of source's tables; a structure, class, enum or
  // table of a name already present replaces the present one.
  void AppendCopies(const DebuggerSymbols* source);

  OwningVector<DebugSymbolList> scopeSymbols;  // in the order the scopes were opened
  OwningNameMap<DebugSymbolList> structSymbols;
  OwningNameMap<DebugSymbolList> classSymbols;
  OwningNameMap<DebugSymbolList> enumSymbols;
  OwningNameMap<DebugIndex> namedIndexes;
};
