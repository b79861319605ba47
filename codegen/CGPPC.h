// CGPPC: the code generator for 32-bit big-endian PowerPC, following the
// TOC-based 32-bit ABI (r1 stack pointer, r2 table-of-contents or base
// pointer, 24-byte linkage area, r2 saved at 20(r1)). Each routine body is
// generated alone into a fixed buffer; a register cache remembers which
// operands each register still holds so that straight-line code reuses them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "codegen/CodeGenerator.h"
#include "codegen/OperandCategory.h"
#include "codegen/PPCOpWriter.h"

// The four PowerPC option bytes of the compile options.
struct PPCOptions {
  // 1: r2 is a position-independent base built by the prologue, string
  // constants are added to it and every routine saves LR; 0: r2 is the TOC.
  uint8_t mCodeModel = 0;
  uint8_t mSymbolAddressForm = 0;  // how an imported symbol's address is loaded
  uint8_t mStringAddressing = 0;   // 0: one lwz from the TOC; else a lis/ori offset
  uint8_t mTracebackTables = 0;    // non-0: a traceback table after every routine
};

// Frame layout, offsets from r1 after the prologue.
constexpr int32_t kLinkageAreaSize = 24;
constexpr int32_t kSavedBaseOffset = 20;
// Just below the stack pointer: scratch words for building float constants.
constexpr int32_t kScratchHighWord = -8;
constexpr int32_t kScratchLowWord = -4;

// Registers with a role of their own.
constexpr int32_t kScratchGPR = 0;
constexpr int32_t kStackPointer = 1;
constexpr int32_t kBaseRegister = 2;
constexpr int32_t kFirstAllocatableGPR = 3;
constexpr int32_t kFirstAllocatableFPR = 1;
constexpr int32_t kFirstNonVolatileGPR = 13;
constexpr int32_t kPPCRegisterCount = 32;

// Calling convention, both sides: arguments in r3-r10 and f1-f13, each
// taking whole words of the parameter area.
constexpr int32_t kFirstArgumentGPR = 3;
constexpr int32_t kArgumentGPRCount = 8;
constexpr int32_t kFirstArgumentFPR = 1;
constexpr int32_t kArgumentFPRCount = 13;

// Bit n admits register n; r31 and f31 are left out of every mask.
constexpr uint32_t kAnyRegister = 0x7FFFFFFF;

constexpr uint32_t kBodyBufferSize = 0x80000;
constexpr uint32_t kPrologueBufferSize = 0x400;
// A body this long gets branch islands for its far conditional branches.
constexpr uint32_t kBranchIslandThreshold = 0x7000;

class CGPPC : public CodeGenerator, public PPCOpWriter {
 public:
  CGPPC();
  ~CGPPC() override;

  void SetOptions(const PPCOptions& options, const SimpleVector<QUORstring>& intrinsicLinkNames);

  void BeginFunction(const QUORstring& name) override;
  void EndFunction() override;
  uint8_t ProcessorFamily() const override { return CompiledUnit::kPowerPCFamily; }
  uint32_t CodeBufferLength() const override { return Length(); }
  void BeginLine(const TacLine& line) override;
  void EndLine(const TacLine& line) override;

#define TAC_OP(number, name) void Generate##name(const TacLine& line) override;
#include "codegen/TacOps.def"

 protected:
  // A full body or prologue buffer stops generation with error 121.
  void BufferFull() override { CodeBufferFull(); }
  void CodeBufferFull();

  // ---- Register cache and allocation
  RegisterInfo& GPR(int32_t reg) { return mGPRs[reg]; }
  RegisterInfo& FPR(int32_t reg) { return mFPRs[reg]; }
  RegisterInfo& RegisterOf(bool floatBank, int32_t reg) { return floatBank ? mFPRs[reg] : mGPRs[reg]; }
  // A register holding the operand's value, loaded when none caches it.
  int32_t RegisterFor(const TacAddr* operand);
  // The register caching the operand, or 0.
  int32_t FindRegisterHolding(const TacAddr* operand);
  int32_t AllocateRegister(bool floatBank, uint32_t mask);
  void AllocateRegisterPair(int32_t* hiReg, int32_t* loReg, uint32_t mask);
  static bool RegisterInMask(int32_t reg, uint32_t mask);
  static uint32_t RemoveFromMask(int32_t reg, uint32_t mask);
  static uint32_t RemoveTwoFromMask(int32_t first, int32_t second, uint32_t mask);
  void RecordRegisterValue(RegisterInfo& info, const TacAddr* operand);
  void ClobberRegister(RegisterInfo& info);
  // keepNonVolatile (after a call): r13 to r31 keep constants and the stack
  // operands whose address was not taken; everything else is emptied.
  void ForgetRegisters(bool keepNonVolatile);
  void ResetRegisters();
  int32_t NextStamp() { return static_cast<int32_t>(++mStampCounter); }

