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
// per pass is the jump back. A pass that names a label (opB) has made the
// head's leading test on its own and found it failing, as the head would:
// it goes on at that label, past the test, bringing the frame values the
// head's code leaves in registers there. A Label that names the routine is
// where its own calls enter, which made that test too: a copy of the
// prologue, used only where the real one is no more than that.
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
  mPassResume = kNoLabel;
  mPassResumes = false;
  bool resumesAgree = true;
  mSecondEntryLabel = kNoLabel;
  mOwnName = entry.opA;
  mOwnCallFields.clear();
  mInSecondEntry = false;
  for (const TacLine* l : mLiveness.ControlLines()) {
    if (l->op == Label && l->opB == entry.opA) mSecondEntryLabel = ValueOf(l->opA).uSInt32;
    if (IsPassJump(*l)) {
      mPassHead = ValueOf(l->result).uSInt32;
      int32_t resume = l->opB != nilTacAddr ? ValueOf(l->opB).uSInt32 : kNoLabel;
      resumesAgree = resumesAgree && (mPassResume == kNoLabel || mPassResume == resume) && resume != kNoLabel;
      mPassResume = resume;
    }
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
  // Going on past the head would skip its store of the pass base.
  if (!resumesAgree || mPassBaseSlot) mPassResume = kNoLabel;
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

void CGIA32::EnterPassResume(LabelState& state) {
  mPassResumes = mPassCheckResume != kNoPassCheck && mStackDepth == 0 && mObjectBase == nilTacAddr;
  if (!mPassResumes) return;
  // A variable per register, which a pass brings with a load; the rest,
  // which a pass would not bring, is forgotten.
  state.carriedCount = 0;
  for (int32_t r = 0; r < kRegisterCount; ++r) {
    for (int32_t i = 0; i < mRegisters[r].mRecordedTacAddrs; ++i) {
      const TacAddr* operand = mRegisters[r].GetTacAddr(i);
      if (!IsReloadable(operand)) continue;
      state.carried[state.carriedCount++] = CarriedValue{r, operand};
      break;
    }
  }
  ForgetAll();
  for (int32_t i = 0; i < state.carriedCount; ++i) mRegisters[state.carried[i].reg].RecordTacAddr(state.carried[i].operand);
}

void CGIA32::EnterSecondEntry() {
  ForgetAll();
  mStackDepth = 0;
  mEndedInJump = false;
  mSecondEntry = CodeBufferLength();
  Push(kEBP);
  MovLoad32(kModRegister, kEBP, kESP);
  SubImm32(kModRegister, kESP, 0);
  mSecondEntryFrameField = CodeBufferLength() - 4;
  mInSecondEntry = true;
}

void CGIA32::BringArrivedValues(int32_t label) {
  bool falls = mInSecondEntry && !mEndedInJump;
  mInSecondEntry = false;
  const LabelState& state = StateOf(label);
  if (!falls || !state.arriving || !UnderCurrentObjectBase(state.arrivals)) return;
  for (int32_t r = 0; r < kRegisterCount; ++r) {
    const RegisterInfo& held = state.arrivals.held[r];
    for (int32_t i = 0; i < held.mRecordedTacAddrs; ++i) {
      const TacAddr* operand = held.GetTacAddr(i);
      if (!IsReloadable(operand) || mRegisters[r].HasTacAddr(operand)) continue;
      ClaimRegister(r);
      LoadFromMemory(operand, r, 1u << r);
      mRegisters[r].RecordTacAddr(operand);
      break;
    }
  }
}

void CGIA32::CallSecondEntry() {
  CallRel32(0);
  mOwnCallFields.push_back(CodeBufferLength() - 4);
}

void CGIA32::PatchSecondEntry(uint32_t headLength, uint32_t frameBytes) {
  if (mSecondEntryLabel == kNoLabel) return;
  bool holds = mFrame.savedCount == 0 && mLargeFrameBranch == kNoLargeFrameBranch && !mPassBaseSlot &&
               mArgumentHomes.size() == mParameters.size() && mCallingConvention == 0;
  uint32_t target = 0;
  if (holds) {
    mFunc->Write32(headLength + mSecondEntryFrameField, frameBytes);
    target = headLength + mSecondEntry;
  }
  for (uint32_t field : mOwnCallFields) {
    uint32_t at = headLength + field;
    mFunc->Write32(at, target - (at + 4));
  }
  mOwnCallFields.clear();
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
  if (!ENGINE_ASSERT(ValueOf(line.result).uSInt32 == mPassHead)) return;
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
    int32_t resume = static_cast<int32_t>(mPassCheckResume);
    if (mPassResumes) {
      // The loads leave the flags alone.
      BringCarriedValues(mPassResume);
      resume = DefinedLabel(mPassResume)->offset;
    }
    int32_t here = static_cast<int32_t>(CodeBufferLength());
    JccRel32(kConditionAboveOrEqual, resume - (here + kJccLength));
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
