// CGIA32 stack check at a routine's entry. The common case, enough stack
// left, costs a compare of ESP with the run time's limit word and a branch
// not taken; below the limit the branch leads behind the epilogue to the
// call of RuntimeCheckStack, which raises, and on to the routine's exit.
// A frame too large for the margin is also checked as soon as it is
// allocated, before its variables are cleared: below the limit a branch
// leads behind the epilogue too, where the routine raises and returns at
// once, with nothing yet to release.
#include "codegen/CGIA32.h"

#include "codegen/Intrinsics.h"
#include "engine/EngineAssert.h"

namespace {

// Frames this large may reach past the stack's end from above the limit,
// where the margin below the limit no longer covers them.
constexpr uint32_t kLargeFrameBytes = 64 * 1024;

}  // namespace

bool CGIA32::IsInlineStackCheck(const TacLine& line) const {
  const TacLine* test = line.next;
  return test != nullptr && test->op == IfNEI && TestsForZero(*test, line.result) &&
         test->result->IsConstant() && DefinedLabel(ValueOf(test->result).uSInt32) == nullptr &&
         mLiveness.OnlyNextLineReadsResult(line);
}

void CGIA32::CompareESPWithStackLimit() {
  Cmp(kModIndirect, kESP, kRmAbsolute);
  Emit32(0);
  AddLocalImport(kLinkRuntimeDataAddress, QUORstring(kStackLimitLinkName), -4);
}

void CGIA32::EmitInlineStackCheck(const TacLine& line) {
  bool passHead = AtPassHead();
  CompareESPWithStackLimit();
  JccRel32(kConditionBelow, 0);
  if (passHead) mPassCheckResume = CodeBufferLength();
  int32_t raisedLabel = ValueOf(line.next->result).uSInt32;
  mStackCheckCalls.push_back(StackCheckCall{LocalJumpFieldPosition(), CodeBufferLength(), raisedLabel});
  mAbsorbedStackTest = line.next;
  // Both ways on hold what the call leaves: the callee-saved registers.
  for (int32_t reg : {kEAX, kECX, kEDX}) mRegisters[reg].ForgetAll();
  for (RegisterInfo& info : mXMMRegisters) info.ForgetAll();
  RecordArrival(StateOf(raisedLabel));
}

void CGIA32::CheckLargeFrame(uint32_t frameBytes) {
  mLargeFrameBranch = kNoLargeFrameBranch;
  if (frameBytes < kLargeFrameBytes || mStackCheckCalls.empty()) return;
  CompareESPWithStackLimit();
  JccRel32(kConditionBelow, 0);
  mLargeFrameBranch = CodeBufferLength();
}

void CGIA32::EmitLargeFrameExit() {
  if (mLargeFrameBranch == kNoLargeFrameBranch) return;
  mFunc->Write32(mLargeFrameBranch - 4, CodeBufferLength() - mLargeFrameBranch);
  // The call runs at the limit, inside the margin, so that it raises.
  MovLoad32(kModIndirect, kESP, kRmAbsolute);
  Emit32(0);
  AddLocalImport(kLinkRuntimeDataAddress, QUORstring(kStackLimitLinkName), -4);
  AddLocalImport(kLinkRuntimeCall, mIntrinsicLinkNames[kIntrinsicRuntimeCheckStack], 1);
  CallRel32(0);
  MovLoad32(kModRegister, kESP, kEBP);
  Pop(kEBP);
  ReturnToCaller();
}

void CGIA32::EmitStackCheckCalls(uint32_t bodyStart) {
  for (const StackCheckCall& check : mStackCheckCalls) {
    const LabelState* raised = DefinedLabel(check.raisedLabel);
    if (!ENGINE_ASSERT(raised != nullptr)) continue;
    PatchLocalJump(bodyStart + check.branchField);
    AddLocalImport(kLinkRuntimeCall, mIntrinsicLinkNames[kIntrinsicRuntimeCheckStack], 1);
    CallRel32(0);
    Test(kModRegister, kEAX, kEAX);
    int32_t here = static_cast<int32_t>(CodeBufferLength());
    JccRel32(kConditionNotEqual, static_cast<int32_t>(bodyStart) + raised->offset - (here + kJccLength));
    here = static_cast<int32_t>(CodeBufferLength());
    JmpRel32(static_cast<int32_t>(bodyStart + check.resume) - (here + kJmpLength));
  }
  mStackCheckCalls.clear();
}
