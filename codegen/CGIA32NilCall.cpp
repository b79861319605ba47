// CGIA32 call of the nil-object entry after a failed nil test. The entry
// raises and, when it returns at all, has written nothing this code names
// (the catch variable it fills lies in a caller's frame). So the registers
// it may change are kept around the call, and the label after the call,
// where the test's passing jump meets it, still knows the object and
// whatever else the registers held before the test.
#include "codegen/CGIA32.h"

#include <iterator>

#include "codegen/Intrinsics.h"

namespace {

constexpr int32_t kModRegister = 3;
constexpr int32_t kCallerSaved[] = {kEAX, kECX, kEDX};
constexpr int32_t kCallerSavedCount = static_cast<int32_t>(std::size(kCallerSaved));

}  // namespace

bool CGIA32::IsKeepingNilCall(const TacLine& line) const {
  return line.result == nilTacAddr && mArguments.size() == 0;
}

void CGIA32::EmitKeepingNilCall() {
  int32_t kept[kCallerSavedCount];
  int32_t count = 0;
  for (int32_t reg : kCallerSaved) {
    if (mRegisters[reg].mRecordedTacAddrs > 0) kept[count++] = reg;
  }
  int32_t bytes = 4 * count;
  // Whole 16-byte blocks keep ESP's alignment at the call.
  int32_t padding = mOptions.mAlignCallStack && bytes % 16 != 0 ? 16 - bytes % 16 : 0;
  if (padding != 0) SubImm8(kModRegister, kESP, padding);
  for (int32_t i = 0; i < count; ++i) Push(kept[i]);
  AddLocalImport(kLinkRuntimeCall, mIntrinsicLinkNames[kIntrinsicRuntimeNilObject], 1);
  CallRel32(0);
  for (int32_t i = count; i-- > 0;) Pop(kept[i]);
  if (padding != 0) AddImm8(kModRegister, kESP, padding);
  for (RegisterInfo& info : mXMMRegisters) info.ForgetAll();
}
