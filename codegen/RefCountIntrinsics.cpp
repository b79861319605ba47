// The reference-count entries by main type.
#include "codegen/RefCountIntrinsics.h"

#include "codegen/InterRep.h"
#include "codegen/Intrinsics.h"
#include "engine/EngineAssert.h"

namespace {

// Turns a reference-counted main type into the intrinsic numbers that lock, unlock and swap its
// references, and into the way a routine's result of that type is given back. Both public
// functions go through the one switch in EntriesFor, so a type's entries and its release kind are
// set together. RefCountIntrinsicFor picks one entry by operation, while ResultReleaseFor uses
// only the release kind. Nothing is kept between calls.
struct RefCountEntries {
  int32_t lock;
  int32_t unlock;
  int32_t swap;
  // The host's own string types have no run-time entry to give them back.
  ResultRelease release;
};

// False for a type that is not reference counted.
bool EntriesFor(MainType type, RefCountEntries& entries) {
  switch (type) {
    case kStringType:
      entries = {kIntrinsicRuntimeLockString, kIntrinsicRuntimeUnlockString, kIntrinsicRuntimeLockUnlockStrings,
                 ResultRelease::kString};
      return true;
    // Variants share the object entries, so locking a variant operand gives
    // kIntrinsicRuntimeLockObject.
    case kVariantType:
    case kObjectType:
      entries = {kIntrinsicRuntimeLockObject, kIntrinsicRuntimeUnlockObject, kIntrinsicRuntimeLockUnlockObjects,
                 ResultRelease::kObject};
      return true;
    case kArrayType:
      entries = {kIntrinsicRuntimeLockArray, kIntrinsicRuntimeUnlockArray, kIntrinsicRuntimeLockUnlockArrays,
                 ResultRelease::kArray};
      return true;
    case kExternalWStringType:
      entries = {kIntrinsicLockWString, kIntrinsicUnlockWString, kIntrinsicSwapWStringLocks, ResultRelease::kNone};
      return true;
    case kCFStringRefType:
      entries = {kIntrinsicLockCFString, kIntrinsicUnlockCFString, kIntrinsicSwapCFStringLocks, ResultRelease::kNone};
      return true;
    // entries stays unwritten here, so a caller may read it only after a true answer.
    default:
      return false;
  }
}

}  // namespace

int32_t RefCountIntrinsicFor(const TacLine& line, RefCountOperation operation, void (*report)(const char* message)) {
  ENGINE_ASSERT(line.opA->mType.RefCounted());
  // The swap entry is chosen from opA's type alone, so opB has to be of the same main type.
  if (operation == RefCountOperation::kSwapLocks)
    ENGINE_ASSERT(line.opA->mType.GetMainType() == line.opB->mType.GetMainType());
  RefCountEntries entries;
  const bool counted = EntriesFor(line.opA->mType.GetMainType(), entries);
  switch (operation) {
    case RefCountOperation::kLock:
      if (counted) return entries.lock;
      report("Locking invalid data type");
      break;
    case RefCountOperation::kUnlock:
      if (counted) return entries.unlock;
      report("Unlocking invalid data type");
      break;
    case RefCountOperation::kSwapLocks:
      if (counted) return entries.swap;
      report("Swapping locks on invalid data type");
      break;
  }
  return kNoIntrinsic;
}

// Unlike RefCountIntrinsicFor, this takes uncounted types as ordinary input and reports nothing;
// kNone therefore covers them as well as the host's string types.
ResultRelease ResultReleaseFor(MainType type) {
  RefCountEntries entries;
  return EntriesFor(type, entries) ? entries.release : ResultRelease::kNone;
}
