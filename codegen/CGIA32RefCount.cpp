// CGIA32 reference counting: each Lock, Unlock and SwapLocks line is one
// call of the run-time entry for the value's type; the operand that lost
// its reference is cleared afterwards. Generated code never touches a count.
// The engine's own String, Object and Array entries do nothing with Nil, so
// a Nil value jumps over their call.
#include "codegen/CGIA32.h"

#include "codegen/Intrinsics.h"
#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"

namespace {

constexpr int32_t kModRegister = 3;

struct RefCountEntries {
  int32_t lock;
  int32_t unlock;
  int32_t swap;
  bool nilDoesNothing;  // Lock and Unlock of Nil leave everything as it was
};

// The entries of a reference-counted main type; false for any other type.
bool EntriesFor(MainType type, RefCountEntries& entries) {
  switch (type) {
    case kStringType:
      entries = {kIntrinsicRuntimeLockString, kIntrinsicRuntimeUnlockString, kIntrinsicRuntimeLockUnlockStrings,
                 true};
      return true;
    case kVariantType:
    case kObjectType:
      entries = {kIntrinsicRuntimeLockObject, kIntrinsicRuntimeUnlockObject, kIntrinsicRuntimeLockUnlockObjects,
                 true};
      return true;
    case kArrayType:
      entries = {kIntrinsicRuntimeLockArray, kIntrinsicRuntimeUnlockArray, kIntrinsicRuntimeLockUnlockArrays, true};
      return true;
    case kExternalWStringType:
      entries = {kIntrinsicLockWString, kIntrinsicUnlockWString, kIntrinsicSwapWStringLocks, false};
      return true;
    case kCFStringRefType:
      entries = {kIntrinsicLockCFString, kIntrinsicUnlockCFString, kIntrinsicSwapCFStringLocks, false};
      return true;
    default:
      return false;
  }
}

}  // namespace

// TEST value, value; JE past: the jump target sees the registers of two
// paths, so the cache is forgotten there.
uint32_t CGIA32::JumpPastIfNil(const TacAddr* value) {
  int32_t reg = LoadTacAddr(value, kSelectAnyGPR);
  Test(kModRegister, reg, reg);
  JeRel32(0);
  return LocalJumpFieldPosition();
}

void CGIA32::LandPastCall(uint32_t jumpField) {
  PatchLocalJump(jumpField);
  ForgetAll();
}

void CGIA32::GenerateLock(const TacLine& line) {
  ENGINE_ASSERT(line.opA->mType.RefCounted());
  RefCountEntries entries;
  if (!EntriesFor(line.opA->mType.GetMainType(), entries)) {
    ReportInternal("Locking invalid data type");
    return;
  }
  if (!entries.nilDoesNothing) {
    EmitIntrinsicCallWith(entries.lock, line.opA);
    return;
  }
  uint32_t past = JumpPastIfNil(line.opA);
  EmitIntrinsicCallWith(entries.lock, line.opA);
  LandPastCall(past);
}

void CGIA32::GenerateUnlock(const TacLine& line) {
  ENGINE_ASSERT(line.opA->mType.RefCounted());
  RefCountEntries entries;
  if (!EntriesFor(line.opA->mType.GetMainType(), entries)) {
    ReportInternal("Unlocking invalid data type");
    return;
  }
  // A Nil operand is cleared already.
  uint32_t past = entries.nilDoesNothing ? JumpPastIfNil(line.opA) : 0;
  EmitIntrinsicCallWith(entries.unlock, line.opA);
  StoreTacAddr(LoadTacAddr(gIntZero, kSelectAnyGPR), line.opA);
  if (entries.nilDoesNothing) LandPastCall(past);
}

void CGIA32::GenerateSwapLocks(const TacLine& line) {
  ENGINE_ASSERT(line.opA->mType.RefCounted());
  ENGINE_ASSERT(line.opA->mType.GetMainType() == line.opB->mType.GetMainType());
  RefCountEntries entries;
  if (!EntriesFor(line.opA->mType.GetMainType(), entries)) {
    ReportInternal("Swapping locks on invalid data type");
    return;
  }
  mArguments.Append(line.opA);
  mArguments.Append(line.opB);
  EmitIntrinsicCall(entries.swap, nilTacAddr);
  StoreTacAddr(LoadTacAddr(gIntZero, kSelectAnyGPR), line.opB);
}
