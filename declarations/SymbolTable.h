// Symbol tables: one per scope that can hold variables (the outermost level,
// modules, class, interface and structure bodies, routine bodies and nested
// statement blocks). A table finds its variables by name without regard to
// case and links to its enclosing table, so a failed lookup goes outward.
// The four scope kinds differ in the storage they give their variables.
#pragma once

#include <cstdint>

#include "codegen/InterRep.h"
#include "engine/BlockRecycler.h"
#include "engine/EngineAssert.h"
#include "engine/QUORstring.h"
#include "declarations/MethodContainer.h"
#include "declarations/MethodDeclaration.h"
#include "declarations/SymbolList.h"
#include "engine/SimpleVector.h"
#include "engine/stringmap.h"

class ConstantDeclaration;

// A symbol's operand. Its link name is the owner's link name joined to the
// symbol's name (a temporary's: a dot and its number in hex; a block
// variable's: its name, a space and its block's tag in hex); the code
// generators ask only for those in global storage, so the name is written
// when first asked for.
class SymbolVariable : public TacVariable {
 public:
  SymbolVariable(const DataType& type, uint8_t storageClass) : TacVariable(type, storageClass, QUORstring(), 0) {}
  SymbolVariable(uint32_t temporaryNumber, const DataType& type, uint8_t storageClass);
  // Another operand of the shared one's type, storage, link name and offset.
  enum Twin { kTwin };
  SymbolVariable(const SymbolVariable& shared, Twin);

  const QUORstring& GetName() const override;
  // member: the symbol's name; a temporary has none.
  // Inline: every symbol and temporary takes its owner's name.
  void SetOwner(const QUORstring& ownerLinkName, const QUORstring& member) {
    mName = ownerLinkName;
    mMember = member;
    mNamePending = 1;
  }
  // The member name of a block variable and its shadow: the symbol's name
  // and the block's tag, joined when the link name is asked for.
  void SetBlockTag(uint32_t tag) { mBlockTag = tag; }
  uint32_t BlockTag() const { return mBlockTag; }
  // Type, storage class, link name and offset of the other operand.
  void CopyStorage(const SymbolVariable& other);
  uint32_t TemporaryNumber() const { return mTemporaryNumber; }

 private:
  uint32_t mTemporaryNumber = 0;  // unique in the process
  uint32_t mBlockTag = 0;  // nonzero for a block variable's storage
  mutable uint8_t mNamePending = 0;  // mName holds the owner's link name
  QUORstring mMember;  // joined after it
};

// One variable; its operand is embedded, so lines and values point at it
// and the symbol never moves before its table is destroyed.
class Symbol {
 public:
  RECYCLED_BLOCKS

  Symbol(const QUORstring& name, const DataType& type, uint8_t storageClass);
  // hash: the name's CaseBlindHash.
  Symbol(const QUORstring& name, uint32_t hash, const DataType& type, uint8_t storageClass);
  // A temporary: hidden from the debugger and never indexed, so it has no hash.
  Symbol(uint32_t temporaryNumber, const DataType& type, uint8_t storageClass);
  // A temporary's twin: its own operand of the shared one's storage, with
  // the shared one's flags.
  enum Twin { kTwin };
  Symbol(const Symbol& shared, Twin);
  // A name no script can write (it holds a space): no lookup meets it, so
  // it is never indexed and has no hash.
  enum Hidden { kHidden };
  Symbol(const QUORstring& name, const DataType& type, uint8_t storageClass, Hidden);
  // The storage of a block's variable in the table outside the block: its
  // hidden name is the variable's, a space and the block's tag in hex,
  // made only when asked for (most never are).
  enum Shadow { kShadow };
  Symbol(const QUORstring& name, uint32_t blockTag, const DataType& type, uint8_t storageClass, Shadow);

  // A temporary's name is its number in hex, and a shadow's its hidden
  // name, made only when asked for.
  QUORstring GetName() const;
  void SetLinkName(const QUORstring& prefix) { mVariable.SetOwner(prefix, mName); }
  // Takes a slot in a frame of frameSize bytes; answers the new frame size.
  // Inline: every variable and temporary of a routine takes one.
  uint32_t AllocateInFrame(uint32_t frameSize) {
    uint32_t size = mVariable.mType.StorageSize();
    uint32_t offset = DataType::AlignOffsetFor(frameSize, size);
    mVariable.mOffset = static_cast<int32_t>(offset);
    return offset + size;
  }
  // Type, storage class, link name and offset of the other symbol.
  void CopyStorage(const Symbol* shadow);
  // Made by the compiler, named by its number.
  bool IsTemporary() const { return mVariable.IsTemporary(); }
  uint32_t TemporaryNumber() const { return mVariable.TemporaryNumber(); }

