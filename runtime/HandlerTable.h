// Where the exception handlers of generated code are: for every routine
// placed in linked code, its extent and the offsets of the try markers in
// it. The linker registers each routine it places and removes a block's
// routines before the block is freed; the raise walk looks up return
// addresses here, so bytes of code that only look like a marker are never
// taken for one, and addresses outside registered routines have no handler.
// The call thunk into generated code is registered from the start: its
// handler is where an unhandled exception ends the run.
#pragma once

#include <cstdint>

#include "codegen/TryMarker.h"

// Registers the routine [start, start + size) whose markers begin at the
// given offsets (any order; each must hold a marker record) and which
// returns a counted result of the given kind. False when a range overlaps a
// registered routine, an offset lies outside the routine, or memory runs
// out; nothing is registered then.
bool RegisterRoutineHandlers(const void* start, uint32_t size, const uint32_t* markerOffsets,
                             uint32_t markerCount, ResultRelease result = ResultRelease::kNone) noexcept;
// Forgets every routine that lies inside [start, start + size).
void UnregisterRoutineHandlers(const void* start, uint32_t size) noexcept;

// Whether the address lies inside a registered routine (the thunk aside).
bool IsInRegisteredRoutine(const void* address) noexcept;

// The handler marker that covers a call returning to returnAddress: the
// first handler after it in its routine that is not inside a try region
// opened after it; null when none or when no routine holds the address.
const TryMarker* FindTryMarker(const void* returnAddress) noexcept;
// Whether the address lies in its routine's exit code: after a handler
// outside every try region (the routine's last resort, which every routine
// of the script's own has and top-level code has when it has anything to
// release), where no handler covers it.
bool InRoutineExitCode(const void* address) noexcept;
// The counted result the routine returns, when the address lies in its
// exit code; kNone otherwise.
ResultRelease ResultOwedFromExitCode(const void* address) noexcept;
// The handler marker right before address when address is where that
// handler's code starts: no call returns there, only a return that a raise
// redirected into the handler and whose code has not run yet. Null for any
// other address.
const TryMarker* HandlerStartingAt(const void* address) noexcept;
