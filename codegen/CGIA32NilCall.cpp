// CGIA32 call of the nil-object entry after a failed nil test. The entry
// raises and, when it returns at all, has written nothing this code names
// (the catch variable it fills lies in a caller's frame). So the registers
// it may change are kept around the call, and the label after the call,
// where the test's passing jump meets it, still knows the object and
// whatever else the registers held before the test. The call is placed
// cold (CGIA32ColdWays.cpp) where the test's label follows it, so that a
// test that passes falls through.
#include "codegen/CGIA32.h"

#include <iterator>

#include "codegen/Intrinsics.h"

namespace {

constexpr int32_t kCallerSaved[] = {kEAX, kECX, kEDX};
constexpr int32_t kCallerSavedCount = static_cast<int32_t>(std::size(kCallerSaved));

}  // namespace

bool CGIA32::IsKeepingNilCall(const TacLine& line) const {
  return line.result == nilTacAddr && mArguments.size() == 0;
}

uint32_t CGIA32::RegistersNilCallKeeps() const {
  uint32_t kept = 0;
  for (int32_t reg : kCallerSaved) {
    if (mRegisters[reg].mRecordedTacAddrs > 0) kept |= 1u << reg;
  }
  return kept;
}

void CGIA32::EmitKeepingNilCall() {
  if (mNilCallPlacedCold) {
    mNilCallPlacedCold = false;
    return;
  }
  CallNilEntryKeeping(RegistersNilCallKeeps());
  for (RegisterInfo& info : mXMMRegisters) info.ForgetAll();
}

void CGIA32::CallNilEntryKeeping(uint32_t kept) {
  int32_t saved[kCallerSavedCount];
  int32_t count = 0;
  for (int32_t reg : kCallerSaved) {
    if ((kept & (1u << reg)) != 0) saved[count++] = reg;
  }
  int32_t bytes = 4 * count;
  // Whole 16-byte blocks keep ESP's alignment at the call.
  int32_t padding = mOptions.mAlignCallStack && bytes % 16 != 0 ? 16 - bytes % 16 : 0;
  if (padding != 0) SubImm8(kModRegister, kESP, padding);
  for (int32_t i = 0; i < count; ++i) Push(saved[i]);
  AddLocalImport(kLinkRuntimeCall, mIntrinsicLinkNames[kIntrinsicRuntimeNilObject], 1);
  CallRel32(0);
  for (int32_t i = count; i-- > 0;) Pop(saved[i]);
  if (padding != 0) AddImm8(kModRegister, kESP, padding);
}

bool CGIA32::IsColdNilTest(const TacLine& line) const {
  const TacLine* call = line.next;
  const TacLine* label = call != nullptr ? call->next : nullptr;
  if (line.op != IfNEI || !TestsForZero(line, line.opA) || line.opA->IsConstant() ||
      !IsWordOperandType(line.opA->mType.GetMainType()) || !line.result->IsConstant() || label == nullptr ||
      call->op != CallIntrinsic || !call->opA->IsConstant() ||
      ValueOf(call->opA).uSInt32 != kIntrinsicRuntimeNilObject || !IsKeepingNilCall(*call) ||
      label->op != Label || !label->opA->IsConstant() ||
      ValueOf(label->opA).uSInt32 != ValueOf(line.result).uSInt32 || mPreviousLineFlags.result == line.opA)
    return false;
  const LabelUses* uses = FindUses(ValueOf(line.result).uSInt32);
  return uses != nullptr && uses->definitions == 1 && uses->jumps == 1;
}

// The nil way reaches the label with what the registers hold now, as the
// fall-through does: the call keeps them.
void CGIA32::EmitColdNilTest(const TacLine& line) {
  const int32_t testStart = static_cast<int32_t>(CodeBufferLength());
  CompareWithImmediate(LoadTacAddr(line.opA, kSelectAnyGPR), 0);
  JccRel32(kConditionEqual, 0);
  ColdWay way;
  way.entries.push_back(CodeBufferLength() - 4);
  way.keptRegisters = RegistersNilCallKeeps();
  DeferColdWay(way, line.next->sourceLine);
  if (NilTestLeadsLoop(line, testStart)) {
    LabelState& head = StateOf(ValueOf(mEnteredLoopHead->opA).uSInt32);
    head.testedOnEntry = line.opA;
    head.pastTest = static_cast<int32_t>(CodeBufferLength());
  }
  mTestedNonNil = line.opA;
  mTestedNonNilLabel = ValueOf(line.result).uSInt32;
  RecordArrival(StateOf(ValueOf(line.result).uSInt32));
  for (RegisterInfo& info : mXMMRegisters) info.ForgetAll();
  mNilCallPlacedCold = true;
}

// The head's code is the test alone (the Clears between made none) and its
// operand a carried value: the head's jumps back find the registers as the
// test leaves them.
bool CGIA32::NilTestLeadsLoop(const TacLine& line, int32_t testStart) const {
  if (mEnteredLoopHead == nullptr) return false;
  const TacLine* between = mEnteredLoopHead->next;
  while (between != nullptr && between != &line && between->op == Clear) between = between->next;
  if (between != &line) return false;
  const LabelState* head = DefinedLabel(ValueOf(mEnteredLoopHead->opA).uSInt32);
  if (head == nullptr || head->offset != testStart) return false;
  bool carried = false;
  for (int32_t i = 0; i < head->carriedCount; ++i) carried = carried || head->carried[i].operand == line.opA;
  return carried;
}
