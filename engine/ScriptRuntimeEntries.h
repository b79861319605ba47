// The engine's own entries that compiled script code calls: output and
// input, the start and end of a run, the throttled yield to the host, the
// checks that do nothing, and the lookups of the built-in exception
// classes' run-time records. Also the process-wide run state they share:
// the current running context and the exception records of the run.
#pragma once

#include <cstdint>

#include "engine/QUORstring.h"
#include "engine/ScriptRunCallbacks.h"
#include "runtime/ClassRecord.h"
#include "runtime/ObjectHeader.h"
#include "runtime/RuntimeExport.h"

// The callbacks are the engine pointer that compiled calls pass first.
RUNTIME_EXPORT void PrintEntry(ScriptRunCallbacks* callbacks, QUORstringRecord* message) noexcept;
// A new string with one reference for the caller; null for an empty answer.
RUNTIME_EXPORT QUORstringRecord* InputEntry(ScriptRunCallbacks* callbacks,
                                            QUORstringRecord* prompt) noexcept;

// Makes the records of the built-in exception classes the run time raises
// and installs the unhandled-exception hook.
RUNTIME_EXPORT void RuntimeInit() noexcept;
// Empties the class list; frees the records made during the run. Gives 0.
RUNTIME_EXPORT int32_t RuntimeExit() noexcept;
// Gives the host time, at most once per tick of the millisecond clock.
RUNTIME_EXPORT void YieldEntry() noexcept;
RUNTIME_EXPORT void RuntimeCheckStack() noexcept;
RUNTIME_EXPORT void RuntimeDebugEntry() noexcept;
RUNTIME_EXPORT void RemoteDebuggerStartup() noexcept;

// The run-time records of the seven built-in exception classes, made on
// the class list when absent; null when one cannot be made.
RUNTIME_EXPORT ClassRecord* RuntimeExceptionLookup() noexcept;
RUNTIME_EXPORT ClassRecord* OutOfMemoryExceptionLookup() noexcept;
RUNTIME_EXPORT ClassRecord* NilObjectExceptionLookup() noexcept;
RUNTIME_EXPORT ClassRecord* IllegalCastExceptionLookup() noexcept;
RUNTIME_EXPORT ClassRecord* TypeMismatchExceptionLookup() noexcept;
RUNTIME_EXPORT ClassRecord* OutOfBoundsExceptionLookup() noexcept;
RUNTIME_EXPORT ClassRecord* StackOverflowExceptionLookup() noexcept;

// No current running context, an empty class list (its records are not
// freed).
void ResetRunState() noexcept;
void SetRunningContext(ScriptRunCallbacks* callbacks) noexcept;
ScriptRunCallbacks* RunningContext() noexcept;

// The unhandled-exception hook RuntimeInit installs: reports an exception
// no handler took to the running context.
void ScriptUnhandledExceptionHook(ObjectHeader* exception);

// The first record of the class list with that name, compared case-blind.
ClassRecord* FindRuntimeClass(const QUORstring& name) noexcept;

// The class of the exception a routine that cannot be found raises: a
// RuntimeException whose instances hold their message at offset 28.
ClassRecord* FunctionNotFoundExceptionRecord() noexcept;
