// The element kind of each storable main type.
#include "declarations/ArrayElementKind.h"

#include "declarations/datatypes.h"

// Maps each main type to the kind its array elements are stored as, several types sharing a kind,
// as Boolean does with UInt8; a type without a case gives kNoArrayElementKind, -1, which must be
// ruled out before the result serves as an index.
int32_t ArrayElementKindOrNone(uint8_t mainType) {
  switch (mainType) {
    case kBooleanType:
    case kUInt8Type:
      return kArrayUInt8;
    case kSInt8Type:
      return kArrayInt8;
    case kSInt16Type:
      return kArrayInt16;
    case kUInt16Type:
      return kArrayUInt16;
    case kSInt32Type:
    case kColorType:
    // A pointer fits a 32-bit element because the generated code is IA-32.
    case kPtrType:
      return kArrayInt32;
    case kUInt32Type:
      return kArrayUInt32;
    case kSInt64Type:
    case kCurrencyType:
      return kArrayInt64;
    case kUInt64Type:
      return kArrayUInt64;
    case kReal32Type:
      return kArraySingle;
    case kReal64Type:
      return kArrayDouble;
    case kStringType:
      return kArrayString;
    case kVariantType:
    case kObjectType:
      return kArrayObject;
    default:
      return kNoArrayElementKind;
  }
}
