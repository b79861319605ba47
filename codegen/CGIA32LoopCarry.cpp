// CGIA32 values carried round a loop in registers. A label that the flow
// falls into and that only later lines jump to is a loop's head. The few
// variables the loop reads most are promised to be in registers there: the
// one where the flow brings them, or a callee-saved register loaded just
// before the head; the Doubles its SSE2 sums read most, in XMM registers. Every jump back first loads what its way no longer
// holds, so a pass starts with them in place instead of reading memory, and
// a loop variable's chain from one pass to the next stays in a register.
// Memory is still written on every store: only reads are saved.
#include <initializer_list>

#include "codegen/CGIA32.h"

#include "codegen/Intrinsics.h"
#include "declarations/ArrayElementKind.h"
#include "engine/EngineAssert.h"

namespace {

// Lines of a loop looked at for its variables; a longer loop is judged by
// its start.
constexpr int32_t kCarryScanLines = 512;
// Distinct variables counted in that scan.
constexpr int32_t kCountedVariables = 32;

// The x87 loads an integer converted to a float from memory, so such reads
// gain nothing from a register.
bool ReadsIntoRegister(const TacLine& line) { return !(line.op == Convert && line.result->mType.IsFloat()); }

bool IsIntrinsicCall(const TacLine& line, int32_t intrinsic) {
  return line.op == CallIntrinsic && line.opA->IsConstant() && ValueOf(line.opA).uSInt32 == intrinsic;
}

bool IsLoopYield(const TacLine& line) { return IsIntrinsicCall(line, kIntrinsicQUORYieldToQV); }

// Calls and writes through pointers make the registers forget everything,
// so a loop that has them gains nothing from carrying values. The yield and
// the nil-object call keep registers, and an element access of a
// one-dimensional array (its slot call's callee a Peek of the Peek of the
// array's table) is made inline.
bool ForgetsRegisters(const TacLine& line, const TacAddr* slot) {
  switch (line.op) {
    case CallByName:
    case Lock:
    case Unlock:
    case SwapLocks:
    case Poke:
      return true;
    case CallIntrinsic:
      return !IsLoopYield(line) && !IsIntrinsicCall(line, kIntrinsicRuntimeNilObject);
    case CallIndirect:
    case CallIndirectNative:
      return line.opA != slot;
    default:
      return false;
  }
}

}  // namespace

void CGIA32::FollowTestedOperand(const TacLine& line) {
  bool inFrame = mTestedNonNil->GetStorageClass() == kStackDataStorage;
  bool joined = false;
  if (line.op == Label && ValueOf(line.opA).uSInt32 != mTestedNonNilLabel) {
    joined = !AllWaysTested(ValueOf(line.opA).uSInt32);
  }
  // The slot call of an element access writes no variable.
  const TacAddr* slot = mElementAccess.call == &line ? line.opA : nullptr;
  if (joined || line.result == mTestedNonNil || line.op == TryHandler || (IsLoopYield(line) && !inFrame) ||
      ForgetsRegisters(line, slot))
    mTestedNonNil = nullptr;
}

// Every jump to the label has been made, each with the followed operand
// tested: the flow that falls in knows it too.
bool CGIA32::AllWaysTested(int32_t label) {
  const LabelUses* uses = FindUses(label);
  if (uses == nullptr || uses->definitions != 1) return false;
  if (uses->jumps == 0) return true;
  const LabelState& state = StateOf(label);
  return state.arriving && state.arrivals.jumps == uses->jumps &&
         state.arrivals.testedNonNil == mTestedNonNil;
}

// A variable whose memory always holds what a register holding it holds, so
// that a load can bring it back at any jump: fields depend on the object
// base, and temporaries may live in a register only.
bool CGIA32::IsReloadable(const TacAddr* operand) {
  if (operand == nilTacAddr || operand->IsConstant() || !IsWordOperandType(operand->mType.GetMainType()))
    return false;
  uint8_t storage = operand->GetStorageClass();
  return (storage == kGlobalDataStorage || storage == kStackDataStorage) && !TemporaryLiveness::IsTemporary(operand);
}

bool CGIA32::IsReloadableDouble(const TacAddr* operand) {
  if (operand == nilTacAddr || operand->IsConstant() || operand->mType.GetMainType() != kReal64Type) return false;
  uint8_t storage = operand->GetStorageClass();
  return (storage == kGlobalDataStorage || storage == kStackDataStorage) && !TemporaryLiveness::IsTemporary(operand);
}

bool CGIA32::IsLoopHead(const LabelUses* uses, bool fallsThrough, int32_t jumpsSeen) {
  return uses != nullptr && uses->definitions == 1 && fallsThrough && jumpsSeen == 0 && uses->jumps > 0 &&
         !uses->handlerJumps && uses->lastJump != nullptr;
}

