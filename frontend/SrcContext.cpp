// The compile context: GoTo label constants and named storage operands.
#include "frontend/SrcContext.h"

#include "declarations/SymbolTable.h"
#include "engine/EngineAssert.h"
#include "engine/codestorage.h"
#include "frontend/ParseStart.h"
#include "frontend/ScannerWords.h"
#include "semantics/SemBase.h"

SrcContext::SrcContext() : mAllScopes(new OwningVector<SymbolTable>) {
  mSymbols = new ModuleScopeTable(QUORstring());
  mAllScopes->Append(mSymbols);
  mProgramCode = NewSemCode(DataType(kNoType));
}

SrcContext::~SrcContext() {
  if (gContext == this) gContext = nullptr;
  ForgetNames();
  for (uint32_t i = 0; i < mDataBlocks.size(); ++i) delete mDataBlocks[i];
}

TacConstant* SrcContext::NameIndexConstant(const QUORstring& name) {
  TacConstant* label = nullptr;
  if (mLabelNames.GetEntry(name, &label)) return label;
  label = NewLabelConstant();
  mLabelNames.SetEntry(name, label);
  return label;
}

TacVariable* SrcContext::NamedStorage(stringmap<TacVariable*>& cache, const DataType& type, uint8_t storageClass,
                                      const QUORstring& name, int32_t offset) {
  TacVariable* operand = nullptr;
  if (cache.GetEntry(name, &operand)) return operand;
  operand = Keep(new TacVariable(type, storageClass, name, offset));
  cache.SetEntry(name, operand);
  return operand;
}

TacVariable* SrcContext::FieldAddr(const DataType& type, const QUORstring& name, int32_t offset) {
  return NamedStorage(mFieldAddrs, type, kObjectDataStorage, name, offset);
}

TacVariable* SrcContext::GlobalAddr(const DataType& type, const QUORstring& name) {
  return NamedStorage(mGlobalAddrs, type, kGlobalDataStorage, name, 0);
}

TacVariable* SrcContext::DeclaredGlobalAddr(const void* declaration, const DataType& type,
                                            const QUORstring& linkName) {
  uint32_t key = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(declaration));
  TacVariable* operand = nullptr;
  // The name check keeps a declaration freed and another made at its
  // address from taking the old one's storage; the operand made for the
  // declaration holds the very record of its link name.
  if (mDeclaredGlobals.Get(key, &operand) &&
      (operand->mName.Record() == linkName.Record() || operand->mName.Compare(linkName) == 0)) {
    return operand;
  }
  operand = GlobalAddr(type, linkName);
  mDeclaredGlobals.Set(key, operand);
  return operand;
}

DataBlock* SrcContext::NewDataBlock(const QUORstring& name) {
  if (!ENGINE_ASSERT(name.Length())) return nullptr;
  DataBlock* block = new DataBlock(mTargetBigEndian != 0);
  block->mName = name;
  mDataBlocks.Append(block);
  return block;
}

void SrcContext::CollectDataBlocks(OwningVector<DataBlock>* target) {
  if (!ENGINE_ASSERT(target)) return;
  for (uint32_t i = 0; i < mDataBlocks.size(); ++i) target->Append(mDataBlocks[i]);
  mDataBlocks.SetCapacity(0);
}
