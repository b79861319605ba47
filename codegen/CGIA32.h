// CGIA32: the IA-32 code generator. Every operand lives in memory (static
// data, the routine's frame or a field of the current object); each line's
// emitter loads what it needs into registers, computes and stores the result
// at once. A register cache remembers which operands a register still holds
// so that straight-line code reuses them. Routines follow the C calling
// convention; handler markers go into the code, and their offsets into the
// routine's storage for the linker's handler table.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "codegen/CodeGenerator.h"
#include "codegen/IA32OpWriter.h"
#include "codegen/LabelSlots.h"
#include "codegen/OperandCategory.h"
#include "codegen/TemporaryLiveness.h"
#include "engine/EngineAssert.h"

// The two generator option bytes of the compile options.
struct IA32Options {
  uint8_t mAlignCallStack = 0;            // ESP 16-byte aligned at every call
  uint8_t mUseSSE2FloatingPointMath = 0;  // Single and Double in XMM registers
  // Not an option byte: set when no debugger reads the frames, whose
  // symbols place every parameter in the locals.
  uint8_t mReadArgumentsInPlace = 0;
};

// Register numbers are the IA-32 encodings.
enum IA32Register : int32_t {
  kNoRegister = -1,
  kEAX = 0,
  kECX = 1,
  kEDX = 2,
  kEBX = 3,
  kESP = 4,
  kEBP = 5,
  kESI = 6,
  kEDI = 7,
};
constexpr int32_t kRegisterCount = 8;
constexpr int32_t kXMMRegisterCount = 8;

// Register schemes: bit r admits register r; any of bits 24 to 31 set makes
// an XMM scheme whose bits 0 to 7 admit XMM registers.
constexpr uint32_t kSelectAnyGPR = 0xCF;
constexpr uint32_t kSelect8BitGPR = 0x0F;
constexpr uint32_t kSelectFunctionResult = 0x01;
constexpr uint32_t kSelectResultPair = 0x05;
constexpr uint32_t kSelectParameterCopy = 0x07;
constexpr uint32_t kSelectAnyXMM = 0xFFFFFFFF;

class CGIA32 : public CodeGenerator, public IA32OpWriter {
 public:
  CGIA32() : IA32OpWriter(&mFunc) {}

  void SetOptions(const IA32Options& options, const SimpleVector<QUORstring>& intrinsicLinkNames);

  void BeginFunction(const QUORstring& name) override;
  void EndFunction() override;
  uint8_t ProcessorFamily() const override { return CompiledUnit::kIA32Family; }
  // Final and inline: the emitters ask it for nearly every jump and link item.
  uint32_t CodeBufferLength() const final { return ENGINE_ASSERT(mFunc) ? mFunc->Length() : 0; }
  void BeginLine(const TacLine& line) override;

#define TAC_OP(number, name) void Generate##name(const TacLine& line) override;
#include "codegen/TacOps.def"

  // How a value of a type is held and moved.
  using Category = OperandCategory;
  static Category CategoryOf(const DataType& type) { return OperandCategoryOf(type.GetMainType()); }

 private:
  // A memory operand: [rm + disp] for mod 1 or 2, [rm] for mod 0 with a
  // base register, the absolute address disp for mod 0 with rm 5. A global
  // records a data link item for the address field.
  struct MemoryOperand {
    int32_t mod;
    int32_t rm;
    int32_t disp;
    const TacAddr* global;
  };
  using RegMemForm = void (IA32OpWriter::*)(int32_t mod, int32_t reg, int32_t rm);
  using RegMemDispForm = void (IA32OpWriter::*)(int32_t mod, int32_t reg, int32_t rm, int32_t disp);
  using RegMemSibForm = void (IA32OpWriter::*)(int32_t mod, int32_t reg, int32_t rm, int32_t scale,
                                               int32_t index, int32_t base);
  using DigitImmForm = void (IA32OpWriter::*)(int32_t mod, int32_t rm, int32_t imm32);
  using DigitMemForm = void (IA32OpWriter::*)(int32_t mod, int32_t rm);
  using DigitMemDispForm = void (IA32OpWriter::*)(int32_t mod, int32_t rm, int32_t disp);
  struct RegMemForms {
    RegMemForm plain;
    RegMemDispForm withDisp;
    RegMemSibForm indexed;
  };
  struct DigitMemForms {
    DigitMemForm plain;
    DigitMemDispForm withDisp;
  };

  // The instruction forms by access, one table for all emitters.
  static const RegMemForms kLoad8, kLoad16, kLoad32, kLoadSingle, kLoadDouble;
  static const RegMemForms kStore8, kStore16, kStore32, kStoreSingle, kStoreDouble;
  static const RegMemForms kAddDouble, kSubDouble, kCompareDouble;
  static const DigitMemForms kFldSingle, kFldDouble, kFstpSingle, kFstpDouble, kPushMem;

  // ---- Internal reports (the engine's reporter, file "CGIA32").
  static void ReportInternal(const char* message);
  static void ReportInternalType(const char* message, const DataType& type);