// The variables the lines from the head to its last jump read most, most
// read first; answers how many, none for a loop whose registers are
// forgotten on its way. Doubles count only where the SSE2 half of a sum
// reads them.
int32_t CGIA32::CarriedCandidates(const LabelUses& uses, bool doubles, const TacAddr** into,
                                  int32_t capacity) const {
  struct Count {
    const TacAddr* operand;
    int32_t reads;
    bool writtenFirst;  // a pass writes it before reading it: nothing to carry
  };
  Count counts[kCountedVariables];
  int32_t distinct = 0;
  int32_t lines = 0;
  const TacAddr* slot = nullptr;
  for (const TacLine* line = uses.definition->next; line != nullptr && lines < kCarryScanLines;
       line = line->next, ++lines) {
    if (ForgetsRegisters(*line, slot)) return 0;
    if (line->op == Peek && OneDimensionKind(line->opA) != kNoArrayElementKind && line->next != nullptr &&
        line->next->op == Peek && line->next->opA == line->result)
      slot = line->result;
    const TacAddr* places[] = {line->opA, line->opB, line->result};
    for (int32_t place = 0; place < 3; ++place) {
      const TacAddr* operand = places[place];
      if (operand == nilTacAddr || operand->IsConstant()) continue;
      if (doubles && operand->mType.GetMainType() != kReal64Type) continue;
      bool read = place != 2;
      if (read && !(doubles ? IsCheckedSSE2Line(*line) : ReadsIntoRegister(*line))) continue;
      int32_t i = 0;
      while (i < distinct && counts[i].operand != operand) ++i;
      if (i == distinct) {
        if (distinct == kCountedVariables) continue;
        counts[distinct++] = Count{operand, 0, !read};
      }
      if (read) ++counts[i].reads;
    }
    if (line == uses.lastJump) break;
  }
  int32_t chosen = 0;
  while (chosen < capacity) {
    int32_t best = -1;
    for (int32_t i = 0; i < distinct; ++i) {
      if (counts[i].reads > 0 && !counts[i].writtenFirst && (best < 0 || counts[i].reads > counts[best].reads))
        best = i;
    }
    if (best < 0) break;
    counts[best].reads = 0;
    const TacAddr* operand = counts[best].operand;
    if (doubles ? IsReloadableDouble(operand) : IsReloadable(operand)) into[chosen++] = operand;
  }
  return chosen;
}

// Conservatively: a loop longer than the scan may write it anywhere.
bool CGIA32::WrittenInLoop(const LabelUses& uses, const TacAddr* operand) {
  int32_t lines = 0;
  for (const TacLine* line = uses.definition->next; line != nullptr; line = line->next) {
    if (line->result == operand || ++lines == kCarryScanLines) return true;
    if (line == uses.lastJump) return false;
  }
  return true;
}

