// CGIA32 labels and jumps within one routine: a backward jump gets its
// displacement at once, a forward one a zero displacement and a fixup that
// its label patches. Every jump uses the 32-bit displacement form, and goes
// straight on past code that would only jump again on its way.
#include "codegen/CGIA32.h"

#include <algorithm>

#include "engine/EngineAssert.h"

namespace {

// Lines a threaded jump looks through; more would be a loop of jumps.
constexpr int32_t kThreadedLines = 16;
// A run of label numbers gets slots when it is at most twice as long as
// the routine's control lines, and this many more: the labels of a routine
// are numbered one after the other as a rule.
constexpr uint32_t kLabelRunSlack = 16;


int32_t LabelNumber(const TacAddr* label) { return ValueOf(label).uSInt32; }

}  // namespace

// The routine's labels and jumps as its liveness found them.
void CGIA32::CountLabelUses() {
  const std::vector<const TacLine*>& lines = mLiveness.ControlLines();
  // The label a control line names, if any: its definition's, or its jump's.
  auto named = [](const TacLine& line) -> const TacAddr* {
    if (line.op == Label) return line.opA->IsConstant() ? line.opA : nullptr;
    bool handler = line.op == TryHandler && line.result != nilTacAddr;
    bool jumps = line.op == Jump || IsConditionalJump(line.op) || handler;
    return jumps && line.result->IsConstant() ? line.result : nullptr;
  };
  int32_t lowest = INT32_MAX;
  int32_t highest = INT32_MIN;
  for (const TacLine* line : lines) {
    if (const TacAddr* label = named(*line)) {
      lowest = std::min(lowest, LabelNumber(label));
      highest = std::max(highest, LabelNumber(label));
    }
  }
  mLabelSlots.Reset(lowest, highest, 2 * static_cast<uint32_t>(lines.size()) + kLabelRunSlack);
  mLabelUseSlots.assign(mLabelSlots.Run(), LabelUses());
  if (mLabelStates.size() < mLabelSlots.Run()) mLabelStates.resize(mLabelSlots.Run());
  for (const TacLine* line : lines) {
    const TacAddr* label = named(*line);
    if (label == nullptr) continue;
    LabelUses& uses = UsesOf(LabelNumber(label));
    if (line->op == Label) {
      if (uses.definitions++ == 0) uses.definition = line;
      continue;
    }
    ++uses.jumps;
    uses.lastJump = line;
    uses.handlerJumps = uses.handlerJumps || line->op == TryHandler;
  }
}

void CGIA32::ForgetLabels() {
  ++mLabelRoutine;
  mLabelsAwaitingPatch = 0;
}

CGIA32::LabelState& CGIA32::FreshState(uint32_t slot) {
  if (slot >= mLabelStates.size()) mLabelStates.resize(slot + 1);
  LabelState& state = mLabelStates[slot];
  if (state.routine != mLabelRoutine) {
    state.routine = mLabelRoutine;
    state.defined = false;
    state.fixups.clear();
    state.arriving = false;
    state.carriedCount = 0;
    state.testedOnEntry = nullptr;
  }
  return state;
}

bool CGIA32::HoldsZero(const TacAddr* operand) const {
  for (const RegisterInfo& info : mRegisters) {
    if (!info.HasTacAddr(operand)) continue;
    for (int32_t i = 0; i < info.mRecordedTacAddrs; ++i) {
      const TacAddr* held = info.GetTacAddr(i);
      if (IsPlainImmediate(held) && ValueOf(held).uSInt32 == 0) return true;
    }
  }
  return false;
}

int32_t CGIA32::OnwardLabel(const TacLine* line, int32_t label) const {
  // A label already generated behind a test may rely on what the test's
  // load left in a register, which the jump does not do.
  bool passedTest = false;
  for (int32_t step = 0; line != nullptr && step < kThreadedLines; ++step) {
    const TacAddr* target = line->result;
    switch (line->op) {
      case Label: {
        // A loop head expects its carried values, which only a jump line
        // of its own brings.
        const LabelState* defined = DefinedLabel(LabelNumber(line->opA));
        if (defined != nullptr && (passedTest || defined->carriedCount != 0)) return label;
        label = LabelNumber(line->opA);
        line = line->next;
        continue;
      }
      case IfEQI:
      case IfNEI:
        if (!IsPlainImmediate(line->opB) || ValueOf(line->opB).uSInt32 != 0 || !HoldsZero(line->opA)) return label;
        passedTest = true;
        if (line->op == IfNEI) {
          line = line->next;
          continue;
        }
        break;
      case Jump:
        // A pass lowers ESP on its way.
        if (IsPassJump(*line)) return label;
        break;
      case TryHandler:
        // The routine's tail lies before a bare exit handler.
        if (target == nilTacAddr || IsBareExitHandler(*line)) return label;
        break;
      default:
        return label;
    }
    if (!target->IsConstant()) return label;
    const LabelUses* uses = FindUses(LabelNumber(target));
    if (uses == nullptr || uses->definitions != 1) return label;
    line = uses->definition;
  }
  return label;
}

