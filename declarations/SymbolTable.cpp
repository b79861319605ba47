// Symbol tables and the four scope kinds.
#include "declarations/SymbolTable.h"

#include "declarations/ConstantDeclaration.h"
#include "declarations/NameMangler.h"
#include "engine/EngineAssert.h"
#include "engine/utility.h"

SymbolVariable::SymbolVariable(uint32_t temporaryNumber, const DataType& type, uint8_t storageClass)
    : TacVariable(type, storageClass, QUORstring(), 0), mTemporaryNumber(temporaryNumber) {
  mTemporary = true;
}

SymbolVariable::SymbolVariable(const SymbolVariable& shared, Twin)
    : TacVariable(shared.mType, shared.mStorageClass, shared.mName, shared.mOffset),
      mTemporaryNumber(shared.mTemporaryNumber),
      mBlockTag(shared.mBlockTag),
      mNamePending(shared.mNamePending),
      mMember(shared.mMember) {
  mTemporary = shared.mTemporary;
}

namespace {

QUORstring HiddenBlockName(const QUORstring& name, uint32_t blockTag) {
  char tag[8];
  FormatHex8(blockTag, tag);
  return JoinWithASCII(name, ' ', tag, sizeof tag);
}

}  // namespace

const QUORstring& SymbolVariable::GetName() const {
  if (mNamePending) {
    if (mTemporary) {
      mName = TemporaryLinkName(mName, mTemporaryNumber);
    } else {
      mName = JoinQualifiedName(mName, mBlockTag != 0 ? HiddenBlockName(mMember, mBlockTag) : mMember);
    }
    mNamePending = 0;
  }
  return mName;
}

void SymbolVariable::CopyStorage(const SymbolVariable& other) {
  mType = other.mType;
  mStorageClass = other.mStorageClass;
  mName = other.mName;
  mMember = other.mMember;
  mNamePending = other.mNamePending;
  mBlockTag = other.mBlockTag;
  mOffset = other.mOffset;
}

Symbol::Symbol(const QUORstring& name, const DataType& type, uint8_t storageClass)
    : Symbol(name, CaseBlindHash(name), type, storageClass) {}

Symbol::Symbol(const QUORstring& name, uint32_t hash, const DataType& type, uint8_t storageClass)
    : mName(name), mNameHash(hash), mVariable(type, storageClass) {}

Symbol::Symbol(uint32_t temporaryNumber, const DataType& type, uint8_t storageClass)
    : mNameHash(0), mVariable(temporaryNumber, type, storageClass), mShowInDebugger(0), mIndexed(0) {}

Symbol::Symbol(const QUORstring& name, const DataType& type, uint8_t storageClass, Hidden)
    : mName(name), mNameHash(0), mVariable(type, storageClass), mIndexed(0) {}

Symbol::Symbol(const QUORstring& name, uint32_t blockTag, const DataType& type, uint8_t storageClass, Shadow)
    : mName(name), mNameHash(0), mVariable(type, storageClass), mIndexed(0), mShadow(1) {
  mVariable.SetBlockTag(blockTag);
}

Symbol::Symbol(const Symbol& shared, Twin)
    : mNameHash(0),
      mVariable(shared.mVariable, SymbolVariable::kTwin),
      mNeedsInitialization(shared.mNeedsInitialization),
      mNeedsFinalization(shared.mNeedsFinalization),
      mShowInDebugger(0),
      mIndexed(0) {}

QUORstring Symbol::GetName() const {
  if (IsTemporary()) return HexString8(TemporaryNumber());
  return mShadow ? HiddenBlockName(mName, mVariable.BlockTag()) : mName;
}

void Symbol::CopyStorage(const Symbol* shadow) {
  if (!ENGINE_ASSERT(shadow)) return;
  mVariable.CopyStorage(shadow->mVariable);
}

uint32_t SymbolTable::sNamesStamp = 1;

SymbolTable::~SymbolTable() {
  if (mIndexedCount != 0) ++sNamesStamp;
  for (Symbol* symbol : mSymbols) delete symbol;
  ReleaseIndex();
  delete mConstantIndex;
  for (uint32_t i = 0; i < mConstants.size(); ++i) {
    if (ENGINE_ASSERT(mConstants[i]->GetLockCount())) mConstants[i]->Unlock();
  }
  for (uint32_t i = 0; i < mMethods.size(); ++i) {
    if (ENGINE_ASSERT(mMethods[i]->GetLockCount())) mMethods[i]->Unlock();
  }
}

// A routine's Static lives in global data, whose symbols need no zero and
// no release where the routine starts and ends.
void SymbolTable::LayOutOffFrame(Symbol* symbol) {
  if (symbol->mVariable.mStorageClass == kGlobalDataStorage) {
    mHoldsStatics = 1;
  } else {
    ReportAssertion("failed assertion: \rillegal storage class for method variable", __FILE__, __LINE__);
  }
  symbol->mNeedsInitialization = 0;
  symbol->mNeedsFinalization = 0;
}

