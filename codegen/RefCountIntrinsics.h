// The run-time entries that lock, unlock and swap the references of each
// reference-counted main type, shared by both generators.
#pragma once

#include <cstdint>

#include "declarations/datatypes.h"

struct RefCountIntrinsics {
  int32_t lock;
  int32_t unlock;
  int32_t swap;
};

// False for a type that is not reference counted.
bool RefCountIntrinsicsFor(MainType type, RefCountIntrinsics& entries);