int32_t CGIA32::ThreadedLabel(int32_t label) {
  const LabelUses* uses = FindUses(label);
  if (uses == nullptr || uses->definitions != 1) return label;
  int32_t onward = OnwardLabel(uses->definition, label);
  if (onward != label) {
    --UsesOf(label).jumps;
    ++UsesOf(onward).jumps;
  }
  return onward;
}

int32_t CGIA32::JumpDisplacement(int32_t label, int32_t opcodeLength) {
  if (!ENGINE_ASSERT(mFunc)) return 0;
  label = ThreadedLabel(label);
  int32_t here = static_cast<int32_t>(CodeBufferLength());
  LabelState& state = StateOf(label);
  if (state.defined) {
    ENGINE_ASSERT(CarriedValuesHeld(state));
    bool tested = state.testedOnEntry != nullptr && state.testedOnEntry == mTestedNonNil;
    return (tested ? state.pastTest : state.offset) - (here + opcodeLength + 4);
  }
  if (state.fixups.empty()) ++mLabelsAwaitingPatch;
  state.fixups.push_back(here + opcodeLength);
  RecordArrival(state);
  return 0;
}

void CGIA32::RecordArrival(LabelState& state) {
  LabelArrivals& arrivals = state.arrivals;
  if (!state.arriving) {
    state.arriving = true;
    arrivals.jumps = 0;
    for (int32_t r = 0; r < kRegisterCount; ++r) arrivals.held[r] = mRegisters[r];
    arrivals.objectBase = mObjectBase;
    arrivals.objectBaseOffset = mObjectBaseOffset;
    arrivals.stackDepth = mStackDepth;
    arrivals.testedNonNil = mTestedNonNil;
  } else {
    KeepCommonOperands(arrivals.held, mRegisters);
    if (arrivals.stackDepth != mStackDepth) arrivals.stackDepth = kStackDepthUnknown;
    if (arrivals.testedNonNil != mTestedNonNil) arrivals.testedNonNil = nullptr;
  }
  // Fields are named apart from their object: under another base they are
  // other values.
  if (!UnderCurrentObjectBase(arrivals)) {
    for (RegisterInfo& info : arrivals.held) info.ForgetAll();
  }
  ++arrivals.jumps;
}

bool CGIA32::UnderCurrentObjectBase(const LabelArrivals& arrivals) const {
  return arrivals.objectBase == mObjectBase && arrivals.objectBaseOffset == mObjectBaseOffset;
}

void CGIA32::EnterLabel(int32_t label) {
  bool fallsThrough = !mEndedInJump;
  const LabelUses* uses = FindUses(label);
  LabelState& state = StateOf(label);
  int32_t jumpsSeen = state.arriving ? state.arrivals.jumps : 0;
  bool allKnown = uses != nullptr && uses->definitions == 1 && uses->jumps == jumpsSeen &&
                  (fallsThrough || jumpsSeen > 0);
  bool loopHead = !allKnown && IsLoopHead(uses, fallsThrough, jumpsSeen);
  if (loopHead) {
    EnterLoopHead(state, *uses);
  } else if (!allKnown) {
    ForgetAll();
    // Code after a label that nothing jumps to or falls into never runs:
    // its depth is the frame's, which a routine with passes could not
    // reload without a pass base slot.
    bool unreached = uses != nullptr && uses->definitions == 1 && uses->jumps == 0 && !fallsThrough;
    mStackDepth = unreached ? 0 : kStackDepthUnknown;
  } else if (jumpsSeen > 0) {
    const LabelArrivals& arrived = state.arrivals;
    if (fallsThrough) {
      KeepCommonOperands(mRegisters, arrived.held);
      if (arrived.stackDepth != mStackDepth) mStackDepth = kStackDepthUnknown;
    } else {
      mStackDepth = arrived.stackDepth;
      for (int32_t r = 0; r < kRegisterCount; ++r) {
        mRegisters[r].ForgetAll();
        for (int32_t i = 0; i < arrived.held[r].mRecordedTacAddrs; ++i)
          mRegisters[r].RecordTacAddr(arrived.held[r].GetTacAddr(i));
      }
    }
    if (!UnderCurrentObjectBase(arrived)) ForgetAll();
  }
  // Arrivals keep no XMM registers: the fall into a label that no jump
  // reaches keeps them, and a loop head the Doubles it carries.
  bool onlyFallsIn = allKnown && jumpsSeen == 0;
  if (!loopHead && !onlyFallsIn) {
    for (RegisterInfo& info : mXMMRegisters) info.ForgetAll();
  }
  state.arriving = false;
  mEndedInJump = false;
}

uint32_t CGIA32::LocalJumpFieldPosition() {
  uint32_t field = CodeBufferLength() - 4;
  mLocalJumpDepths.push_back(LocalJumpDepth{field, mStackDepth});
  return field;
}

