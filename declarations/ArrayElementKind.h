// The element kind under which the run time stores an array of a type: the
// one mapping that array creation and the generator's inline element
// access share.
#pragma once

#include <cstdint>

#include "runtime/ArrayRecord.h"

constexpr int32_t kNoArrayElementKind = -1;

// kNoArrayElementKind for the types no per-kind table stores.
int32_t ArrayElementKindOrNone(uint8_t mainType);
