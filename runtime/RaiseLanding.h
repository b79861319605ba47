// The landing pad for a return that a raise turned into a caller's handler
// while the returning routine was in its exit code. The routine then still
// finishes its exit code and returns its counted result, which the handler
// would never take. Its return goes to the pad instead, which gives the
// result back and goes on into the handler. The pending landings are kept
// by the frame of the caller whose handler they enter: only one of its
// callees returns at a time.
#pragma once

#include <cstdint>

#include "codegen/TryMarker.h"

// Where a redirected return lands instead of the handler itself.
const uint8_t* LandingPadAddress() noexcept;

// Records that the return into callerFp goes through the pad into the
// handler, giving back a result of the given kind. False when no room is
// left; the return must then enter the handler directly.
bool ArmLanding(uintptr_t callerFp, const TryMarker* handler, ResultRelease result) noexcept;
// The handler a pending landing into callerFp enters; null when none.
const TryMarker* PendingLanding(uintptr_t callerFp) noexcept;
// Forgets the pending landings into frames in [low, high]: a run that ends
// unhandled leaves their returns behind.
void ForgetLandings(uintptr_t low, uintptr_t high) noexcept;