// Inline: every temporary takes its storage here, most a frame slot.
inline void SymbolTable::GiveStorage(Symbol* symbol) {
  symbol->SetLinkName(QualifiedName());
  if (!mLaysOutFrame) return;
  if (symbol->mVariable.mStorageClass == kStackDataStorage) {
    mFrameSize = symbol->AllocateInFrame(mFrameSize);
  } else {
    LayOutOffFrame(symbol);
  }
}

void SymbolTable::ShadowInEnclosing(Symbol* symbol) {
  if (!ENGINE_ASSERT(symbol) || !ENGINE_ASSERT(mNext)) return;
  // A shadow's own shadow, in the next table out, joins both tags.
  const QUORstring& name = symbol->mShadow ? symbol->GetName() : symbol->mName;
  Symbol* shadow = mNext->AddShadowSymbol(name, Tag(), symbol->mVariable.mType);
  if (!ENGINE_ASSERT(shadow)) return;
  symbol->CopyStorage(shadow);
  if (!shadow->mNeedsInitialization) symbol->mNeedsInitialization = 0;
  if (!shadow->mNeedsFinalization) symbol->mNeedsFinalization = 0;
  shadow->mShowInDebugger = 0;
}

inline void SymbolTable::OnAddSymbol(Symbol* symbol) {
  if (mHoistsVariables) {
    ShadowInEnclosing(symbol);
  } else {
    GiveStorage(symbol);
  }
}

Symbol* SymbolTable::AddSymbol(const QUORstring& name, uint32_t hash, const DataType& type) {
  if (!ENGINE_ASSERT(IsOpen())) return nullptr;
  return Enter(new Symbol(name, hash, type, mStorageClass));
}

Symbol* SymbolTable::AddHiddenSymbol(const QUORstring& name, const DataType& type) {
  if (!ENGINE_ASSERT(IsOpen())) return nullptr;
  return EnterUnindexed(new Symbol(name, type, mStorageClass, Symbol::kHidden));
}

Symbol* SymbolTable::AddShadowSymbol(const QUORstring& name, uint32_t blockTag, const DataType& type) {
  if (!ENGINE_ASSERT(IsOpen())) return nullptr;
  return EnterUnindexed(new Symbol(name, blockTag, type, mStorageClass, Symbol::kShadow));
}

// No name of a temporary can be written in a script, so it enters no index.
// A block's temporary takes its storage from the first enclosing table that
// is no block (a block's mStorage; any other table's is itself). The lines
// of a block name only its own temporaries, so one that holds no reference
// and is no structure needs nothing outside its block: its entry zeroes it,
// and nothing else reads or releases it.
Symbol* SymbolTable::AddTemporary(uint32_t number, const DataType& type) {
  SymbolTable* storage = mStorage;
  if (!ENGINE_ASSERT(IsOpen()) || !ENGINE_ASSERT(storage) || !ENGINE_ASSERT(storage->IsOpen())) return nullptr;
  Symbol* temporary = new Symbol(number, type, storage->mStorageClass);
  storage->GiveStorage(temporary);
  if (mHoistsVariables && HasTwins(type)) return HoistTwins(temporary);
  mSymbols.Append(temporary);
  return temporary;
}

// A block's temporary that holds a reference, or a structure, has a twin in
// every enclosing block and in the storage table, which release (or zero)
// it where each starts and ends: an Exit or a raise may leave its own block
// before its release. Each twin is an operand of its own; a compile makes
// thousands, so the storage's is made first and each other twin is its copy.
Symbol* SymbolTable::HoistTwins(Symbol* shared) {
  SymbolTable* storage = mStorage;
  Symbol* temporary = new Symbol(*shared, Symbol::kTwin);
  mSymbols.Append(temporary);
  for (SymbolTable* block = mNext; block != storage; block = block->mNext) {
    ENGINE_ASSERT(block->IsOpen());
    block->mSymbols.Append(new Symbol(*shared, Symbol::kTwin));
  }
  storage->mSymbols.Append(shared);
  return temporary;
}

Symbol* SymbolTable::EnterUnindexed(Symbol* symbol) {
  OnAddSymbol(symbol);
  mSymbols.Append(symbol);
  return symbol;
}