  QUORstring mName;       // empty for a temporary
  uint32_t mNameHash;     // of mName, taken once for every index it enters; 0 for a temporary
  SymbolVariable mVariable;  // mName of the operand is the link name
  uint8_t mNeedsInitialization = 1;
  uint8_t mNeedsFinalization = 1;
  // A temporary that every way to a read of it writes first (the line that
  // makes its value): while no GoTo can enter a statement it needs no zero.
  uint8_t mWrittenBeforeRead = 0;
  uint8_t mShowInDebugger = 1;
  uint8_t mIndexed = 1;  // 0 for temporaries and hidden names
  uint8_t mShadow = 0;  // mName is the variable's; GetName gives the hidden one
};

class SymbolTable {
 public:
  // A compile makes one per block: they come from the recycler.
  RECYCLED_BLOCKS

  // Inline: a compile makes one for every block.
  explicit SymbolTable(const QUORstring& name) : mName(name) {}
  virtual ~SymbolTable();
  SymbolTable(const SymbolTable&) = delete;
  SymbolTable& operator=(const SymbolTable&) = delete;

  Symbol* AddSymbol(const QUORstring& name, const DataType& type) { return AddSymbol(name, CaseBlindHash(name), type); }
  // hash: the name's CaseBlindHash.
  Symbol* AddSymbol(const QUORstring& name, uint32_t hash, const DataType& type);
  // A symbol under a hidden name (see Symbol::kHidden), in no index.
  Symbol* AddHiddenSymbol(const QUORstring& name, const DataType& type);
  // The storage of a block's variable (see Symbol::kShadow), in no index.
  Symbol* AddShadowSymbol(const QUORstring& name, uint32_t blockTag, const DataType& type);
  // A compiler temporary, hidden from the debugger and found by no lookup.
  // Its number is unique, so the tables a block hoists it into take it as is.
  Symbol* AddTemporary(uint32_t number, const DataType& type);
  // Whether a block's temporary of the type has twins in the tables
  // outside it (see HoistTwins): one that holds a reference, or a
  // structure.
  static bool HasTwins(const DataType& type) { return type.RefCounted() || type.GetMainType() == kStructureType; }
  // Innermost first; *table is set to each enclosing table tried, so a
  // caller that starts it at this table learns which table holds the symbol.
  bool LookupVariable(const QUORstring& name, SymbolTable** table, Symbol** symbol) {
    return LookupVariable(name, CaseBlindHash(name), table, symbol);
  }
  // hash: the name's CaseBlindHash.
  bool LookupVariable(const QUORstring& name, uint32_t hash, SymbolTable** table, Symbol** symbol);
  // The variable that code in this scope reads under the name: one held by
  // a routine's or a block's table, innermost first. A name that a module
  // or class table holds first is a member there, which the member searches
  // find, and so is any beyond the last routine or block.
  Symbol* FindServedVariable(const QUORstring& name, uint32_t hash) const;
  // The first table from here out that holds named variables, else the
  // outermost: every lookup from here finds what a lookup from there does.
  const SymbolTable* NamedScope() const {
    const SymbolTable* scope = this;
    while (scope->mIndexedCount == 0 && scope->mNext != nullptr) scope = scope->mNext;
    return scope;
  }
  // Changes whenever a table gains named variables or one holding some
  // closes or goes: a lookup's result stays good, from the same NamedScope,
  // while this stays the same.
  static uint32_t NamesStamp() { return sNamesStamp; }
  // Routine and block tables serve their variables to the code inside them;
  // module and class tables hold members.
  bool ServesVariables() const { return mServesVariables; }
  // Whether this table, or a block between it and the table that gives its
  // variables their storage, or that table, holds a variable of the name.
  // hash: the name's CaseBlindHash.
  bool StorageHolds(const QUORstring& name, uint32_t hash) const;
  // True when looking the symbol's name up in this table finds the symbol.
  bool FindsFirst(const Symbol* symbol) const;
  void SetEnclosing(SymbolTable* enclosing, uint32_t line);
  SymbolTable* Close(uint32_t line);