  // ---- Register cache (CGIA32Registers.cpp)
  static bool IsXMMScheme(uint32_t scheme) { return (scheme & 0xFF000000u) != 0; }
  // Inline: asked on nearly every load and store.
  static bool RegMatchesScheme(int32_t reg, uint32_t scheme) {
    return reg >= 0 && reg < kRegisterCount && (scheme & (1u << reg)) != 0;
  }
  static uint32_t RemoveFromScheme(int32_t reg, uint32_t scheme) {
    if (!ENGINE_ASSERT(reg >= 0 and reg < kRegisterCount)) return scheme;
    return scheme & ~(1u << reg);
  }
  RegisterInfo* Bank(bool xmm) { return xmm ? mXMMRegisters : mRegisters; }
  int32_t NextUseStamp() { return ++mUseClock; }
  // The register that holds the operand, its use stamped. Inline: nearly
  // every load and its tests ask it.
  [[gnu::always_inline]] bool FindCachedRegister(const TacAddr* operand, uint32_t scheme, int32_t& where);
  int32_t AllocateRegister(uint32_t scheme, int32_t preferred);
  // A general register the scheme admits that holds nothing, else kNoRegister.
  int32_t FreeRegister(uint32_t scheme) const;
  // The operand is read after the line: a variable, or a live temporary.
  bool StaysReadable(const TacLine& line, const TacAddr* operand) const;
  void ClaimRegister(RegisterInfo& info) {
    info.ForgetAll();
    info.mUsed = 1;
  }
  void ClaimRegister(int32_t reg) { ClaimRegister(mRegisters[reg]); }
  void ForgetAll();
  void ResetRegisters();
  // Removes the operand from every list of the bank: its memory changed.
  void ForgetOperand(const TacAddr* operand, bool xmm);
  // Keeps only constants and this frame's own operands, which no other
  // code can write while this routine waits in a call.
  void ForgetOperandsOthersMayWrite();
  // Leaves in each register of into only the operands that other holds in
  // the same register: what two ways into one place agree on.
  static void KeepCommonOperands(RegisterInfo* into, const RegisterInfo* other);
  // Per register of a set, a value it holds that a load brings back: after
  // a call on one of two ways, that way reloads them and the join keeps
  // them. With othersMayWrite the registers survive the call, and only
  // values other code may write (not this frame's) are chosen.
  struct SavedValues {
    const TacAddr* held[kRegisterCount] = {};
  };
  SavedValues ValuesToReload(bool othersMayWrite, uint32_t registers) const;
  bool HoldsValues(const SavedValues& saved) const;
  void ReloadValues(const SavedValues& saved);
  void RecordValues(const SavedValues& saved);

  // ---- Operand access (CGIA32Operands.cpp)
  // Inline for a global, whose address the link fills in: most operands
  // the emitters address are the script's globals.
  MemoryOperand AddressOf(const TacAddr* var, int32_t extra, uint32_t baseScheme) {
    if (var->GetStorageClass() == kGlobalDataStorage) return MemoryOperand{kModIndirect, kRmAbsolute, extra, var};
    return LocalAddressOf(var, extra, baseScheme);
  }
  // A variable of the frame or a field of the current object.
  MemoryOperand LocalAddressOf(const TacAddr* var, int32_t extra, uint32_t baseScheme);
  static MemoryOperand Based(int32_t base, int32_t disp);
  static MemoryOperand Indirect(int32_t base) { return MemoryOperand{0, base, 0, nullptr}; }
  // Inline: every load and store of a variable passes here.
  void EmitRegMem(const RegMemForms& form, int32_t reg, const MemoryOperand& m) {
    if (m.mod == kModIndirect && m.rm != kRmAbsolute) {
      (this->*form.plain)(m.mod, reg, m.rm);
      return;
    }
    (this->*form.withDisp)(m.mod, reg, m.rm, m.disp);
    if (m.global != nullptr) RecordGlobalReference(m.global, -4);
  }
  void EmitRegMemIndexed(const RegMemForms& form, int32_t reg, int32_t base, int32_t index);
  void EmitDigitMem(const DigitMemForms& form, const MemoryOperand& m);
  void RecordGlobalReference(const TacAddr* var, int32_t delta);
  // A constant that goes into an instruction as a plain 32-bit immediate.
  // Inline: asked of nearly every operand, most of them no constant.
  static bool IsPlainImmediate(const TacAddr* operand) {
    return operand->IsConstant() && IsPlainImmediateType(operand->mType.GetMainType());
  }
  static bool IsPlainImmediateType(MainType type) { return type < kQtyMainTypes && kPlainImmediateTypes.of[type]; }
  struct MainTypeFlags {
    bool of[kQtyMainTypes];
  };
  static const MainTypeFlags kPlainImmediateTypes;
  // Sets the flags as CMP reg, value does, in the shortest form.
  void CompareWithImmediate(int32_t reg, int32_t value);
  void LoadImmediate(int32_t reg, int32_t value);
  int32_t LoadTacAddr(const TacAddr* operand, uint32_t scheme);
  void StoreTacAddr(int32_t reg, const TacAddr* dest);
  // The lines whose emitter ends by storing the result from a register,
  // followed by one that starts by loading it as its opA, or loads it as
  // its opB after opA (whose register copy is then found), and whose result
  // nothing else reads.
  // Inline: asked of every line, and most operations never end so.
  bool ResultStaysInRegister(const TacLine& line) const {
    return MayStoreResultLast(line.op) && NextLineMayTakeResult(line) && StoredResultStaysInRegister(line);
  }
  // The Return's jump after the line takes the value into EAX, or the next
  // line reads the result, a temporary: most results fail both.
  bool NextLineMayTakeResult(const TacLine& line) const {
    const TacLine* next = line.next;
    return next != nullptr && (line.result == mReturnInEAX || (line.result->IsTemporary() &&
                                                               (next->opA == line.result || next->opB == line.result)));
  }
  // The operations whose emitters may end by storing the result from a
  // register.
  static bool MayStoreResultLast(uint8_t op) {
    switch (op) {
      case TacOp::Add:
      case TacOp::Sub:
      case TacOp::Mul:
      case TacOp::CmpEQ:
      case TacOp::CmpNE:
      case TacOp::CmpLT:
      case TacOp::CmpLE:
      case TacOp::Move:
      case TacOp::Peek:
        return true;
      default:
        return IsCallOp(op);
    }
  }
  // Asked once NextLineMayTakeResult holds.
  bool StoredResultStaysInRegister(const TacLine& line) const;
  // The result is compared with a constant at once, only the jump after
  // reading the flags, and read first thing on both ways: by the line after
  // the jump, which loads it first, and past the label that the jump alone
  // leads to by the one argument of a call. Nothing else reads it, so each
  // way finds it in the register.
  bool ReadOnBothWaysOfItsTest(const TacLine& line) const;
  // Any register but the one that holds operand when that is the line
  // before's unstored result: loading another operand first must not take
  // it. Inline: most operands are no such result.
  uint32_t SchemeSparing(const TacAddr* operand) {
    return operand == mHeldResult ? SchemeSparingHeldResult() : kSelectAnyGPR;
  }
  uint32_t SchemeSparingHeldResult();
  // Asked of every line: the first tests, which turn most lines away, are
  // inline.
  // The x87 lines whose emitter ends by popping the result, followed by a
  // Move of that result alone to a variable of its type.
  bool FloatResultGoesToNextMove(const TacLine& line) const {
    return line.next != nullptr && line.next->op == Move && line.result->mType.IsFloat() &&
           NextMoveTakesFloatResult(line);
  }
  bool NextMoveTakesFloatResult(const TacLine& line) const;
  bool ConvertedIntegerStaysOnStack(const TacLine& line) const {
    return line.op == Convert && ConvertedIntegerPushedNext(line);
  }
  bool ConvertedIntegerPushedNext(const TacLine& line) const;
  // A product of the Int32 on the x87 stack and a constant that every Int32
  // scales exactly, which the next line alone reads first or, adding or
  // multiplying, second.
  bool ExactProductStaysOnStack(const TacLine& line) const {
    return line.opA == mX87Top && ProductOfStackTopIsExact(line);
  }
  bool ProductOfStackTopIsExact(const TacLine& line) const;
  void SignExtendRegister(int32_t reg, int32_t size);
  void RederiveSmallInteger(int32_t reg, MainType type);
  int32_t LoadAddressOf(const TacAddr* operand, uint32_t scheme);
  void AllocateRegisterPair(int32_t& high, int32_t& low, uint32_t scheme);
  void LoadTacAddr64(const TacAddr* operand, int32_t& high, int32_t& low, uint32_t scheme);
  void StoreTacAddr64(int32_t high, int32_t low, const TacAddr* dest);
  void PushFloatTacAddr(const TacAddr* operand);
  void PushFloatConstant(const ConstantValue& value, bool isDouble);
  // ---- Floating-point constants (CGIA32Constants.cpp)
  // The link name of the value's datum, made on its first use in the unit.
  QUORstring FloatConstantDatum(uint32_t low, uint32_t high, bool isDouble);
  // The form (the Single's or the Double's) applied to the constant's datum.
  void EmitFloatConstant(DigitMemDispForm single, DigitMemDispForm dbl, const ConstantValue& value,
                         bool isDouble);
  // The SSE2 form with an XMM register and the Double's datum.
  void EmitDoubleConstant(RegMemDispForm form, int32_t reg, const ConstantValue& value);
  void PopFloatTacAddr(const TacAddr* operand);
  // Leaves the line's result in ST(0) for the next line (mX87Top).
  void KeepOnX87Stack(const TacLine& line);
  void PushTacAddr(const TacAddr* operand);
  void PushTacAddr64(const TacAddr* operand);
  void PushStructure(const TacAddr* operand);
  int32_t LoadConstant(const TacAddr* constant, int32_t reg);
  void LoadFromMemory(const TacAddr* operand, int32_t reg, uint32_t scheme);

