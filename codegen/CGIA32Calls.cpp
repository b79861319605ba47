// CGIA32 calls: word arguments collected from Argument lines are stored
// into the frame's outgoing area at ESP (or over the words an earlier call
// of the same block size left pushed) when that costs less than pushing
// them; others are pushed C-style at the call;
// after a callee that may remove its arguments ESP is reloaded. The register cache is forgotten and the result
// is stored. Also symbol addresses and the object base of field operands.
#include "codegen/CGIA32.h"

#include "codegen/Intrinsics.h"
#include "engine/EngineAssert.h"

namespace {

constexpr uint32_t kUnknownPushedBytes = ~0u;

}  // namespace

void CGIA32::GenerateArgument(const TacLine& line) { mArguments.Append(line.opA); }

uint32_t CGIA32::PushedArgumentBytes(bool structureResult) const {
  uint32_t size = structureResult ? 4 : 0;  // the hidden result address counts too
  for (uint32_t i = 0; i < mArguments.size(); ++i) size += RoundUp4(mArguments[i]->mType.StorageSize());
  return size;
}

// With the padding that keeps ESP 16-byte aligned at the call.
uint32_t CGIA32::ArgumentBlockBytes(bool structureResult) const {
  uint32_t size = PushedArgumentBytes(structureResult);
  if (mOptions.mAlignCallStack && size % 16 != 0) size += 16 - size % 16;
  return size;
}

bool CGIA32::ArgumentsAreWords() const {
  for (uint32_t i = 0; i < mArguments.size(); ++i) {
    const TacAddr* argument = mArguments[i];
    if (argument->mType.IsFloat() || argument->mType.StorageSize() != 4 || IsStructureOperand(argument)) return false;
  }
  return true;
}

// The outgoing area, or the words the previous call left pushed, is this
// call's argument block: each argument is stored over its word.
void CGIA32::StoreArgumentsInPlace() {
  for (uint32_t i = 0; i < mArguments.size(); ++i) {
    if (i == 0 && IsPlainImmediate(mArguments[i])) {
      MovStoreImmSib(4, 0, kNoIndex, kESP, ValueOf(mArguments[i]).uSInt32);
      continue;
    }
    int32_t reg = LoadTacAddr(mArguments[i], kSelectAnyGPR);
    int32_t at = static_cast<int32_t>(4 * i);
    MovStore32Sib(at == 0 ? kModIndirect : kModDisp8, reg, kRmSib, 0, kNoIndex, kESP);
    if (at != 0) Emit8(at);
  }
}

void CGIA32::BringStackPointerToFrame() {
  if (mStackDepth == 0) return;
  if (mStackDepth == kStackDepthUnknown) {
    ReloadFrameBottom();
  } else {
    AddImm32(kModRegister, kESP, mStackDepth);
  }
  mStackDepth = 0;
}

void CGIA32::ReloadStackPointer() {
  LeaDisp(kModDisp32, kESP, kEBP, 0);
  mStackReloadFields.push_back(CodeBufferLength() - 4);
}

void CGIA32::PatchStackReloads(UnitStorage* body, uint32_t frameBytes) {
  for (uint32_t field : mStackReloadFields) body->Write32(field, static_cast<uint32_t>(-static_cast<int32_t>(frameBytes)));
  mStackReloadFields.clear();
}

void CGIA32::PushArguments(const TacAddr* result) {
  if (!ENGINE_ASSERT(result)) return;
  bool structureResult = !result->IsConstant() && IsStructureOperand(result);
  uint32_t bytes = ArgumentBlockBytes(structureResult);
  // A C callee that returns a structure removes the hidden address itself.
  mPushedBytes = structureResult ? kUnknownPushedBytes : bytes;
  // Without arguments ESP may stay wherever calls left it: they leave
  // whole padded blocks, so it keeps its alignment.
  if (bytes == 0) return;
  uint32_t unpadded = PushedArgumentBytes(structureResult);
  if (!structureResult && ArgumentsAreWords()) {
    if (mStackDepth == static_cast<int32_t>(bytes)) {
      StoreArgumentsInPlace();
      return;
    }
    // A word a register holds, or a first one that is an immediate, is one
    // store; any other is a load and a store. Pushes are one each, with the
    // padding and, later, one more to take the block back.
    uint32_t stores = 0;
    for (uint32_t i = 0; i < mArguments.size(); ++i) {
      int32_t held = kNoRegister;
      bool one = (i == 0 && IsPlainImmediate(mArguments[i])) || FindCachedRegister(mArguments[i], kSelectAnyGPR, held);
      stores += one ? 1 : 2;
    }
    if (stores < mArguments.size() + (bytes > unpadded ? 1 : 0) + 1) {
      BringStackPointerToFrame();
      StoreArgumentsInPlace();
      mPushedBytes = 0;
      if (bytes > mOutgoingBytes) mOutgoingBytes = bytes;
      return;
    }
  }
  BringStackPointerToFrame();
  // The padding is made by moving ESP: pushed words would cost stores.
  if (bytes > unpadded) SubImm32(kModRegister, kESP, static_cast<int32_t>(bytes - unpadded));
  for (uint32_t i = mArguments.size(); i-- > 0;) {
    const TacAddr* argument = mArguments[i];
    if (argument->mType.IsFloat()) {
      PushFloatTacAddr(argument);
      if (argument->mType.GetMainType() == kReal64Type) {
        SubImm32(kModRegister, kESP, 8);
        FstpDouble(kModIndirect, kESP);
      } else {
        SubImm32(kModRegister, kESP, 4);
        FstpSingle(kModIndirect, kESP);
      }
    } else if (Is64BitOperand(argument)) {
      PushTacAddr64(argument);
    } else if (IsStructureOperand(argument)) {
      PushStructure(argument);
    } else {
      PushTacAddr(argument);
    }
  }
  if (structureResult) Push(LoadAddressOf(result, kSelectAnyGPR));
}

