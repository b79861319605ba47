// Where the link sends calls to routines it could not find: one ordinary
// routine that raises the function-not-found exception, so no call of a
// linked program ever goes to address 0. The call sites bound to it are
// kept with the name they wanted, so the exception names that routine.
#pragma once

#include <cstdint>

#include "engine/QUORstring.h"

// Raises the function-not-found exception for the call that reached it
// (with no name when the call site is not registered, as for a routine
// whose address was taken). Any arguments are the caller's to remove.
extern "C" void UnresolvedRoutineStub() noexcept;

// The stub's address as the link writes it into code.
uint32_t UnresolvedRoutineAddress() noexcept;

// A call to the stub returning to returnAddress wanted this routine.
void RegisterUnresolvedCall(const void* returnAddress, const QUORstring& name,
                            const QUORstring& library);
// Forgets every call site inside [start, start + size).
void UnregisterUnresolvedCalls(const void* start, uint32_t size) noexcept;