  // ---- Frame (CGIA32Frame.cpp)
  uint32_t LocalsSize() const;
  // Where a local lies from EBP.
  int32_t LocalDisplacement(const TacAddr* var) const {
    return -(var->GetOffset() + static_cast<int32_t>(var->mType.StorageSize() + mCatchSlotBytes));
  }
  void CopyParameters();
  // The bytes of the arguments the caller pushed.
  uint32_t ArgumentAreaSize() const;
  void ReadRoutineAhead(const TacLine& entry);
  // The routine's Function result when every normal way out is a Return
  // whose jump can bring it in EAX, no store or load between: the value's
  // every write is followed by a jump to one label, from which the normal
  // flow reaches the end only through labels and a handler's jump over its
  // code, and nothing else jumps there but the stack check. Null otherwise.
  const TacAddr* ReturnKeptInEAX(const TacLine& entry, const TacLine& body, int32_t& returnLabel) const;
  // Fixes the frame's layout from the registers the body used and its
  // outgoing area; after that the body may use no further saved register.
  void DecideFrame();
  // Return value, saved registers, EBP and the return; its start is where
  // a later jump back to it lands.
  void EmitRoutineTail(const TacAddr* result);
  // RET, the arguments popped first where the routine pops its own.
  void ReturnToCaller();
  // Each Jump line's JMP to a tail no longer than itself becomes that tail.
  void CopyShortTailIntoJumps(uint32_t headLength);
  void SaveRegistersInFrame(const bool saved[3], uint32_t frameSize);
  void RestoreFrameFromEBP(const bool saved[3], uint32_t frameSize);
  // Inline: asked of every frame operand, and a routine has few homes.
  const int32_t* ArgumentHome(const TacAddr* param) const {
    for (const ArgumentHomeEntry& home : mArgumentHomes) {
      if (home.param == param) return &home.disp;
    }
    return nullptr;
  }
  void LoadReturnValue(const TacAddr* value);