Symbol* SymbolTable::Enter(Symbol* symbol) {
  OnAddSymbol(symbol);
  mSymbols.Append(symbol);
  ++mIndexedCount;
  ++sNamesStamp;
  if (mIndexedCount > mSymbolIndexBins / 2) {
    RebuildIndex(mSymbolIndexBins * 2);
    return symbol;
  }
  // The first named symbol makes the index: the symbols before it are
  // temporaries and hidden names, which it never holds.
  if (mSymbolIndex == nullptr) MakeEmptyIndex(mSymbolIndexBins);
  EnterInIndex(symbol);
  return symbol;
}

void SymbolTable::EnterInIndex(Symbol* symbol) {
  if (!ENGINE_ASSERT(mIndexedCount < mSymbolIndexBins)) return;
  uint32_t bin = FirstBin(symbol->mNameHash);
  while (mSymbolIndex[bin] != nullptr) bin = NextBin(bin);
  mSymbolIndex[bin] = symbol;
}

void SymbolTable::MakeEmptyIndex(uint32_t bins) {
  ReleaseIndex();
  mSymbolIndexBins = bins;
  // The first index fits a recycled block.
  mSymbolIndex = bins == kInitialIndexBins ? static_cast<Symbol**>(block_recycler::Take(bins * sizeof(Symbol*)))
                                           : new Symbol*[bins];
  for (uint32_t i = 0; i < bins; ++i) mSymbolIndex[i] = nullptr;
}

void SymbolTable::RebuildIndex(uint32_t bins) {
  MakeEmptyIndex(bins);
  for (uint32_t i = 0; i < mSymbols.size(); ++i) {
    if (mSymbols[i]->mIndexed) EnterInIndex(mSymbols[i]);
  }
}

void SymbolTable::ReleaseIndex() {
  if (mSymbolIndex == nullptr) return;
  if (mSymbolIndexBins == kInitialIndexBins) {
    block_recycler::Give(mSymbolIndex, kInitialIndexBins * sizeof(Symbol*));
  } else {
    delete[] mSymbolIndex;
  }
  mSymbolIndex = nullptr;
}

// Inline: every lookup probes each table with named variables on its chain.
inline Symbol* SymbolTable::FindInIndex(const QUORstring& name, uint32_t hash) const {
  if (mIndexedCount == 0 || !ENGINE_ASSERT(mSymbolIndex)) return nullptr;
  uint32_t startingBin = FirstBin(hash);
  uint32_t bin = startingBin;
  while (mSymbolIndex[bin] != nullptr) {
    // Names the comparison finds equal fold to one hash: others are passed.
    const Symbol* held = mSymbolIndex[bin];
    // The scanner gives every use of a spelling one record.
    if (held->mNameHash == hash && (held->mName.Record() == name.Record() || held->mName.Compare(name) == 0)) {
      return mSymbolIndex[bin];
    }
    bin = NextBin(bin);
    if (!ENGINE_ASSERT(bin != startingBin)) return nullptr;
  }
  return nullptr;
}

// The name is hashed once for the whole chain of tables; the many blocks
// that hold only temporaries are passed without a search.
bool SymbolTable::LookupVariable(const QUORstring& name, uint32_t hash, SymbolTable** table, Symbol** symbol) {
  for (SymbolTable* scope = this;;) {
    Symbol* found = scope->mIndexedCount != 0 ? scope->FindInIndex(name, hash) : nullptr;
    if (found != nullptr) {
      if (symbol != nullptr) *symbol = found;
      return true;
    }
    scope = scope->mNext;
    if (scope == nullptr) return false;
    if (table != nullptr) *table = scope;
  }
}

Symbol* SymbolTable::FindServedVariable(const QUORstring& name, uint32_t hash) const {
  for (const SymbolTable* scope = this; scope != nullptr && scope->mChainServesVariables; scope = scope->mNext) {
    if (scope->mIndexedCount == 0) continue;
    if (Symbol* found = scope->FindInIndex(name, hash)) return scope->mServesVariables ? found : nullptr;
  }
  return nullptr;
}

// Tables beyond the storage table give storage of their own, so their
// variables cannot clash with a new one here.
bool SymbolTable::StorageHolds(const QUORstring& name, uint32_t hash) const {
  for (const SymbolTable* scope = this; scope != nullptr; scope = scope->mNext) {
    if (scope->mIndexedCount != 0 && scope->FindInIndex(name, hash) != nullptr) return true;
    if (!scope->mHoistsVariables) return false;
  }
  return false;
}

bool SymbolTable::FindsFirst(const Symbol* symbol) const {
  return mIndexedCount != 0 && FindInIndex(symbol->mName, symbol->mNameHash) == symbol;
}