  // Constants declared inside the scope (a Const in a method); the table
  // holds one lock on each.
  void AddConstant(ConstantDeclaration* constant);
  // Inline: every name a routine resolves asks, and most chains hold none.
  ConstantDeclaration* FindConstant(const QUORstring& name) const {
    return mChainHasConstants ? FindChainConstant(name) : nullptr;
  }
  // External routines declared inside the scope; each is stamped with the
  // pending dispatch kind.
  void AddMethod(MethodDeclaration* method);
  // The enclosing tables' methods first; null when none matches.
  MethodListRef FindMethods(const QUORstring& name, uint8_t callKind) const {
    return mChainHasMethods ? FindChainMethods(name, callKind) : MethodListRef();
  }

  // The frame a routine's table lays out for its routine and the blocks in
  // it; 0 for the other kinds.
  uint32_t GetFrameSize() const { return mFrameSize; }
  // A routine's table: its stack variables and temporaries, and its blocks',
  // take slots in the frame it lays out.
  bool LaysOutFrame() const { return mLaysOutFrame; }
  // A routine's table that holds a Static (a symbol in global data).
  bool HoldsStatics() const { return mHoldsStatics; }
  virtual void BeginStatics() { mStorageClass = kGlobalDataStorage; }
  virtual void EndStatics() { mStorageClass = kGlobalDataStorage; }
  virtual void UseExternalLibraryDispatch() { mPendingDispatch = MethodDeclaration::ExternalLibrary; }
  virtual void UseObjCMessageDispatch() { mPendingDispatch = MethodDeclaration::ObjCMessage; }
  virtual void UseNormalDispatch() { mPendingDispatch = MethodDeclaration::Normal; }
  virtual bool IsMethodScope() const { return false; }
  virtual bool IsClassScope() const { return false; }
  // The first table out from here that is no block. Inline: every block's
  // entry and every block's temporary asks.
  SymbolTable* GetStorageScope() { return ENGINE_ASSERT(mStorage) ? mStorage : this; }

  uint32_t SymbolCount() const { return mSymbols.size(); }
  const SymbolList& Symbols() const { return mSymbols; }
  Symbol* SymbolAt(uint32_t i) const { return mSymbols[i]; }
  const QUORstring& GetName() const { return mName; }
  uint32_t OpenLine() const { return mOpenLine; }
  uint32_t CloseLine() const { return mCloseLine; }
  // A routine's scope takes its link name once the routine is known.
  void SetName(const QUORstring& name) { mName = name; }
  const QUORstring& QualifiedName() const { return mQualifiedNamePending ? JoinPendingName() : mQualifiedName; }
  SymbolTable* Enclosing() const { return mNext; }
  uint8_t PendingDispatch() const { return mPendingDispatch; }
  uint8_t CurrentStorageClass() const { return mStorageClass; }
  // Bins of the name index: 16 when made, doubled when more than half full
  // of named variables, 0 once closed.
  uint32_t IndexBins() const { return mSymbolIndexBins; }

 protected:
  QUORstring mName;
  uint32_t mOpenLine = 0;
  uint32_t mCloseLine = 0;
  uint8_t mStorageClass = kGlobalDataStorage;
  uint8_t mPendingDispatch = MethodDeclaration::Normal;
  uint8_t mHoistsVariables = 0;  // a block: its variables live in the enclosing table
  uint8_t mLaysOutFrame = 0;
  uint8_t mHoldsStatics = 0;
  // Whether this table or one enclosing it holds constants, or routines:
  // most names are neither, and the chain is passed without a walk. Only
  // the innermost open table takes new ones, so a flag taken when a table
  // is entered stays true of the tables outside it.
  uint8_t mChainHasConstants = 0;
  uint8_t mChainHasMethods = 0;
  uint8_t mServesVariables = 0;
  // This table or one enclosing it serves variables: a variable search
  // ends at the first table where this is false.
  uint8_t mChainServesVariables = 0;
  SymbolTable* mNext = nullptr;  // the enclosing table, not owned
  // What GetStorageScope answers: this table, or for a block the first
  // table out that is none, known once the block is entered.
  SymbolTable* mStorage = this;
  uint32_t mFrameSize = 0;