  // ---- Calls (CGIA32Calls.cpp)
  void PushArguments(const TacAddr* result);
  uint32_t PushedArgumentBytes(bool structureResult) const;
  uint32_t ArgumentBlockBytes(bool structureResult) const;
  // ESP back to where the prologue left it, EBP - K: K is known once the
  // body has decided which registers to save, so the field is patched then.
  void ReloadStackPointer();
  void PatchStackReloads(UnitStorage* body, uint32_t frameBytes);
  bool ArgumentsAreWords() const;
  void StoreArgumentsInPlace();
  void BringStackPointerToFrame();
  bool LeavesItsArguments(const TacLine& call) const;
  void RestoreStackAfterCall();
  void StoreCallResult(const TacAddr* result);
  void EmitIntrinsicCall(int32_t intrinsic, const TacAddr* result);
  // One argument, no result.
  void EmitIntrinsicCallWith(int32_t intrinsic, const TacAddr* argument);
  void CallIntrinsicWith(int32_t intrinsic, const TacLine& line);
  // leavesArguments: the callee returns with its arguments still pushed
  // (the C convention), so ESP is known without a reload.
  void FinishCall(const TacAddr* result, bool leavesArguments);

  // ---- Data movement (CGIA32Moves.cpp)
  void EmitBlockCopy(int32_t rDest, int32_t rSrc, uint32_t bytes, uint32_t scheme);
  void ClearStructure(const TacAddr* dest);
  bool ClearIsOverwritten(const TacLine& clear) const;
  bool StoresConstantInPlace(const TacLine& line) const;
  void EmitOffsetForm(const RegMemForms& form, int32_t value, int32_t pointer, const TacAddr* offset,
                      uint32_t scheme);
  void EmitFloatThroughPointer(const DigitMemForms& form, int32_t pointer, const TacAddr* offset);
  void Peek64(const TacLine& line);
  void Poke64(const TacLine& line);
  void AddOffsetToPointer(int32_t pointer, const TacAddr* offset, uint32_t scheme);

  // ---- Arithmetic (CGIA32Arithmetic.cpp)
  // immediate (may be null) is the form for a constant opB, fromMemory
  // (may be null) the one for an opB read where it lies.
  void EmitBinary32(const TacLine& line, RegMemForm op, DigitImmForm immediate, RegMemDispForm fromMemory = nullptr);
  // An integer Add or Sub in all its forms: a variable that is also an
  // operand is updated where it lies when no register holds it, be it the
  // line's result or the next Move's target (that Move then emits nothing).
  using DigitMemImmForm = void (IA32OpWriter::*)(int32_t mod, int32_t rm, int32_t disp, int32_t imm);
  struct IntegerUpdate {
    RegMemForm inRegister;
    DigitImmForm immediate;
    RegMemDispForm fromMemory;
    RegMemDispForm intoMemory;
    DigitMemImmForm immediateIntoMemory;
    bool commutes;
  };
  static const IntegerUpdate kIntegerAdd, kIntegerSub;
  void EmitAddOrSub32(const TacLine& line, const IntegerUpdate& forms);
  // A 64-bit variable plus or minus an operand, which the Move after takes
  // back: the low and high words added (subtracted) into its memory.
  bool EmitAddOrSub64InPlace(const TacLine& line, const IntegerUpdate& forms, RegMemDispForm highIntoMemory);
  // An Int32 converted to Int64 that the next line, a 64-bit sum, alone
  // reads: the sum loads the Int32 sign-extended and the Convert makes no
  // code.
  bool WidensForNextSum(const TacLine& line) const;
  const TacAddr* VariableUpdatedInPlace(const TacLine& line, const IntegerUpdate& forms) const;
  // A word variable of the frame or a global that no register holds.
  bool LiesInMemoryOnly(const TacAddr* operand);
  void EmitBinary64(const TacLine& line, RegMemForm low, RegMemForm high);
  // ST(0) op operand, as the three forms of one x87 operation reach it.
  struct X87Operation {
    void (IA32OpWriter::*popping)();  // both operands on the stack
    DigitMemDispForm singleDisp;
    DigitMemDispForm doubleDisp;
  };
  static const X87Operation kX87Add, kX87Sub, kX87Mul, kX87Div;
  void EmitBinaryFloat(const TacLine& line, RegMemForm sse2, const X87Operation& x87);
  // A Double sum or difference of Doubles, computed by the x87 and, in an
  // XMM register, by SSE2, whose one rounding gives the x87's two-rounding
  // result in all but rare cases: the register goes on when both agree,
  // else takes the x87's. Later lines wait for the short SSE2 latency, not
  // for the x87's store and reload, yet every result is the x87's.
  bool IsCheckedSSE2Line(const TacLine& line) const;
  void EmitCheckedSSE2Float(const TacLine& line, const RegMemForms& sse2, const X87Operation& x87);
  // Applies the operation to ST(0) and the operand without loading it
  // first; false (nothing emitted) for an operand that must be loaded.
  bool ApplyX87ToOperand(const X87Operation& x87, const TacAddr* operand);
  void EmitBitwise(const TacLine& line, RegMemForm op);
  void EmitDivide(const TacLine& line, bool remainder);
  void EmitShift(const TacLine& line, bool left);

  // ---- Comparisons and conversions (CGIA32Compare.cpp)
  void EmitCompare(const TacLine& line);
  // An equality test against 0 of the Boolean whose flags the line before
  // left (mPreviousLineFlags).
  bool TestsFlagsOfLineBefore(uint8_t op, const TacAddr* left, const TacAddr* right) const;
  void EmitCompare64(const TacLine& line, ArithmeticClass category);
  void EmitCompareFloat(const TacLine& line);

