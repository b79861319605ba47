// The run-time entries that lock, unlock and swap the references of each
// reference-counted main type, shared by both generators.
#pragma once

#include <cstdint>

#include "codegen/TryMarker.h"
#include "declarations/datatypes.h"

struct TacLine;

enum class RefCountOperation { kLock, kUnlock, kSwapLocks };

// The entry of the operation for the line's opA type (SwapLocks: opA and opB
// of one main type). A type without one is reported through report, and
// the answer is kNoIntrinsic.
int32_t RefCountIntrinsicFor(const TacLine& line, RefCountOperation operation, void (*report)(const char* message));
// How the raise walk gives back a routine's result of this main type.
ResultRelease ResultReleaseFor(MainType type);
