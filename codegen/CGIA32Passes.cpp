// CGIA32 passes: a Jump whose opA names the routine stands for a call of
// the routine itself that the front end turned into a pass back to its
// head. The pass takes the stack that call would have taken, its return
// address, saved EBP and frame, so runaway recursion meets the stack check
// as deep as the calls did; LEAVE at the tail gives it all back. ESP stays
// at the pass's base between lines (calls give back what they leave pushed
// at once), and where a callee may have removed its arguments, ESP comes
// back from a slot that each pass's head fills.
//
// Where the head's stack check is the first code after it, the pass makes
// that compare itself and goes on past the head's: the one branch taken
// per pass is the jump back.
#include "codegen/CGIA32.h"

#include "engine/EngineAssert.h"

namespace {

constexpr int32_t kCallBytes = 8;  // the return address and the saved EBP

int32_t ModFor(int32_t disp) { return (disp >= -128 && disp <= 127) ? kModDisp8 : kModDisp32; }

}  // namespace

bool CGIA32::IsPassJump(const TacLine& line) { return line.op == Jump && line.opA != nilTacAddr; }

void CGIA32::ReadPassesAhead(const TacLine& entry) {
  mPassHead = kNoLabel;
  mPassBaseSlot = false;
  mPassCheckResume = kNoPassCheck;
  mPassFields.clear();
  for (const TacLine* l : mLiveness.ControlLines()) {
    if (IsPassJump(*l)) mPassHead = l->result->GetValue().uSInt32;
  }
  // Only a routine with passes asks how its calls leave their arguments.
  const std::vector<const TacLine*>& lines = mLiveness.Lines();
  for (size_t i = 1; mPassHead != kNoLabel && !mPassBaseSlot && i < lines.size(); ++i) {
    const TacLine& line = *lines[i];
    if (!IsCallOp(line.op)) continue;
    // The routine's own calls leave their arguments: it has passes only
    // under the C convention.
    bool ownCall = line.op == CallByName && line.opA == entry.opA;
    if (!ownCall && !LeavesItsArguments(line)) mPassBaseSlot = true;
  }
}

int32_t CGIA32::PassBaseSlot() const { return -static_cast<int32_t>(LocalsSize() + 4); }

void CGIA32::EnterPassHead() {
  ForgetAll();
  mStackDepth = 0;
  StateOf(mPassHead).arriving = false;
  mEndedInJump = false;
}

void CGIA32::StorePassBase() {
  if (mPassBaseSlot) MovStore32Disp(ModFor(PassBaseSlot()), kESP, kEBP, PassBaseSlot());
}

bool CGIA32::AtPassHead() const {
  const LabelState* head = mPassHead == kNoLabel ? nullptr : DefinedLabel(mPassHead);
  return head != nullptr && head->offset == static_cast<int32_t>(CodeBufferLength());
}

void CGIA32::ReloadFrameBottom() {
  if (mPassHead == kNoLabel) {
    ReloadStackPointer();
    return;
  }
  ENGINE_ASSERT(mPassBaseSlot);
  MovLoad32Disp(ModFor(PassBaseSlot()), kESP, kEBP, PassBaseSlot());
}

void CGIA32::EmitPassJump(const TacLine& line) {
  if (!ENGINE_ASSERT(line.result->GetValue().uSInt32 == mPassHead)) return;
  if (mStackDepth == kStackDepthUnknown) {
    ReloadFrameBottom();
    mStackDepth = 0;
  }
  // The frame's size is known at its end: the field is patched then.
  SubImm32(kModRegister, kESP, 0);
  mPassFields.push_back(PassField{CodeBufferLength() - 4, mStackDepth});
  // The new bottom is touched: memory checkers extend the stack only
  // where it is used, and the passes may leave whole pages behind.
  MovStore32Sib(kModIndirect, kEAX, kRmSib, 0, kNoIndex, kESP);
  if (mPassCheckResume != kNoPassCheck) {
    // Below the limit the jump back meets the head's check, which fails.
    CompareESPWithStackLimit();
    int32_t here = static_cast<int32_t>(CodeBufferLength());
    JccRel32(kConditionAboveOrEqual, static_cast<int32_t>(mPassCheckResume) - (here + kJccLength));
  }
  JmpRel32(JumpDisplacement(mPassHead, 1));
  mEndedInJump = true;
}

void CGIA32::PatchPasses(UnitStorage* body, uint32_t frameBytes) {
  int32_t callFrame = kCallBytes + static_cast<int32_t>(frameBytes);
  for (const PassField& pass : mPassFields) {
    body->Write32(pass.decrementField, static_cast<uint32_t>(callFrame - pass.depth));
  }
  mPassFields.clear();
}