  // ---- Jumps (CGIA32Jumps.cpp)
  // The jump to the label (threaded, see ThreadedLabel) is emitted next: a
  // forward one adds the registers' operands to what the label finds.
  int32_t JumpDisplacement(int32_t label, int32_t opcodeLength);
  // Where the code from line on leads while it does nothing on this way:
  // past labels, unconditional jumps (a handler's over its marker
  // included) and tests against 0 of a value a register holds as 0. The
  // last label passed, or label when there is none.
  static constexpr int32_t kNoLabel = INT32_MIN;
  int32_t OnwardLabel(const TacLine* line, int32_t label) const;
  // The label a jump to label goes straight on to; its count of jumps
  // moves along.
  int32_t ThreadedLabel(int32_t label);
  // Some register holds the operand together with a zero constant.
  bool HoldsZero(const TacAddr* operand) const;
  // A way to the label not yet reached, with what the registers hold now.
  struct LabelState;
  void RecordArrival(LabelState& state);
  // Counts the jumps to each label and its definitions in the routine the
  // liveness was just built for.
  void CountLabelUses();
  // The registers at a label hold what every way to it agrees on, when all
  // of them are known: its jumps all came before it, and the flow from the
  // line before; else nothing.
  void EnterLabel(int32_t label);
  // A jump within one emitter's sequence: the position of its displacement
  // field, patched to land at the current end by PatchLocalJump, where the
  // ESP depths of the jump and of the flow there meet.
  uint32_t LocalJumpFieldPosition();
  void PatchLocalJump(uint32_t fieldPosition);
  void EmitConditionalJump(const TacLine& line, IA32Condition condition);
  // The jump of an IfEQI or IfNEI line that tests the Boolean the line
  // before computed, taken on the flags that computation left; false when
  // the line is not such a test.
  bool JumpOnComparisonFlags(const TacLine& line);
  // An IfEQI or IfNEI line that tests boolean against 0.
  static bool TestsForZero(const TacLine& jump, const TacAddr* boolean);
  // A conditional jump to the label; one back to a loop's head takes its
  // carried values along (see CGIA32LoopCarry.cpp).
  void JumpIfToLabel(IA32Condition condition, int32_t label);
  // The comparison's Boolean is needed only as flags: the next line jumps
  // on them and nothing else reads it.
  bool OnlyFlagsNeeded(const TacLine& comparison) const;

  // ---- Values carried round loops (CGIA32LoopCarry.cpp)
  static constexpr int32_t kCarriedValues = 3;
  // Doubles carried in XMM registers besides.
  static constexpr int32_t kCarriedDoubles = 2;
  // Those and the callee-saved registers that keep what the flow brings.
  static constexpr int32_t kCarriedSlots = kCarriedValues + kCarriedDoubles + 3;
  struct CarriedValue {
    int32_t reg;
    const TacAddr* operand;
    bool xmm = false;
  };
  struct LabelUses;
  static bool IsReloadable(const TacAddr* operand);
  // A Double variable that a load brings back into an XMM register.
  static bool IsReloadableDouble(const TacAddr* operand);
  static uint32_t XMMScheme(int32_t reg) { return 0xFF000000u | (1u << reg); }
  static bool IsLoopHead(const LabelUses* uses, bool fallsThrough, int32_t jumpsSeen);
  // The words (or with doubles the Doubles) a loop's lines read most into
  // registers, at most capacity of them.
  int32_t CarriedCandidates(const LabelUses& uses, bool doubles, const TacAddr** into, int32_t capacity) const;
  static bool WrittenInLoop(const LabelUses& uses, const TacAddr* operand);
  // Promises the head's values and loads those the flow does not bring.
  void EnterLoopHead(LabelState& state, const LabelUses& uses);
  bool CarriedValuesHeld(const LabelState& state) const;
  // Before a jump to the label: a loop head's values not held are loaded.
  void BringCarriedValues(int32_t label);
  void BringCarriedBank(const LabelState& state, bool xmm);

  // ---- Reference counting (CGIA32RefCount.cpp)
  // The field of a jump taken when the line's opA is Nil, for LandPastCall,
  // which keeps what the registers hold on both ways; kNoLocalJump when the
  // jump goes on to where the code after the line leads on that way.
  static constexpr uint32_t kNoLocalJump = 0;
  uint32_t JumpPastIfNil(const TacLine& line);
  void LandPastCall(uint32_t jumpField);

  // ---- Markers (CGIA32Markers.cpp)
  void RecordMarker(uint32_t markerStart);
  void EmitTryRegionMarker(uint32_t kind);
  // The exit handler of a routine with nothing to release, the last code
  // before its end: it passes the exception on from its slot. The routine's
  // tail is placed before it, so the body's last Return falls into the
  // tail and the handler lies behind the RET.
  static bool IsBareExitHandler(const TacLine& line);
  // Whether a handler's catch variable lies beyond the reach of its
  // record's 16-bit displacement.
  bool HasFarCatchVariable(const TacLine& entry) const;

  // ---- Inline element access (CGIA32ArrayElements.cpp)
  // The element kind of a one-dimensional array, else kNoArrayElementKind.
  static int32_t OneDimensionKind(const TacAddr* array);
  static bool IsInlineSlotAccess(const TacAddr* array, int32_t slot, uint8_t callOp);
  // The line is the table Peek of such an array's element access or upper
  // bound, whose slot temporary only its call reads: the access is noted
  // and its Peeks emit nothing.
  bool StartsInlineElementAccess(const TacLine& line);
  bool AbsorbsElementAccessPeek(const TacLine& line);
  bool ArgumentsFitInlineAccess(const TacAddr* array, int32_t slot) const;
  // The call line of the noted access: the fast way, then the slot call.
  void GenerateElementAccess(const TacLine& call);
  void EmitElementSlotCall(const TacAddr* array, int32_t slot, const TacAddr* result);
  int32_t ElementBaseRegister(const TacAddr* array, const TacAddr* index) const;
  // EBX, ESI or EDI when it holds the operand, else kNoRegister.
  int32_t CalleeSavedHolding(const TacAddr* operand) const;
  // Where a narrow access puts the buffer's address: over the array in its
  // base register, or in a free register when the array stays elsewhere.
  int32_t ElementBufferRegister(const TacAddr* array, bool valueInEAX, int32_t baseRegister) const;
  void EmitElementFastWay(const TacAddr* array, int32_t slot, std::vector<uint32_t>& slowFields,
                          int32_t baseRegister, int32_t buffer);
  void JumpToSlowWay(IA32Condition condition, std::vector<uint32_t>& slowFields);
  void StoreElementWords(const TacAddr* value, int32_t element);

