// The reference-count entries by main type.
#include "codegen/RefCountIntrinsics.h"

#include "codegen/Intrinsics.h"

bool RefCountIntrinsicsFor(MainType type, RefCountIntrinsics& entries) {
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