  // ---- Operands
  void LoadTacAddr(const TacAddr* operand, int32_t reg);
  void StoreTacAddr(int32_t rSource, const TacAddr* dest);
  // Records the next instruction as the operand's global or frame
  // reference, so the memory access must follow at once.
  void OperandAddress(const TacAddr* value, int32_t* rDest, int32_t* offset);
  void LoadAddressOf(const TacAddr* value, int32_t reg);
  int32_t AddressIntoNewRegister(const TacAddr* operand);
  void LoadImmediate(int32_t value, int32_t reg);
  void LoadConstant(const TacAddr* value, int32_t reg);
  static bool IsSmallConstant(const TacAddr* operand);

  // ---- 64-bit pairs (high word first in memory)
  void Load64(const TacAddr* source, int32_t hi, int32_t lo);
  void Load64IntoNewRegisters(const TacAddr* source, int32_t* hi, int32_t* lo);
  void Store64(int32_t hi, int32_t lo, const TacAddr* dest);

  void CopyBlock(int32_t rDest, int32_t rSrc, uint32_t bytes);

  // ---- Calls, branch fix-ups and traceback tables (CGPPCCalls.cpp,
  // CGPPCFixups.cpp, CGPPCTraceback.cpp)
  // Loads mArguments into r3-r10, f1-f13 and the parameter area at 24(r1);
  // a structure result's address goes first, in r3.
  void PassArguments(const TacAddr* result);
  // Right after the call instruction: r2 reloaded, the volatile registers
  // and mArguments emptied, the returned value stored into result.
  void AfterCall(const TacAddr* result);
  // Calls an intrinsic with mArguments and stores its result.
  void CallIntrinsic(int32_t intrinsic, const TacAddr* result);
  // The distance to a defined label; else 0, and the branch written next
  // at the current offset waits in a fix-up list for its label.
  int32_t BranchDisplacement(int32_t label, bool conditional);
  // ORs the distance from the branch at branchOffset to target into its
  // displacement field (B form when conditional, else I form).
  void PatchBranch(uint32_t branchOffset, uint32_t target, bool conditional);
  // Gives one far pending conditional branch an island per line.
  void CheckBranchIslands();
  void MakeBranchIsland(uint32_t index);
  // After the epilogue: a zero word and the routine's traceback table.
  void EmitTracebackTable(uint32_t prologueLength, int32_t savedGPRs, int32_t savedFPRs);

  // Internal errors: "failed assertion: " and the message, or the message
  // followed by the type's name.
  static void ReportInternal(const char* message);
  static void ReportInternalType(const char* message, const DataType& type);

  struct LabelPosition {
    int32_t label;
    uint32_t offset;
  };

  // The prologue of a routine is written here when the routine ends.
  class PrologueWriter : public PPCOpWriter {
   public:
    explicit PrologueWriter(CGPPC* owner) : PPCOpWriter(kPrologueBufferSize), mOwner(owner) {}

   protected:
    void BufferFull() override { mOwner->CodeBufferFull(); }

   private:
    CGPPC* mOwner;
  };

  PPCOptions mOptions;
  std::unique_ptr<PrologueWriter> mPrologueWriter;
  SymbolTable* mLocals = nullptr;
  uint32_t mStampCounter = 0;
  std::vector<const TacAddr*> mArguments;
  uint32_t mArgumentSpace = 0;
  RegisterInfo mGPRs[kPPCRegisterCount];
  RegisterInfo mFPRs[kPPCRegisterCount];
  std::vector<LabelPosition> mLabelOffsets;
  std::vector<LabelPosition> mBranchFixups;
  std::vector<LabelPosition> mCondBranchFixups;
  std::vector<uint32_t> mFrameReferences;
  bool mSavesLR = false;
  bool mSavesCR = false;
  const TacAddr* mObjectBase = nullptr;
  int32_t mObjectBaseOffset = 0;
  int32_t mTotalParameterSpace = 0;
  int32_t mFloatParameterCount = 0;
  std::vector<const TacAddr*> mAddressedLocals;

 private:
  void ScanParameters();
  void RecordGlobalReference(const TacAddr* value);
  void RecordFrameReference();
  int32_t ObjectBaseRegister();
  void LoadFloatConstantWord(uint32_t word, int32_t scratchOffset);
  void LoadStringConstant(const QUORstring& text, int32_t reg);
  // Marks a register as taken by a value no operand names, so that loading
  // an object base in between cannot pick it.
  void ClaimRegister(int32_t reg);
  void CopyBlockLoop(int32_t rDest, int32_t rSrc, uint32_t iterations);
  void CopyBlockTail(int32_t rDest, int32_t rSrc, uint32_t bytes);
  void ClearBlock(const TacAddr* dest);

