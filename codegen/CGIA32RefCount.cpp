// CGIA32 reference counting: each Lock, Unlock and SwapLocks line is one
// call of the run-time entry for the value's type; the operand that lost
// its reference is cleared afterwards. Generated code never touches a count.
#include "codegen/CGIA32.h"

#include "codegen/Intrinsics.h"
#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"

namespace {

struct RefCountEntries {
  int32_t lock;
  int32_t unlock;
  int32_t swap;
};

// The entries of a reference-counted main type; false for any other type.
bool EntriesFor(MainType type, RefCountEntries& entries) {
  switch (type) {
    case kStringType:
      entries = {kIntrinsicRuntimeLockString, kIntrinsicRuntimeUnlockString, kIntrinsicRuntimeLockUnlockStrings};
      return true;
    case kVariantType:
    case kObjectType:
      entries = {kIntrinsicRuntimeLockObject, kIntrinsicRuntimeUnlockObject, kIntrinsicRuntimeLockUnlockObjects};
      return true;
    case kArrayType:
      entries = {kIntrinsicRuntimeLockArray, kIntrinsicRuntimeUnlockArray, kIntrinsicRuntimeLockUnlockArrays};
      return true;
    case kExternalWStringType:
      entries = {kIntrinsicLockWString, kIntrinsicUnlockWString, kIntrinsicSwapWStringLocks};
      return true;
    case kCFStringRefType:
      entries = {kIntrinsicLockCFString, kIntrinsicUnlockCFString, kIntrinsicSwapCFStringLocks};
      return true;
    default:
      return false;
  }
}

}  // namespace

void CGIA32::GenerateLock(const TacLine& line) {
  ENGINE_ASSERT(line.opA->mType.RefCounted());
  RefCountEntries entries;
  if (!EntriesFor(line.opA->mType.GetMainType(), entries)) {
    ReportInternal("Locking invalid data type");
    return;
  }
  EmitIntrinsicCallWith(entries.lock, line.opA);
}

void CGIA32::GenerateUnlock(const TacLine& line) {
  ENGINE_ASSERT(line.opA->mType.RefCounted());
  RefCountEntries entries;
  if (!EntriesFor(line.opA->mType.GetMainType(), entries)) {
    ReportInternal("Unlocking invalid data type");
    return;
  }
  EmitIntrinsicCallWith(entries.unlock, line.opA);
  StoreTacAddr(LoadTacAddr(gIntZero, kSelectAnyGPR), line.opA);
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
