// CGIA32 passes: a Jump whose opA names the routine stands for a call of
// the routine itself that the front end turned into a pass back to its
// head. The pass takes the stack that call would have taken, its return
// address, saved EBP and frame, so runaway recursion meets the head's
// stack check as deep as the calls did; LEAVE at the tail gives it all
// back. ESP stays at the pass's base between lines (calls give back what
// they leave pushed at once), and where a callee may have removed its
// arguments, ESP comes back from a slot that each pass's head fills.
//
// The raise walk takes a saved EBP more than kLargestFrame above its frame
// for a broken chain, so a frame's passes stay within reach of its EBP,
// with room below for the largest argument block of the routine's calls:
// beyond, the Jump goes on to its opB label, where the front end made the
// call itself.
#include "codegen/CGIA32.h"

#include <algorithm>

#include "codegen/TryMarker.h"
#include "engine/EngineAssert.h"

namespace {

constexpr int32_t kModIndirect = 0;
constexpr int32_t kModRegister = 3;
constexpr int32_t kRmSib = 4;
constexpr int32_t kNoIndex = 4;
constexpr int32_t kModDisp8 = 1;
constexpr int32_t kModDisp32 = 2;
constexpr int32_t kCallBytes = 8;  // the return address and the saved EBP
// Below EBP, what passes may take at most.
constexpr int32_t kPassReach = 3072;
// The arguments of the run-time calls the generator makes by itself, and
// the padding that aligns a call.
constexpr int32_t kOwnCallBytes = 64;

bool IsCallLine(uint8_t op) {
  return op == CallByName || op == CallIntrinsic || op == CallIndirect || op == CallIndirectNative;
}

int32_t ModFor(int32_t disp) { return (disp >= -128 && disp <= 127) ? kModDisp8 : kModDisp32; }

}  // namespace

bool CGIA32::IsPassJump(const TacLine& line) { return line.op == Jump && line.opA != nilTacAddr; }

void CGIA32::ReadPassesAhead(const TacLine& entry) {
  mPassHead = kNoLabel;
  mPassBaseSlot = false;
  mPassArgumentBytes = 0;
  mPassFields.clear();
  uint32_t arguments = 0;
  for (const TacLine* l = entry.next; l != nullptr && l->op != FunctionBody && l->op != MainBody; l = l->next) {
    if (IsPassJump(*l)) mPassHead = l->result->GetValue().uSInt32;
    if (l->op == Argument) arguments += RoundUp4(l->opA->mType.StorageSize());
    if (!IsCallLine(l->op)) continue;
    if (!LeavesItsArguments(*l)) mPassBaseSlot = true;
    // A structure result's hidden address comes on top.
    mPassArgumentBytes = std::max(mPassArgumentBytes, arguments + 4);
    arguments = 0;
  }
  mPassBaseSlot = mPassBaseSlot && mPassHead != kNoLabel;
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
  // The frame's size is known at its end: the fields are patched then.
  int32_t floor = AllocateRegister(kSelectParameterCopy, kNoRegister);
  ClaimRegister(floor);
  LeaDisp(kModDisp32, floor, kEBP, 0);
  uint32_t floorField = CodeBufferLength() - 4;
  Cmp(kModRegister, kESP, floor);
  JumpIfToLabel(kConditionBelow, line.opB->GetValue().uSInt32);
  SubImm32(kModRegister, kESP, 0);
  mPassFields.push_back(PassField{floorField, CodeBufferLength() - 4, mStackDepth});
  // The new bottom is touched: memory checkers extend the stack only
  // where it is used, and the passes may leave whole pages behind.
  MovStore32Sib(kModIndirect, kEAX, kRmSib, 0, kNoIndex, kESP);
  JmpRel32(JumpDisplacement(mPassHead, 1));
  mEndedInJump = true;
}

void CGIA32::PatchPasses(UnitStorage* body, uint32_t frameBytes) {
  int32_t callFrame = kCallBytes + static_cast<int32_t>(frameBytes);
  // A callee's frame, below the pass and the call's arguments, stays within
  // the walk's reach of EBP.
  int32_t reach = std::min<int32_t>(kPassReach, static_cast<int32_t>(kLargestFrame) - kCallBytes - kOwnCallBytes -
                                                    static_cast<int32_t>(mPassArgumentBytes));
  for (const PassField& pass : mPassFields) {
    // A pass starts only where the next one still ends within reach.
    int32_t lowest = reach - callFrame;
    body->Write32(pass.floorField, static_cast<uint32_t>(lowest > 0 ? -lowest : 0));
    body->Write32(pass.decrementField, static_cast<uint32_t>(callFrame - pass.depth));
  }
  mPassFields.clear();
}