void SymbolTable::SetEnclosing(SymbolTable* enclosing, uint32_t line) {
  mNext = enclosing;
  // A block lends its variables its enclosing table's storage; one with
  // none has no storage to lend.
  if (mHoistsVariables) {
    mServesVariables = enclosing != nullptr;
    mStorage = enclosing != nullptr ? enclosing->mStorage : nullptr;
  }
  mChainServesVariables = mServesVariables;
  if (enclosing != nullptr) {
    mChainHasConstants |= enclosing->mChainHasConstants;
    mChainHasMethods |= enclosing->mChainHasMethods;
    mChainServesVariables |= enclosing->mChainServesVariables;
  }
  // A table that holds names already changes what lookups through it find.
  if (mIndexedCount != 0) ++sNamesStamp;
  mQualifiedNamePending = enclosing != nullptr && mName.Length() == 0;
  if (!mQualifiedNamePending) {
    mQualifiedName = enclosing != nullptr ? JoinQualifiedName(enclosing->QualifiedName(), mName) : mName;
  }
  mOpenLine = line;
}

// A pending name is the enclosing one joined to the empty name the table
// had when it was entered, whatever name it was given since.
const QUORstring& SymbolTable::JoinPendingName() const {
  mQualifiedName = JoinQualifiedName(mNext->QualifiedName(), QUORstring());
  mQualifiedNamePending = 0;
  return mQualifiedName;
}

SymbolTable* SymbolTable::Close(uint32_t line) {
  mCloseLine = line;
  if (mIndexedCount != 0) ++sNamesStamp;
  ReleaseIndex();
  mSymbolIndexBins = 0;
  return mNext;
}

void SymbolTable::AddConstant(ConstantDeclaration* constant) {
  if (!ENGINE_ASSERT(constant)) return;
  constant->Lock();
  mConstants.Append(constant);
  mChainHasConstants = 1;
  if (mConstantIndex != nullptr) {
    IndexConstant(constant);
  } else if (mConstants.size() > kConstantsWalked) {
    mConstantIndex = new stringmap<ConstantDeclaration*>(stringmap<ConstantDeclaration*>::HashBinPower{5});
    for (uint32_t i = 0; i < mConstants.size(); ++i) IndexConstant(mConstants[i]);
  }
}

// The first constant of a name stays the one found, as in the walk.
void SymbolTable::IndexConstant(ConstantDeclaration* constant) {
  if (!mConstantIndex->Contains(constant->GetName())) mConstantIndex->SetEntry(constant->GetName(), constant);
}

ConstantDeclaration* SymbolTable::FindChainConstant(const QUORstring& name) const {
  if (mConstantIndex != nullptr) {
    ConstantDeclaration* found = nullptr;
    if (mConstantIndex->GetEntry(name, &found)) return found;
  } else {
    for (uint32_t i = 0; i < mConstants.size(); ++i) {
      if (mConstants[i]->GetName().Compare(name) == 0) return mConstants[i];
    }
  }
  return mNext != nullptr ? mNext->FindConstant(name) : nullptr;
}

void SymbolTable::AddMethod(MethodDeclaration* method) {
  if (!ENGINE_ASSERT(method)) return;
  method->Lock();
  method->mDispatch = mPendingDispatch;
  mMethods.Append(method);
  mChainHasMethods = 1;
}

MethodListRef SymbolTable::FindChainMethods(const QUORstring& name, uint8_t callKind) const {
  MethodListRef found = mNext != nullptr ? mNext->FindMethods(name, callKind) : MethodListRef();
  for (uint32_t i = 0; i < mMethods.size(); ++i) {
    MethodDeclaration* method = mMethods[i];
    if (method->GetName().Compare(name) != 0 || !method->MatchesCallKind(callKind)) continue;
    if (!found) found = MethodListRef(new MethodList);
    found->Append(method);
  }
  return found;
}

ModuleScopeTable::ModuleScopeTable(const QUORstring& name) : SymbolTable(name) {
  mStorageClass = kGlobalDataStorage;
}

ClassScopeTable::ClassScopeTable(const QUORstring& name) : SymbolTable(name) {
  mStorageClass = kObjectDataStorage;
}

MethodScopeTable::MethodScopeTable(const QUORstring& name) : SymbolTable(name) {
  mStorageClass = kStackDataStorage;
  mServesVariables = 1;
  mChainServesVariables = 1;
  mLaysOutFrame = 1;
}

void BlockScopeTable::BeginStatics() {
  if (!ENGINE_ASSERT(mNext)) return;
  mNext->BeginStatics();
  mStorageClass = mNext->CurrentStorageClass();
}

void BlockScopeTable::EndStatics() {
  if (!ENGINE_ASSERT(mNext)) return;
  mNext->EndStatics();
  mStorageClass = mNext->CurrentStorageClass();
}

bool BlockScopeTable::IsMethodScope() const { return ENGINE_ASSERT(mNext) && mNext->IsMethodScope(); }

bool BlockScopeTable::IsClassScope() const { return ENGINE_ASSERT(mNext) && mNext->IsClassScope(); }