void CGIA32::PatchLocalJump(uint32_t fieldPosition) {
  mFunc->Write32(fieldPosition, CodeBufferLength() - (fieldPosition + 4));
  for (size_t i = mLocalJumpDepths.size(); i-- > 0;) {
    if (mLocalJumpDepths[i].field != fieldPosition) continue;
    if (mLocalJumpDepths[i].depth != mStackDepth) mStackDepth = kStackDepthUnknown;
    mLocalJumpDepths.erase(mLocalJumpDepths.begin() + static_cast<long>(i));
    return;
  }
}

void CGIA32::GenerateLabel(const TacLine& line) {
  ENGINE_ASSERT(line.opA->IsConstant());
  ENGINE_ASSERT(kSInt32Type == line.opA->mType.GetMainType());
  if (!ENGINE_ASSERT(mFunc)) return;
  int32_t label = ValueOf(line.opA).uSInt32;
  if (label == mPassHead) {
    EnterPassHead();
  } else if (label == mSecondEntryLabel) {
    EnterSecondEntry();
  } else {
    BringArrivedValues(label);
    EnterLabel(label);
  }
  int32_t here = static_cast<int32_t>(CodeBufferLength());
  LabelState& state = StateOf(label);
  if (state.defined) return;
  state.defined = true;
  state.offset = here;
  if (label == mPassHead) StorePassBase();
  if (label == mPassResume) EnterPassResume(state);
  if (state.fixups.empty()) return;
  for (int32_t position : state.fixups) {
    mFunc->Write32(static_cast<uint32_t>(position), static_cast<uint32_t>(here - (position + 4)));
  }
  state.fixups.clear();
  --mLabelsAwaitingPatch;
}

void CGIA32::GenerateJump(const TacLine& line) {
  if (IsPassJump(line)) {
    EmitPassJump(line);
    return;
  }
  if (mReturnInEAX != nullptr && LabelNumber(line.result) == mReturnLabel) {
    LoadTacAddr(mReturnInEAX, kSelectFunctionResult);
  }
  int32_t label = ThreadedLabel(LabelNumber(line.result));
  // A jump to one of the labels right after it would land where it starts.
  for (const TacLine* next = line.next; next != nullptr && next->op == Label; next = next->next) {
    if (ValueOf(next->opA).uSInt32 != label) continue;
    RecordArrival(StateOf(label));
    return;
  }
  BringCarriedValues(label);
  mLineJumps.push_back(CodeBufferLength());
  JmpRel32(JumpDisplacement(label, 1));
  mEndedInJump = true;
  if (!mColdWays.empty()) EmitColdWays();
}

bool CGIA32::TestsForZero(const TacLine& jump, const TacAddr* boolean) {
  return (jump.op == IfEQI || jump.op == IfNEI) && jump.opA == boolean && IsPlainImmediate(jump.opB) &&
         ValueOf(jump.opB).uSInt32 == 0;
}

bool CGIA32::OnlyFlagsNeeded(const TacLine& comparison) const {
  return comparison.result == mUnstoredResult && comparison.next != nullptr &&
         TestsForZero(*comparison.next, comparison.result);
}

bool CGIA32::JumpOnComparisonFlags(const TacLine& line) {
  if (mPreviousLineFlags.result == nullptr || !TestsForZero(line, mPreviousLineFlags.result)) return false;
  IA32Condition condition = mPreviousLineFlags.condition;
  JumpIfToLabel(line.op == IfNEI ? condition : OppositeCondition(condition), ValueOf(line.result).uSInt32);
  return true;
}

void CGIA32::EmitConditionalJump(const TacLine& line, IA32Condition condition) {
  if (Is64BitOperation(line)) {
    ReportInternal("not yet supported for Int64");
    return;
  }
  if (JumpOnComparisonFlags(line)) return;
  int32_t a = LoadTacAddr(line.opA, SchemeSparing(line.opB));
  if (IsPlainImmediate(line.opB)) {
    CompareWithImmediate(a, ValueOf(line.opB).uSInt32);
  } else {
    Cmp(kModRegister, a, LoadTacAddr(line.opB, RemoveFromScheme(a, kSelectAnyGPR)));
  }
  JumpIfToLabel(condition, ValueOf(line.result).uSInt32);
}

void CGIA32::GenerateIfEQI(const TacLine& line) { EmitConditionalJump(line, kConditionEqual); }
void CGIA32::GenerateIfNEI(const TacLine& line) {
  if (&line == mAbsorbedStackTest) return;
  if (IsColdNilTest(line)) {
    EmitColdNilTest(line);
    return;
  }
  EmitConditionalJump(line, kConditionNotEqual);
}
void CGIA32::GenerateIfLTI(const TacLine& line) { EmitConditionalJump(line, kConditionLess); }
void CGIA32::GenerateIfLTU(const TacLine& line) { EmitConditionalJump(line, kConditionBelow); }
