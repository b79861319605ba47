// The compile context: GoTo label constants and named storage operands.
#include "frontend/SrcContext.h"

#include "declarations/SymbolTable.h"
#include "engine/EngineAssert.h"
#include "engine/codestorage.h"
#include "frontend/ParseStart.h"
#include "frontend/ScannerWords.h"
#include "semantics/SemBase.h"

namespace {
// Incremented before use, so the first context gets number 1, and the 0 a fresh NameFacts starts
// with stands for no compile.
uint32_t sCompilesMade = 0;
}  // namespace

SrcContext::SrcContext() : mAllScopes(new OwningVector<SymbolTable>), mCompileNumber(++sCompilesMade) {
  // mAllScopes owns the table and mSymbols only points at it. The global scope takes index 0,
  // which is why mMainBodyFrame can use 0 for "not made yet".
  mSymbols = new ModuleScopeTable(QUORstring());
  mAllScopes->Append(mSymbols);
  mProgramCode = NewSemCode(DataType(kNoType));
}

SrcContext::~SrcContext() {
  // Another context may have become current since, and its pointer must stay.
  if (gContext == this) gContext = nullptr;
  ForgetNames();
  for (uint32_t i = 0; i < mDataBlocks.size(); ++i) delete mDataBlocks[i];
}

TacConstant* SrcContext::NameIndexConstant(const QUORstring& name) {
  TacConstant* label = nullptr;
  // Only a name's first use takes a number: with mNextLabel at 5, the first GoTo to a name takes
  // 5, and later uses return that constant with the counter still at 6.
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
  // Fields and globals have separate caches, so a field and a global of one name get different
  // operands.
  return NamedStorage(mFieldAddrs, type, kObjectDataStorage, name, offset);
}

TacVariable* SrcContext::GlobalAddr(const DataType& type, const QUORstring& name) {
  return NamedStorage(mGlobalAddrs, type, kGlobalDataStorage, name, 0);
}

TacVariable* SrcContext::KeepDeclaredGlobalAddr(PropertyDeclaration* property) {
  // Going through the name cache gives declarations with equal link names one operand.
  property->mOperand = GlobalAddr(property->mType, property->mLinkName);
  property->mOperandCompile = mCompileNumber;
  return property->mOperand;
}

DataBlock* SrcContext::NewDataBlock(const QUORstring& name) {
  if (!ENGINE_ASSERT(name.Length())) return nullptr;
  // The byte order is read here, so mTargetBigEndian must be set before the first block is made.
  DataBlock* block = new DataBlock(mTargetBigEndian != 0);
  block->mName = name;
  mDataBlocks.Append(block);
  return block;
}

void SrcContext::CollectDataBlocks(OwningVector<DataBlock>* target) {
  if (!ENGINE_ASSERT(target)) return;
  for (uint32_t i = 0; i < mDataBlocks.size(); ++i) target->Append(mDataBlocks[i]);
  // Ownership has passed to target; pointers left here would be deleted again by the destructor.
  mDataBlocks.SetCapacity(0);
}
