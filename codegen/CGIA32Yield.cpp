// CGIA32 yield on a loop pass. The pass reads the platform's tick count
// through its cell and compares it with the tick of the last yield; only a
// changed tick, or an empty cell, leads to the call of the yield entry,
// which gives the host its time. That call waits as a cold way, so a pass
// falls through two tests and the registers keep their values across it;
// the call's way loads back what the registers held. It stays in the
// loop's handler region, so a raise inside the yield finds the handlers of
// the loop's own place.
#include "codegen/CGIA32.h"

#include "codegen/Intrinsics.h"

namespace {

bool IsCalleeSaved(int32_t reg) { return reg == kEBX || reg == kESI || reg == kEDI; }

// The host may run code that writes globals and fields, never this frame.
bool OthersMayWrite(const TacAddr* operand) {
  return !operand->IsConstant() && operand->GetStorageClass() != kStackDataStorage;
}

// Forgets every operand of info but keep.
void KeepOnly(RegisterInfo& info, const TacAddr* keep) {
  for (int32_t i = info.mRecordedTacAddrs; i-- > 0;) {
    const TacAddr* operand = info.GetTacAddr(i);
    if (operand != keep) info.ForgetTacAddr(operand);
  }
}

}  // namespace

void CGIA32::KeepWhatTheYieldBringsBack(SavedValues& saved, SavedValues& savedXMM) {
  for (int32_t r = 0; r < kRegisterCount; ++r) {
    RegisterInfo& info = mRegisters[r];
    // One value loaded back restores every constant and frame value the
    // register held with it; a value others may write stays only when it
    // is the one loaded back.
    bool frameValueKept = false;
    for (int32_t i = 0; i < info.mRecordedTacAddrs; ++i) {
      const TacAddr* operand = info.GetTacAddr(i);
      if (OthersMayWrite(operand)) continue;
      if (IsCalleeSaved(r)) frameValueKept = true;
      if (!frameValueKept && (IsPlainImmediate(operand) || IsReloadable(operand))) {
        saved.held[r] = operand;
        frameValueKept = true;
      }
    }
    for (int32_t i = 0; i < info.mRecordedTacAddrs && !frameValueKept && saved.held[r] == nullptr; ++i) {
      if (IsReloadable(info.GetTacAddr(i))) saved.held[r] = info.GetTacAddr(i);
    }
    // The removal moves the last entry down, which is already seen.
    for (int32_t i = info.mRecordedTacAddrs; i-- > 0;) {
      const TacAddr* operand = info.GetTacAddr(i);
      bool kept = frameValueKept ? !OthersMayWrite(operand) : operand == saved.held[r];
      if (!kept) info.ForgetTacAddr(operand);
    }
  }
  for (int32_t r = 0; r < kXMMRegisterCount; ++r) {
    RegisterInfo& info = mXMMRegisters[r];
    for (int32_t i = 0; i < info.mRecordedTacAddrs && savedXMM.held[r] == nullptr; ++i) {
      if (IsReloadableDouble(info.GetTacAddr(i))) savedXMM.held[r] = info.GetTacAddr(i);
    }
    KeepOnly(info, savedXMM.held[r]);
  }
}

void CGIA32::EmitLoopYield(const TacLine& line) {
  int32_t scratch = FreeRegister(kSelectAnyGPR);
  if (scratch == kNoRegister) scratch = AllocateRegister(kSelectAnyGPR, kNoRegister);
  ClaimRegister(scratch);
  ColdWay way;
  way.yields = true;
  KeepWhatTheYieldBringsBack(way.saved, way.savedXMM);
  MovLoad32(kModIndirect, scratch, kRmAbsolute);
  Emit32(0);
  AddLocalImport(kLinkRuntimeDataAddress, QUORstring(kTickCountCellLinkName), -4);
  Test(kModRegister, scratch, scratch);
  JccRel32(kConditionEqual, 0);
  way.entries.push_back(CodeBufferLength() - 4);
  MovLoad32(kModIndirect, scratch, scratch);
  Cmp(kModIndirect, scratch, kRmAbsolute);
  Emit32(0);
  AddLocalImport(kLinkRuntimeDataAddress, QUORstring(kLastYieldTickLinkName), -4);
  JccRel32(kConditionNotEqual, 0);
  way.entries.push_back(CodeBufferLength() - 4);
  DeferColdWay(way, line.sourceLine);
  ClaimRegister(scratch);
}

// The call leaves ESP where it found it: the stack depth holds on the way
// back.
void CGIA32::EmitYieldCall(const ColdWay& way) {
  AddLocalImport(kLinkRuntimeCall, mIntrinsicLinkNames[kIntrinsicQUORYieldToQV], 1);
  CallRel32(0);
  ReloadValues(way.saved);
  for (int32_t r = 0; r < kXMMRegisterCount; ++r) {
    const TacAddr* operand = way.savedXMM.held[r];
    if (operand == nullptr) continue;
    ClaimRegister(mXMMRegisters[r]);
    LoadFromMemory(operand, r, XMMScheme(r));
    mXMMRegisters[r].RecordTacAddr(operand);
  }
}