void CGIA32::EnterLoopHead(LabelState& state, const LabelUses& uses) {
  mEnteredLoopHead = uses.definition;
  const TacAddr* candidates[kCarriedValues];
  int32_t count = CarriedCandidates(uses, false, candidates, kCarriedValues);
  CarriedValue carried[kCarriedSlots];
  int32_t promised = 0;
  uint32_t taken = 0;
  for (int32_t c = 0; c < count; ++c) {
    for (int32_t r = 0; r < kRegisterCount; ++r) {
      if ((taken & (1u << r)) != 0 || !mRegisters[r].HasTacAddr(candidates[c])) continue;
      // Results and element reads come in EAX: a value there would be
      // copied back on every pass, so it moves once to ECX or EDX if free.
      if (r == kEAX) r = FreeRegister(~taken & ((1u << kECX) | (1u << kEDX)));
      if (r == kNoRegister) break;
      if (!mRegisters[r].HasTacAddr(candidates[c])) LoadTacAddr(candidates[c], 1u << r);
      carried[promised++] = CarriedValue{r, candidates[c]};
      taken |= 1u << r;
      candidates[c] = nullptr;
      break;
    }
  }
  // The others go to callee-saved registers, which the loop's calls of the
  // run time leave alone; whatever they held is forgotten at the head anyway.
  // LoadTacAddr copies a value another register holds.
  for (int32_t c = 0; c < count; ++c) {
    if (candidates[c] == nullptr) continue;
    for (int32_t r : {kEBX, kESI, kEDI}) {
      if ((taken & (1u << r)) != 0) continue;
      LoadTacAddr(candidates[c], 1u << r);
      carried[promised++] = CarriedValue{r, candidates[c]};
      taken |= 1u << r;
      break;
    }
  }
  // A callee-saved register that brings a value no pass writes keeps it, so
  // that the code after the loop finds it there; a pass that takes the
  // register loads it again on the way back.
  for (int32_t r : {kEBX, kESI, kEDI}) {
    if (count == 0 || (taken & (1u << r)) != 0) continue;
    for (int32_t i = 0; i < mRegisters[r].mRecordedTacAddrs; ++i) {
      const TacAddr* operand = mRegisters[r].GetTacAddr(i);
      if (!IsReloadable(operand) || WrittenInLoop(uses, operand)) continue;
      carried[promised++] = CarriedValue{r, operand};
      taken |= 1u << r;
      break;
    }
  }
  // A Double stays in the XMM register the flow brings it in, else the
  // first one not taken.
  const TacAddr* doubles[kCarriedDoubles];
  int32_t doubleCount = count == 0 ? 0 : CarriedCandidates(uses, true, doubles, kCarriedDoubles);
  uint32_t xmmTaken = 0;
  for (int32_t c = 0; c < doubleCount; ++c) {
    int32_t chosen = kNoRegister;
    for (int32_t r = 0; r < kXMMRegisterCount && chosen == kNoRegister; ++r) {
      if ((xmmTaken & (1u << r)) == 0 && mXMMRegisters[r].HasTacAddr(doubles[c])) chosen = r;
    }
    for (int32_t r = 0; r < kXMMRegisterCount && chosen == kNoRegister; ++r) {
      if ((xmmTaken & (1u << r)) == 0) chosen = r;
    }
    LoadTacAddr(doubles[c], XMMScheme(chosen));
    carried[promised++] = CarriedValue{chosen, doubles[c], true};
    xmmTaken |= 1u << chosen;
  }
  ForgetAll();
  mStackDepth = kStackDepthUnknown;
  state.carriedCount = promised;
  for (int32_t i = 0; i < promised; ++i) {
    state.carried[i] = carried[i];
    RegisterInfo& info = Bank(carried[i].xmm)[carried[i].reg];
    ClaimRegister(info);
    info.RecordTacAddr(carried[i].operand);
  }
}

bool CGIA32::CarriedValuesHeld(const LabelState& state) const {
  for (int32_t i = 0; i < state.carriedCount; ++i) {
    const CarriedValue& value = state.carried[i];
    const RegisterInfo& info = value.xmm ? mXMMRegisters[value.reg] : mRegisters[value.reg];
    if (!info.HasTacAddr(value.operand)) return false;
  }
  return true;
}

void CGIA32::BringCarriedValues(int32_t label) {
  const LabelState* state = DefinedLabel(label);
  if (state == nullptr || CarriedValuesHeld(*state)) return;
  for (bool xmm : {false, true}) BringCarriedBank(*state, xmm);
}

void CGIA32::BringCarriedBank(const LabelState& state, bool xmm) {
  RegisterInfo* bank = Bank(xmm);
  uint32_t targets = 0;
  for (int32_t i = 0; i < state.carriedCount; ++i) {
    const CarriedValue& value = state.carried[i];
    if (value.xmm == xmm && !bank[value.reg].HasTacAddr(value.operand)) targets |= 1u << value.reg;
  }
  // Copies first, from registers no load below overwrites; then loads.
  for (bool copies : {true, false}) {
    for (int32_t i = 0; i < state.carriedCount; ++i) {
      const CarriedValue& value = state.carried[i];
      if (value.xmm != xmm || bank[value.reg].HasTacAddr(value.operand)) continue;
      int32_t from = kNoRegister;
      for (int32_t r = 0; r < kRegisterCount && copies; ++r) {
        if ((targets & (1u << r)) == 0 && bank[r].HasTacAddr(value.operand)) from = r;
      }
      if (copies && from == kNoRegister) continue;
      ClaimRegister(bank[value.reg]);
      if (from != kNoRegister) {
        if (xmm) {
          MovsdLoad(kModRegister, value.reg, from);
        } else {
          MovLoad32(kModRegister, value.reg, from);
        }
      } else {
        LoadFromMemory(value.operand, value.reg, xmm ? XMMScheme(value.reg) : 1u << value.reg);
      }
      bank[value.reg].RecordTacAddr(value.operand);
    }
  }
}

void CGIA32::JumpIfToLabel(IA32Condition condition, int32_t label) {
  label = ThreadedLabel(label);
  // Carried values are brought by MOVs and MOVSDs, which leave the flags
  // the jump tests; the way on finds them loaded too.
  BringCarriedValues(label);
  JccRel32(condition, JumpDisplacement(label, 2));
}
