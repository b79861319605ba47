// Cast wrappers: an object array seen as an array of a more general
// class. Reads go straight to the wrapped array; every object written
// through the wrapper must still satisfy the wrapper's class.
#pragma once

#include "runtime/ArrayRecord.h"
#include "runtime/RuntimeExport.h"

// Null for no array; the array itself (one reference more) without a
// class or when it is a wrapper already; otherwise a new wrapper holding
// one reference to it. Always one reference for the caller.
RUNTIME_EXPORT ArrayHeader* RuntimeCreateArrayCastWrapper(ArrayHeader* array,
                                                          ClassRecord* targetClass) noexcept;

extern const ArrayFunctionTable kCastWrapperTable;

inline bool IsCastWrapper(const ArrayHeader* array) {
  return array->functions == &kCastWrapperTable;
}
