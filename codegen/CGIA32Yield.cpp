// CGIA32 yield on a loop pass. The pass calls the platform's tick reading
// through the run time's word and compares its answer with the tick of the
// last yield; only a changed tick leads to the call of the yield entry,
// which gives the host its time. That call stays in the loop's code, so a
// raise inside the yield finds the handlers of the loop's own place.
#include "codegen/CGIA32.h"

#include "codegen/Intrinsics.h"

namespace {

constexpr int32_t kModIndirect = 0;
constexpr int32_t kRmAbsolute = 5;

}  // namespace

void CGIA32::EmitLoopYield() {
  SavedValues saved = ValuesToReload(true, (1u << kEBX) | (1u << kESI) | (1u << kEDI));
  CallIndirect(kModIndirect, kRmAbsolute);
  Emit32(0);
  AddLocalImport(kLinkRuntimeDataAddress, QUORstring(kTickReadingLinkName), -4);
  Cmp(kModIndirect, kEAX, kRmAbsolute);
  Emit32(0);
  AddLocalImport(kLinkRuntimeDataAddress, QUORstring(kLastYieldTickLinkName), -4);
  JccRel32(kConditionEqual, 0);
  uint32_t unchanged = LocalJumpFieldPosition();
  AddLocalImport(kLinkRuntimeCall, mIntrinsicLinkNames[kIntrinsicQUORYieldToQV], 1);
  CallRel32(0);
  RestoreStackAfterCall();
  ReloadValues(saved);
  PatchLocalJump(unchanged);
  // Either way the C calling convention left EBX, ESI and EDI. The host may
  // have run code that writes globals and fields, never this frame; the
  // tick reading writes nothing, so the way that gave the host its time
  // loads what the registers held again.
  for (int32_t reg : {kEAX, kECX, kEDX}) mRegisters[reg].ForgetAll();
  for (RegisterInfo& info : mXMMRegisters) info.ForgetAll();
  ForgetOperandsOthersMayWrite();
  RecordValues(saved);
}