  // ---- Nil-object call (CGIA32NilCall.cpp)
  // A call of the nil-object entry without arguments or result: the
  // registers survive it, so the nil test's label merge keeps them.
  bool IsKeepingNilCall(const TacLine& line) const;
  void EmitKeepingNilCall();
  // The caller-saved registers that hold operands, which the call keeps.
  uint32_t RegistersNilCallKeeps() const;
  void CallNilEntryKeeping(uint32_t kept);
  // An IfNEI of an object against 0 whose label follows right after its
  // nil-object call: the test jumps to that call placed cold, and the usual
  // way falls through.
  bool IsColdNilTest(const TacLine& line) const;
  void EmitColdNilTest(const TacLine& line);
  // The test is all the code of a loop head, of a value the head carries.
  bool NilTestLeadsLoop(const TacLine& line, int32_t testStart) const;
  // What the flow knows of the operand that passed a nil test: a line that
  // writes it, or may, or a label other than the test's own forgets it.
  void FollowTestedOperand(const TacLine& line);
  bool AllWaysTested(int32_t label);

  // ---- Cold ways (CGIA32ColdWays.cpp)
  // Code run only when a test fails, an element access's slot call or a
  // nil-object call, waiting to be placed behind the next unconditional
  // jump; it jumps back to join.
  struct ColdWay {
    std::vector<uint32_t> entries;  // fields of the jumps that lead to it
    uint32_t join = 0;
    uint32_t sourceLine = 0;
    int32_t stackDepth = 0;
    const TacAddr* objectBase = nullptr;
    int32_t objectBaseOffset = 0;
    // The slot call, when array is set: its arguments, the index to load
    // into indexRegister (when set) and the values to reload after it.
    const TacAddr* array = nullptr;
    int32_t slot = 0;
    const TacAddr* result = nullptr;
    SimpleVector<const TacAddr*> arguments;
    const TacAddr* index = nullptr;
    int32_t indexRegister = kNoRegister;
    SavedValues saved;
    // Else, when yields is set, the yield entry's call, after which the
    // registers get back saved and the XMM registers savedXMM.
    bool yields = false;
    SavedValues savedXMM;
    // Else the nil-object call, keeping these registers.
    uint32_t keptRegisters = 0;
  };
  // Notes the way, which goes back to the current end, in the current frame state.
  void DeferColdWay(ColdWay& way, uint32_t sourceLine);
  // Lines whose code the waiting ways must come before: handler records,
  // which would change the handler a raise from them finds, and the end.
  static bool PlacesColdWaysBefore(const TacLine& line);
  // Places the waiting ways here, with a jump over them unless the flow
  // ended in a jump; what the flow knows stays as it was.
  void EmitColdWays();
  void EmitColdWay(const ColdWay& way);

  // ---- Loop yield (CGIA32Yield.cpp)
  void EmitLoopYield(const TacLine& line);
  // Leaves in the registers only what they hold again after the yield's
  // call when the way of the call loads saved and savedXMM.
  void KeepWhatTheYieldBringsBack(SavedValues& saved, SavedValues& savedXMM);
  void EmitYieldCall(const ColdWay& way);

  // ---- Passes (CGIA32Passes.cpp)
  static bool IsPassJump(const TacLine& line);
  // The routine's pass head, and whether it needs the slot of ESP at the
  // pass's base: some call may remove its own arguments.
  void ReadPassesAhead(const TacLine& entry);
  int32_t PassBaseSlot() const;
  void EnterPassHead();
  void StorePassBase();
  // The code emitted so far ends at the pass head: its stack check is the
  // head's first code, which passes make themselves.
  bool AtPassHead() const;
  // At the label past the head's leading test, which every pass has made
  // already: it becomes where passes go on, expecting the registers' frame
  // values as they are here, when nothing but the head's check and that
  // test lies between.
  void EnterPassResume(LabelState& state);
  // A Label that names the routine is its second entry, where its own calls
  // enter with a frame of their own past the head's leading test: a copy of
  // the prologue, whose frame size is patched at the end.
  void EnterSecondEntry();
  // Falling from the second entry into the label after it, the frame values
  // that the jumps there left in registers are loaded, so the label keeps
  // them.
  void BringArrivedValues(int32_t label);
  void CallSecondEntry();
  // The copy of the prologue holds when the head is that alone, without
  // saved registers, parameter copies or a large frame's check: the own
  // calls enter there, else at the head.
  void PatchSecondEntry(uint32_t headLength, uint32_t frameBytes);
  // ESP back to where the frame's calls start: EBP - K, or in a routine
  // with passes the current pass's base.
  void ReloadFrameBottom();
  void EmitPassJump(const TacLine& line);
  void PatchPasses(UnitStorage* body, uint32_t frameBytes);

  // ---- Stack check (CGIA32StackCheck.cpp)
  // The check whose result only the IfNEI after it tests, jumping to a
  // label still ahead: ESP is compared with the run time's limit word, and
  // only below it a branch leads to the call, placed behind the routine.
  bool IsInlineStackCheck(const TacLine& line) const;
  void EmitInlineStackCheck(const TacLine& line);
  void CompareESPWithStackLimit();
  // In the head of a checked routine with a large frame, just after the
  // frame is allocated: the branch to the exit that EmitLargeFrameExit
  // places behind the epilogue.
  void CheckLargeFrame(uint32_t frameBytes);
  void EmitLargeFrameExit();
  // The calls behind the epilogue; the body starts at bodyStart.
  void EmitStackCheckCalls(uint32_t bodyStart);

