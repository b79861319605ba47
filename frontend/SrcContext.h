// The compile context: the state of one compilation beyond the scanner's,
// reached through gContext while a source is mined and parsed. Grammar
// actions and the compilers read and write its members directly.
#pragma once

#include <cstdint>

#include "codegen/InterRep.h"
#include "declarations/PropertyDeclaration.h"
#include "engine/QUORstring.h"
#include "engine/SimpleVector.h"
#include "engine/SmartRef.h"
#include "engine/stringmap.h"
#include "frontend/BlockStack.h"
#include "frontend/LabelConstants.h"
#include "frontend/LabelStack.h"
#include "frontend/OperandPool.h"
#include "frontend/PragmaOptions.h"
#include "semantics/SemRef.h"

class CompileErrorListener;
class DataBlock;
class SymbolTable;

class SrcContext : public OperandPool {
 public:
  // The global scope is current and the only scope made.
  SrcContext();
  // The compile ends: the scanner forgets the names its scans shared.
  ~SrcContext() override;

  // The operand of the next label number.
  TacConstant* NewLabelConstant() { return mLabelConstants.New(mNextLabel++); }
  // The label operand of a GoTo label name (case-blind); its number comes
  // from the same counter as every other label.
  TacConstant* NameIndexConstant(const QUORstring& name);

  // A field of the current object, shared per name (case-blind): the first
  // type and offset given for a name stay.
  TacVariable* FieldAddr(const DataType& type, const QUORstring& name, int32_t offset);
  // A global, shared per name the same way.
  TacVariable* GlobalAddr(const DataType& type, const QUORstring& name);
  // GlobalAddr for a module variable, whose link name stays put through the
  // parse; every use of the variable asks, so the declaration keeps the
  // answer with this compile's number. Inline: most uses find it kept.
  TacVariable* DeclaredGlobalAddr(PropertyDeclaration* property) {
    return property->mOperandCompile == mCompileNumber ? property->mOperand : KeepDeclaredGlobalAddr(property);
  }

  // A named static-data block in the target's byte order; the context owns
  // it until CollectDataBlocks hands every block over.
  DataBlock* NewDataBlock(const QUORstring& name);
  void CollectDataBlocks(OwningVector<DataBlock>* target);

  CompileErrorListener* mErrorListener = nullptr;  // not owned; null: errors only set mHadError
  SymbolTable* mSymbols = nullptr;                 // the current scope, one of mAllScopes
  SmartRef<OwningVector<SymbolTable>> mAllScopes;  // every scope made, in order; owns them
  int32_t mMainBodyFrame = 0;                      // its index in mAllScopes; 0 until the frame is made
  SmartRef<SemBase> mProgramCode;                  // the whole program, filled by the start rule
  SimpleVector<SmartRef<SemBase>> mSelectCaseTemps;  // subjects of the open Select Case statements
  SimpleVector<TacAddr*> mStatementEnds;  // end labels of the open Select Case and block Ifs, innermost last
  TacAddr* mRoutineReturn = nullptr;  // the open routine's return label, made at its header
  TacAddr* mMainBodyEnd = nullptr;    // the main body's end, made by its first Return or by the main body
  LabelStack mContinueLabelStack;
  LabelStack mExitLabelStack;
  BlockStack blocks;
  PragmaOptions mOptions;
  SimpleVector<PragmaOptions> mOptionStack;
  uint8_t mMethodsOnly = 0;
  uint8_t mTargetBigEndian = 0;
  stringmap<QUORstring> mInitializerMap{256};
  stringmap<QUORstring> mFinalizerMap{256};
  uint8_t mTargetNotMachO = 0;
  uint32_t mIfDepth = 0;
  SimpleVector<uint8_t> mIfTaken;
  uint8_t mHadError = 0;
  int32_t mNextLabel = 1;
  stringmap<TacConstant*> mLabelNames{256};  // the constants held by mLabelConstants
  stringmap<TacVariable*> mFieldAddrs{256};
  stringmap<TacVariable*> mGlobalAddrs{256};
  SimpleVector<DataBlock*> mDataBlocks;
  // Unique in the process: what a record kept across compiles is checked
  // against.
  const uint32_t mCompileNumber;

 private:
  LabelConstants mLabelConstants;

  TacVariable* NamedStorage(stringmap<TacVariable*>& cache, const DataType& type, uint8_t storageClass,
                            const QUORstring& name, int32_t offset);
  // The operand DeclaredGlobalAddr gives the variable in this compile, made
  // and kept with the declaration.
  TacVariable* KeepDeclaredGlobalAddr(PropertyDeclaration* property);
};
