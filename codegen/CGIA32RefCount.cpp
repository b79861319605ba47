// CGIA32 reference counting: each Lock, Unlock and SwapLocks line is one
// call of the run-time entry for the value's type; the operand that lost
// its reference is cleared afterwards. Generated code never touches a count.
// The engine's own String, Object and Array entries do nothing with Nil, so
// a Nil value jumps over their call.
#include "codegen/CGIA32.h"

#include "codegen/Intrinsics.h"
#include "codegen/RefCountIntrinsics.h"
#include "frontend/ParseStart.h"

namespace {

bool NilDoesNothing(MainType type) { return type != kExternalWStringType && type != kCFStringRefType; }

}  // namespace

// TEST value, value; JE past: the jump target sees the registers of two
// paths, so it keeps what both hold. On the jump's way the register holds
// 0, which lets the jump go on past tests of the value after the line.
uint32_t CGIA32::JumpPastIfNil(const TacLine& line) {
  int32_t reg = LoadTacAddr(line.opA, kSelectAnyGPR);
  Test(kModRegister, reg, reg);
  const RegisterInfo tested = mRegisters[reg];
  if (!tested.HasTacAddr(gIntZero)) mRegisters[reg].RecordTacAddr(gIntZero);
  uint32_t field = kNoLocalJump;
  int32_t onward = OnwardLabel(line.next, kNoLabel);
  if (onward != kNoLabel) {
    ++UsesOf(onward).jumps;
    JeRel32(JumpDisplacement(onward, 2));
  } else {
    JeRel32(0);
    for (int32_t r = 0; r < kRegisterCount; ++r) mHeldPastNil[r] = mRegisters[r];
    field = LocalJumpFieldPosition();
  }
  mRegisters[reg] = tested;
  return field;
}

void CGIA32::LandPastCall(uint32_t jumpField) {
  if (jumpField == kNoLocalJump) return;
  PatchLocalJump(jumpField);
  KeepCommonOperands(mRegisters, mHeldPastNil);
  for (RegisterInfo& info : mXMMRegisters) info.ForgetAll();
}

void CGIA32::GenerateLock(const TacLine& line) {
  const int32_t entry = RefCountIntrinsicFor(line, RefCountOperation::kLock, &ReportInternal);
  if (entry == kNoIntrinsic) return;
  if (!NilDoesNothing(line.opA->mType.GetMainType())) {
    EmitIntrinsicCallWith(entry, line.opA);
    return;
  }
  uint32_t past = JumpPastIfNil(line);
  EmitIntrinsicCallWith(entry, line.opA);
  LandPastCall(past);
}

void CGIA32::GenerateUnlock(const TacLine& line) {
  const int32_t entry = RefCountIntrinsicFor(line, RefCountOperation::kUnlock, &ReportInternal);
  if (entry == kNoIntrinsic) return;
  // A Nil operand is cleared already.
  const bool skipsNil = NilDoesNothing(line.opA->mType.GetMainType());
  uint32_t past = skipsNil ? JumpPastIfNil(line) : kNoLocalJump;
  EmitIntrinsicCallWith(entry, line.opA);
  StoreTacAddr(LoadTacAddr(gIntZero, kSelectAnyGPR), line.opA);
  if (skipsNil) LandPastCall(past);
}

void CGIA32::GenerateSwapLocks(const TacLine& line) {
  const int32_t entry = RefCountIntrinsicFor(line, RefCountOperation::kSwapLocks, &ReportInternal);
  if (entry == kNoIntrinsic) return;
  mArguments.Append(line.opA);
  mArguments.Append(line.opB);
  EmitIntrinsicCall(entry, nilTacAddr);
  StoreTacAddr(LoadTacAddr(gIntZero, kSelectAnyGPR), line.opB);
}