  using ThreeRegisterOp = void (PPCOpWriter::*)(int32_t, int32_t, int32_t);
  void EmitRegisterOperation(const TacLine& line, bool floatBank, ThreeRegisterOp op);
  void EmitImmediateOperation(const TacLine& line, const TacAddr* operand, const TacAddr* constant,
                              ThreeRegisterOp op);
  void EmitPairOperation(const TacLine& line, ThreeRegisterOp lowOp, ThreeRegisterOp highOp, bool reversed);
  void EmitPointerAccess(ThreeRegisterOp dForm, ThreeRegisterOp xForm, int32_t reg, int32_t p,
                         const TacAddr* offset);
  bool AddOffsetToPointer(int32_t p, const TacAddr* offset, int32_t rOther);
  void PeekPair(const TacLine& line, int32_t p);
  void PeekValue(const TacLine& line, int32_t p);
  void PokePair(const TacLine& line);
  bool PokeValue(const TacLine& line);
  void ForgetAliasedOperands();
  void MultiplyPairs(const TacLine& line);
  void CallArithmeticIntrinsic(const TacLine& line, int32_t intrinsic);
  void SwapWord(const TacLine& line, uint32_t size);
  void SwapDoubleWord(const TacLine& line);
  bool KeepsAcrossCall(const TacAddr* operand) const;
  bool SingleValueIsRounded(const RegisterInfo& source) const;

  // ---- Argument passing (CGPPCCalls.cpp); k is the argument's byte
  // offset in the parameter area.
  void PassFloatArgument(const TacAddr* argument, uint32_t k, int32_t floatIndex);
  void PassPairArgument(const TacAddr* argument, uint32_t k);
  void PassStructureArgument(const TacAddr* argument, uint32_t k);
  void PassWordArgument(const TacAddr* argument, uint32_t k);
  void RaiseArgumentSpace(uint32_t bytes);
  // Error 123: a frame offset beyond the 16-bit displacement's reach.
  void ReportFrameTooLarge();

  // ---- Logic, comparisons, conversions, labels, jumps and reference counts
  enum class Relation { kEqual, kNotEqual, kLess, kLessOrEqual };
  void GenerateComparison(const TacLine& line, Relation relation);
  static bool IsSmallUnsignedConstant(const TacAddr* operand);
  int32_t CompareWordOperands(const TacAddr* operand, const TacAddr* other, bool isUnsigned, bool withResult);
  int32_t CompareWords(const TacLine& line, Relation relation, bool isUnsigned);
  int32_t CompareFloats(const TacLine& line);
  void ReadCondition(int32_t d, Relation relation, bool isFloat);
  void ComparePairs(const TacLine& line, Relation relation, ArithmeticClass cls);
  int32_t PairBorrows(int32_t aH, int32_t aL, int32_t bH, int32_t bL, bool swapped, bool isSigned);
  void EmitBitwise(const TacLine& line, ThreeRegisterOp op);
  void EmitShift(const TacLine& line, bool left);
  void ResolveFixups(std::vector<LabelPosition>& fixups, int32_t label, uint32_t offset, bool conditional);
  // bit 0 is cr0's LT, bit 2 its EQ.
  void BranchOnCondition(const TacAddr* label, bool whenSet, int32_t bit);
  void CompareAndBranch(const TacLine& line, const char* name, bool isUnsigned, bool whenSet, int32_t bit);
  void ClearReference(const TacAddr* variable);

  const TacLine* mCurrentLine = nullptr;  // the line being generated

  // ---- Routine frame: incoming parameters, prologue and epilogue
  struct SavedRegisters {
    int32_t gprs = 0;  // r(32-gprs)..r31
    int32_t fprs = 0;  // f(32-fprs)..f31
  };
  void LoadCallerFrame();
  static int32_t CallerAreaDisplacement(int32_t at);
  void TakeFloatParameter(const TacAddr* param, int32_t at);
  void TakePairParameter(const TacAddr* param, int32_t at);
  void TakeStructureParameter(const TacAddr* param, int32_t at);
  void StoreStructureTail(int32_t at, int32_t bytes, int32_t rDest, int32_t o);
  void TakeWordParameter(const TacAddr* param, int32_t at);
  uint32_t LocalsSize() const;
  void LoadReturnValue(const TacAddr* value);
  static int32_t SavedRegisterCount(const RegisterInfo* bank, int32_t lowest);
  bool PatchFrameReferences();
  uint32_t WritePrologue(const SavedRegisters& saved, uint32_t frameSize);
  void AddBaseAnchorImports(uint32_t anchor);
  void WriteEpilogue(const SavedRegisters& saved, uint32_t frameSize);
};