 private:
  static uint32_t sNamesStamp;

  static constexpr uint32_t kInitialIndexBins = 16;  // a power of two, as every later size

  // Storage for a new symbol of this table: a block's lives in a shadow in
  // the enclosing table, any other table gives its own.
  void OnAddSymbol(Symbol* symbol);
  void GiveStorage(Symbol* symbol);
  // A routine's symbol outside its frame: a Static.
  void LayOutOffFrame(Symbol* symbol);
  void ShadowInEnclosing(Symbol* symbol);
  // What makes the hidden names of a block's shadows unique: its address.
  uint32_t Tag() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)); }
  Symbol* Enter(Symbol* symbol);
  Symbol* EnterUnindexed(Symbol* symbol);
  ConstantDeclaration* FindChainConstant(const QUORstring& name) const;
  void IndexConstant(ConstantDeclaration* constant);
  MethodListRef FindChainMethods(const QUORstring& name, uint8_t callKind) const;
  const QUORstring& JoinPendingName() const;
  // The twins of a block's new temporary of the storage table, the shared
  // one (see AddTemporary); answers the block's.
  Symbol* HoistTwins(Symbol* shared);
  void EnterInIndex(Symbol* symbol);
  void MakeEmptyIndex(uint32_t bins);
  void RebuildIndex(uint32_t bins);
  void ReleaseIndex();
  bool IsOpen() const { return mSymbolIndexBins != 0; }
  uint32_t FirstBin(uint32_t hash) const { return stringmap_detail::MixBits(hash) & (mSymbolIndexBins - 1); }
  uint32_t NextBin(uint32_t bin) const { return (bin + 1) & (mSymbolIndexBins - 1); }
  Symbol* FindInIndex(const QUORstring& name, uint32_t hash) const;

  // Most blocks hold a few temporaries: a short list takes no allocation.
  SymbolList mSymbols;
  // Made at the first named variable: most blocks hold only temporaries.
  Symbol** mSymbolIndex = nullptr;
  uint32_t mSymbolIndexBins = kInitialIndexBins;
  uint32_t mIndexedCount = 0;  // the symbols in the index: all but temporaries and hidden names
  SimpleVector<ConstantDeclaration*> mConstants;
  // A scope of a few constants is walked; one of many looks them up by
  // name, so a routine of thousands of Consts compiles in linear time.
  static constexpr uint32_t kConstantsWalked = 8;
  stringmap<ConstantDeclaration*>* mConstantIndex = nullptr;
  SimpleVector<MethodDeclaration*> mMethods;
  // A block has no name of its own and most never enclose a named scope, so
  // its qualified name waits until one asks for it.
  mutable QUORstring mQualifiedName;
  mutable uint8_t mQualifiedNamePending = 0;
};

// The outermost scope and module bodies: globals.
class ModuleScopeTable : public SymbolTable {
 public:
  explicit ModuleScopeTable(const QUORstring& name);
  void EndStatics() override { mStorageClass = kGlobalDataStorage; }
};

// Class, interface and structure bodies: fields of the current object.
class ClassScopeTable : public SymbolTable {
 public:
  explicit ClassScopeTable(const QUORstring& name);
  void EndStatics() override { mStorageClass = kObjectDataStorage; }
  bool IsClassScope() const override { return true; }
};

// Routine bodies: locals in the stack frame that this table lays out.
class MethodScopeTable : public SymbolTable {
 public:
  explicit MethodScopeTable(const QUORstring& name);
  void EndStatics() override { mStorageClass = kStackDataStorage; }
  bool IsMethodScope() const override { return true; }
};

// Statement blocks inside a routine: each variable is hoisted into the
// enclosing scope under a hidden name and shares that variable's storage.
class BlockScopeTable : public SymbolTable {
 public:
  // Its storage is the enclosing table's, known once it is entered.
  BlockScopeTable() : SymbolTable(QUORstring()) {
    mStorageClass = kStackDataStorage;
    mHoistsVariables = 1;
    mStorage = nullptr;
  }
  void BeginStatics() override;
  void EndStatics() override;
  bool IsMethodScope() const override;
  bool IsClassScope() const override;
};