// Run-time entries, called as intrinsics or by name, and script routines
// of this unit without StdCall. Routines elsewhere (Declare, other units,
// through pointers) may remove their arguments.
bool CGIA32::LeavesItsArguments(const TacLine& call) const {
  if (call.op == CallIntrinsic) return true;
  if (call.op != CallByName) return false;
  return CallsRuntimeEntry(call) || (call.opB == nilTacAddr && mRoutinesLeavingArguments.count(call.opA) != 0);
}

void CGIA32::RestoreStackAfterCall() {
  mArguments = SimpleVector<const TacAddr*>();
  ReloadFrameBottom();
  mStackDepth = 0;
}

void CGIA32::StoreCallResult(const TacAddr* result) {
  if (result->IsConstant() || IsStructureOperand(result)) return;
  if (result->mType.IsFloat()) {
    PopFloatTacAddr(result);
    return;
  }
  if (Is64BitOperand(result)) {
    StoreTacAddr64(kEDX, kEAX, result);
    return;
  }
  if (result->mType.GetMainType() == kBooleanType) {
    AndImm8(kModRegister, kEAX, 1);
  } else {
    RederiveSmallInteger(kEAX, result->mType.GetMainType());
  }
  StoreTacAddr(kEAX, result);
}

// After the CALL: the callee may have changed every register and any memory.
void CGIA32::FinishCall(const TacAddr* result, bool leavesArguments) {
  if (leavesArguments && mPushedBytes != kUnknownPushedBytes) {
    mArguments = SimpleVector<const TacAddr*>();
    if (mPushedBytes > 0) mStackDepth = static_cast<int32_t>(mPushedBytes);
    // Between lines ESP stays at a pass's base, wherever the ways meet.
    if (mPassHead != kNoLabel) BringStackPointerToFrame();
  } else {
    RestoreStackAfterCall();
  }
  ForgetAll();
  StoreCallResult(result);
}

void CGIA32::EmitIntrinsicCall(int32_t intrinsic, const TacAddr* result) {
  PushArguments(result);
  AddLocalImport(kLinkRuntimeCall, mIntrinsicLinkNames[static_cast<uint32_t>(intrinsic)], 1);
  CallRel32(0);
  FinishCall(result, true);
}

void CGIA32::EmitIntrinsicCallWith(int32_t intrinsic, const TacAddr* argument) {
  mArguments.Append(argument);
  EmitIntrinsicCall(intrinsic, nilTacAddr);
}

// The run-time entry called with opA and opB as its arguments.
void CGIA32::CallIntrinsicWith(int32_t intrinsic, const TacLine& line) {
  mArguments.Append(line.opA);
  mArguments.Append(line.opB);
  EmitIntrinsicCall(intrinsic, line.result);
}

void CGIA32::GenerateCallIntrinsic(const TacLine& line) {
  uint32_t functionID = static_cast<uint32_t>(ValueOf(line.opA).uSInt32);
  if (!ENGINE_ASSERT(functionID < kQtyIntrinsics) ||
      !ENGINE_ASSERT(functionID < mIntrinsicLinkNames.size()))
    return;
  if (functionID == kIntrinsicRuntimeCheckStack && IsInlineStackCheck(line)) {
    EmitInlineStackCheck(line);
    return;
  }
  if (functionID == kIntrinsicRuntimeNilObject && IsKeepingNilCall(line)) {
    EmitKeepingNilCall();
    return;
  }
  if (functionID == kIntrinsicQUORYieldToQV) {
    EmitLoopYield(line);
    return;
  }
  EmitIntrinsicCall(static_cast<int32_t>(functionID), line.result);
}

void CGIA32::GenerateCallByName(const TacLine& line) {
  PushArguments(line.result);
  if (!ENGINE_ASSERT(mFunc)) return;
  if (mSecondEntryLabel != kNoLabel && line.opA == mOwnName) {
    CallSecondEntry();
  } else {
    AddImport(CallsRuntimeEntry(line) ? kLinkRuntimeCall : kLinkCallByName, ValueOf(line.opA).uString,
              ValueOf(line.opB).uString, 1);
    CallRel32(0);
  }
  FinishCall(line.result, LeavesItsArguments(line));
}

void CGIA32::GenerateCallIndirect(const TacLine& line) {
  if (&line == mElementAccess.call) {
    GenerateElementAccess(line);
    return;
  }
  PushArguments(line.result);
  CallIndirect(kModRegister, LoadTacAddr(line.opA, kSelectAnyGPR));
  FinishCall(line.result, false);
}

void CGIA32::GenerateCallIndirectNative(const TacLine& line) { GenerateCallIndirect(line); }

void CGIA32::GenerateSymbolAddress(const TacLine& line) {
  int32_t reg = AllocateRegister(kSelectAnyGPR, kNoRegister);
  if (!ENGINE_ASSERT(mFunc)) return;
  AddImport(kLinkCodeAddress, ValueOf(line.opA).uString, ValueOf(line.opB).uString, 1);
  MovImm32(reg, 0);
  StoreTacAddr(reg, line.result);
}

void CGIA32::GenerateSetObjectBase(const TacLine& line) {
  int32_t offset = line.opB->IsConstant() ? ValueOf(line.opB).uSInt32 : mObjectBaseOffset;
  // Field operands are shared by name: under another base the registers'
  // copies of fields belong to the old object.
  if (line.opA != mObjectBase || offset != mObjectBaseOffset) ForgetAll();
  mObjectBase = line.opA;
  mObjectBaseOffset = offset;
}
