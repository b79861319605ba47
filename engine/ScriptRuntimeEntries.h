// The engine's own entries that compiled script code calls: output and
// input, the start and end of a run, the throttled yield to the host and
// the checks that do nothing. Also the process-wide run state they share:
// the current running context and the exception classes of the run.
#pragma once

#include <cstdint>

#include "host/QUORstringRecord.h"
#include "engine/ScriptRunCallbacks.h"
#include "runtime/ClassRecord.h"
#include "runtime/ObjectHeader.h"
#include "runtime/RuntimeExport.h"

// The callbacks are the engine pointer that compiled calls pass first.
RUNTIME_EXPORT void PrintEntry(ScriptRunCallbacks* callbacks, QUORstringRecord* message) noexcept;
// A new string with one reference for the caller; null for an empty answer.
RUNTIME_EXPORT QUORstringRecord* InputEntry(ScriptRunCallbacks* callbacks,
                                            QUORstringRecord* prompt) noexcept;

// Makes the records of the exception classes the run time raises (on a
// failure, reports running out of memory to the running context) and
// installs the unhandled-exception hook; records the running thread's
// stack limit.
RUNTIME_EXPORT void RuntimeInit() noexcept;
// Empties the class list; frees the records made during the run. Gives 0.
RUNTIME_EXPORT int32_t RuntimeExit() noexcept;
// Gives the host time, at most once per tick of the millisecond clock.
RUNTIME_EXPORT void YieldEntry() noexcept;
// Raises StackOverflowException when the caller's stack is below the limit
// RuntimeInit recorded; gives nonzero then, so the routine skips its body.
RUNTIME_EXPORT int32_t RuntimeCheckStack() noexcept;
// The limit word itself: routine entries compare the stack pointer with it
// and call RuntimeCheckStack only below it.
const uintptr_t* StackLimitWord() noexcept;
// The tick of the last yield, which loops compare with the platform's
// count before they call YieldEntry.
const uint32_t* LastYieldTickWord() noexcept;
RUNTIME_EXPORT void RuntimeDebugEntry() noexcept;
RUNTIME_EXPORT void RemoteDebuggerStartup() noexcept;

// No current running context, an empty class list (its records are not
// freed).
void ResetRunState() noexcept;
void SetRunningContext(ScriptRunCallbacks* callbacks) noexcept;
ScriptRunCallbacks* RunningContext() noexcept;

// The unhandled-exception hook RuntimeInit installs: reports an exception
// no handler took to the running context.
void ScriptUnhandledExceptionHook(ObjectHeader* exception);

// The class of the exception a routine that cannot be found raises: a
// RuntimeException whose instances hold their message at offset 28, made on
// the class list when absent.
ClassRecord* FunctionNotFoundExceptionRecord() noexcept;