  IA32Options mOptions;
  SymbolTable* mLocals = nullptr;
  // Per label of the routine: its definitions and the lines that jump to
  // it, by the label's slot (UsesOf, FindUses).
  struct LabelUses {
    bool named = false;                   // a line names the label
    int32_t definitions = 0;
    int32_t jumps = 0;
    const TacLine* definition = nullptr;  // the first
    const TacLine* lastJump = nullptr;    // in line order
    bool handlerJumps = false;            // a handler's record jumps to it
  };
  LabelUses& UsesOf(int32_t label) {
    uint32_t slot = mLabelSlots.Add(label);
    if (slot >= mLabelUseSlots.size()) mLabelUseSlots.resize(slot + 1);
    LabelUses& uses = mLabelUseSlots[slot];
    uses.named = true;
    return uses;
  }
  // Null: no line names it. Inline, as DefinedLabel: every jump and label
  // asks them several times.
  const LabelUses* FindUses(int32_t label) const {
    uint32_t slot = mLabelSlots.Find(label);
    if (slot >= mLabelUseSlots.size() || !mLabelUseSlots[slot].named) return nullptr;
    return &mLabelUseSlots[slot];
  }
  // Made from the routine's labels by CountLabelUses; both label tables
  // are indexed by it.
  LabelSlots mLabelSlots;
  std::vector<LabelUses> mLabelUseSlots;
  // For a label not yet reached, the jumps emitted so far with the operands
  // all of them left in the registers, under which object base.
  struct LabelArrivals {
    int32_t jumps = 0;
    int32_t stackDepth = 0;
    RegisterInfo held[kRegisterCount];
    const TacAddr* objectBase = nullptr;
    int32_t objectBaseOffset = 0;
    // What every way recorded had seen pass its nil test, or null.
    const TacAddr* testedNonNil = nullptr;
  };
  // The ways recorded arrived under the object base in force now (fields
  // under another base are other values).
  bool UnderCurrentObjectBase(const LabelArrivals& arrivals) const;
  // What the routine being generated knows of a label: its code offset once
  // defined (the first definition holds), the positions of the displacement
  // fields of forward jumps still to patch, and the arrivals, if any.
  // Slots are kept from routine to routine, so a label costs no allocation.
  struct LabelState {
    uint32_t routine = 0;  // the mLabelRoutine it was last made fresh in
    bool defined = false;
    int32_t offset = 0;
    std::vector<int32_t> fixups;
    bool arriving = false;
    LabelArrivals arrivals;
    // A loop head's promise to the jumps back to it.
    int32_t carriedCount = 0;
    CarriedValue carried[kCarriedSlots];
    // A head whose code is a nil test of a carried value: a jump back on
    // which that value passed the test already lands behind it.
    const TacAddr* testedOnEntry = nullptr;
    int32_t pastTest = 0;
  };
  // Inline once the routine has made the state fresh.
  LabelState& StateOf(int32_t label) {
    uint32_t slot = mLabelSlots.Add(label);
    if (slot < mLabelStates.size() && mLabelStates[slot].routine == mLabelRoutine) return mLabelStates[slot];
    return FreshState(slot);
  }
  // The slot's state, made fresh for the routine (and room made) if it is not yet.
  LabelState& FreshState(uint32_t slot);
  // The label's state once the routine has defined it, else null.
  const LabelState* DefinedLabel(int32_t label) const {
    uint32_t slot = mLabelSlots.Find(label);
    if (slot >= mLabelStates.size()) return nullptr;
    const LabelState& state = mLabelStates[slot];
    return state.routine == mLabelRoutine && state.defined ? &state : nullptr;
  }
  void ForgetLabels();
  std::vector<LabelState> mLabelStates;
  // Counts the routines begun; a state of an earlier one is no state.
  uint32_t mLabelRoutine = 0;
  uint32_t mLabelsAwaitingPatch = 0;
  // The line before ended in an unconditional jump.
  bool mEndedInJump = false;
  // The registers at the jump of JumpPastIfNil.
  RegisterInfo mHeldPastNil[kRegisterCount];
  const TacAddr* mObjectBase = nullptr;
  int32_t mObjectBaseOffset = 0;
  int32_t mUseClock = 0;
  RegisterInfo mRegisters[kRegisterCount];
  RegisterInfo mXMMRegisters[kXMMRegisterCount];
  SimpleVector<const TacAddr*> mArguments;
  SimpleVector<const TacAddr*> mParameters;
  // How far ESP lies below where the prologue left it: the bytes a
  // C-convention callee left pushed. Where ways with other depths meet it
  // is unknown, and the next call reloads ESP first.
  static constexpr int32_t kStackDepthUnknown = -1;
  int32_t mStackDepth = 0;
  // The ESP depth at each local jump not patched yet.
  struct LocalJumpDepth {
    uint32_t field;
    int32_t depth;
  };
  std::vector<LocalJumpDepth> mLocalJumpDepths;
  uint32_t mPushedBytes = 0;
  // The largest argument block stored at ESP: the frame's outgoing area.
  uint32_t mOutgoingBytes = 0;
  // The displacement fields of the routine's ESP reloads, in body offsets.
  std::vector<uint32_t> mStackReloadFields;
  // Link names of the routines of this unit known to leave their
  // arguments (the C convention): those generated, and the one under way.
  std::unordered_set<const TacAddr*> mRoutinesLeavingArguments;
  // The layout below EBP, once decided.
  struct FrameShape {
    bool decided = false;
    uint32_t frameSize = 0;  // locals and padding
    bool saved[3] = {false, false, false};
    uint32_t savedCount = 0;
    uint32_t outgoing = 0;
  };
  FrameShape mFrame;
  // The tail was emitted ahead of a bare exit handler, at mTailStart; it
  // ends at mTailEnd.
  bool mTailEmitted = false;
  uint32_t mTailStart = 0;
  uint32_t mTailEnd = 0;
  // Where the body's Jump lines put their JMP, in body offsets.
  std::vector<uint32_t> mLineJumps;
  // The FunctionBody line's result, known from the look-ahead.
  const TacAddr* mFunctionResult = nullptr;
  // See ReturnKeptInEAX; the jumps to mReturnLabel load it into EAX.
  const TacAddr* mReturnInEAX = nullptr;
  int32_t mReturnLabel = 0;
  // Parameters of the routine under way read where the caller pushed them,
  // with their displacement from EBP.
  struct ArgumentHomeEntry {
    const TacAddr* param;
    int32_t disp;
  };
  std::vector<ArgumentHomeEntry> mArgumentHomes;
  int32_t mCallingConvention = 0;
  static constexpr uint32_t kNoLargeFrameBranch = 0;
  uint32_t mLargeFrameBranch = kNoLargeFrameBranch;  // end of the head's branch field
  // A comparison leaves its Boolean result here with the flags that hold
  // it: result is 1 exactly when the condition holds. BeginLine moves it to
  // the "previous line" pair, so only the next line can use the flags.
  struct ComparisonFlags {
    const TacAddr* result = nullptr;
    IA32Condition condition = kConditionEqual;
  };
  ComparisonFlags mFlags;
  ComparisonFlags mPreviousLineFlags;
  // The routine whose lines are being generated, for Clear lines and
  // results that need no store.
  TemporaryLiveness mLiveness;
  // The line's result when only the next line reads it and takes it from
  // the register the store would write: StoreTacAddr writes no memory.
  const TacAddr* mUnstoredResult = nullptr;
  // The line before's unstored result, which lives in a register only.
  const TacAddr* mHeldResult = nullptr;
  // A floating result that only the next line, a Move of the same type,
  // reads goes straight to that Move's destination (the one store rounds it
  // as the Move's would), and the Move emits nothing.
  const TacAddr* mRedirectedResult = nullptr;
  const TacAddr* mRedirectTarget = nullptr;
  const TacLine* mAbsorbedMove = nullptr;
  // An Int32 converted to Double is exact on the x87 stack already; when the
  // next line alone reads it, as the operand it pushes first, it stays there
  // (mX87Top) instead of a store and a load.
  const TacAddr* mConvertKeptOnStack = nullptr;
  // The Convert that WidensForNextSum, until its next line.
  const TacLine* mWidening = nullptr;
  // Such an Int32 times a constant that keeps it exact (a Double of at most
  // 22 significant bits, far from overflow and the denormals) stays there
  // too: the store would not change it.
  const TacAddr* mProductKeptOnStack = nullptr;
  const TacAddr* mX87Top = nullptr;
  const TacLine* mX87TopReader = nullptr;
  // Per inline stack check, in body offsets: the field of its branch, where
  // the body goes on and the label its IfNEI jumps to; that IfNEI emits
  // nothing.
  struct StackCheckCall {
    uint32_t branchField;
    uint32_t resume;
    int32_t raisedLabel;
  };
  std::vector<StackCheckCall> mStackCheckCalls;
  // The label passes jump back to (kNoLabel: none), where the code after
  // the head's stack check starts (kNoPassCheck: the check is not the head's
  // first code), and per pass the field of its ESP decrement, in body
  // offsets, with the depth it starts from.
  int32_t mPassHead = kNoLabel;
  bool mPassBaseSlot = false;
  // The label past the head's test that the passes name, and whether they
  // go on there (kNoLabel, false: none, or they go back to the head).
  int32_t mPassResume = kNoLabel;
  bool mPassResumes = false;
  // The second entry's label (kNoLabel: none), the routine's link name,
  // the body offsets of the entry and its frame size field, the fields of
  // the own calls, and whether the flow falls from the entry's code.
  int32_t mSecondEntryLabel = kNoLabel;
  const TacAddr* mOwnName = nullptr;
  uint32_t mSecondEntry = 0;
  uint32_t mSecondEntryFrameField = 0;
  std::vector<uint32_t> mOwnCallFields;
  bool mInSecondEntry = false;
  static constexpr uint32_t kNoPassCheck = ~0u;
  uint32_t mPassCheckResume = kNoPassCheck;
  // 4 when the locals start one word lower, under the slot through which
  // the run time hands over an exception whose catch variable lies beyond
  // a handler record's reach; else 0.
  uint32_t mCatchSlotBytes = 0;
  struct PassField {
    uint32_t decrementField;
    int32_t depth;
  };
  std::vector<PassField> mPassFields;
  const TacLine* mAbsorbedStackTest = nullptr;
  // The element access whose call is still ahead; its slot offset.
  struct ElementAccess {
    const TacLine* slotPeek = nullptr;
    const TacLine* call = nullptr;
    int32_t slot = 0;
  };
  ElementAccess mElementAccess;
  std::vector<ColdWay> mColdWays;
  // The next line is the nil-object call that EmitColdNilTest placed cold.
  bool mNilCallPlacedCold = false;
  // The label line of the loop head entered last in this routine.
  const TacLine* mEnteredLoopHead = nullptr;
  // The operand the flow has seen pass a nil test, unchanged since; the
  // test's label.
  const TacAddr* mTestedNonNil = nullptr;
  int32_t mTestedNonNilLabel = 0;
};

inline bool CGIA32::FindCachedRegister(const TacAddr* operand, uint32_t scheme, int32_t& where) {
  RegisterInfo* bank = Bank(IsXMMScheme(scheme));
  int32_t found = kNoRegister;
  // The first holder the scheme admits, else the last holder. Unrolled:
  // asked on nearly every operand, and most registers fail the filter.
#pragma GCC unroll 8
  for (int32_t r = 0; r < kRegisterCount; ++r) {
    if (!bank[r].HasTacAddr(operand)) continue;
    found = r;
    if ((scheme & (1u << r)) != 0) break;
  }
  if (found == kNoRegister) return false;
  where = found;
  bank[found].mStamp = NextUseStamp();
  return true;
}
