// Run-time exceptions: raising an exception object into the nearest handler
// of the generated code on the stack, the classes of the exceptions the run
// time raises itself, and the hook that reports an exception no handler
// takes.
//
// A raise returns to its caller like any call; it only redirects one
// return address, so the routine below the handler's routine returns into
// the handler. Callers of the raise entries therefore go on and return
// their neutral result (0, null) after raising.
#pragma once

#include <cstdint>

#include "host/QUORstringRecord.h"
#include "runtime/ClassRecord.h"
#include "runtime/ObjectHeader.h"
#include "runtime/RuntimeExport.h"

// Null is ignored.
RUNTIME_EXPORT void RuntimeRaiseException(ObjectHeader* exception) noexcept;
RUNTIME_EXPORT void RuntimeReraiseException(ObjectHeader* exception) noexcept;
// Creates an instance of the class and raises it.
RUNTIME_EXPORT void RaiseExceptionClass(ClassRecord* exceptionClass) noexcept;
RUNTIME_EXPORT void RaiseNilObjectException() noexcept;
RUNTIME_EXPORT void RaiseIllegalCastException() noexcept;
RUNTIME_EXPORT void RaiseOutOfBoundsException() noexcept;
RUNTIME_EXPORT void RaiseOutOfMemoryException() noexcept;
void RaiseStackOverflowException() noexcept;
// Raises the function-not-found exception with the message
// "Could not load " + function + " from " + library.
RUNTIME_EXPORT void RuntimeRaiseFunctionNotFoundException(QUORstringRecord* function,
                                                          QUORstringRecord* library) noexcept;
// Reports the exception through the unhandled-exception hook.
RUNTIME_EXPORT void RuntimeUnhandledException(ObjectHeader* exception) noexcept;

// For run-time code that calls a routine of the script: take the count
// before the call; afterwards RaiseRedirected says whether a raise since
// then made the return out of the given frame enter a handler.
uint32_t RaiseHandOverCount() noexcept;
bool RaiseRedirected(uint32_t handOversBefore, const void* frame) noexcept;

// Set by the engine at the start of every run.
using UnhandledExceptionHook = void (*)(ObjectHeader* exception);
void SetUnhandledExceptionHook(UnhandledExceptionHook hook) noexcept;
void SetNilObjectExceptionClass(ClassRecord* exceptionClass) noexcept;
void SetIllegalCastExceptionClass(ClassRecord* exceptionClass) noexcept;
void SetOutOfBoundsExceptionClass(ClassRecord* exceptionClass) noexcept;
void SetOutOfMemoryExceptionClass(ClassRecord* exceptionClass) noexcept;
void SetStackOverflowExceptionClass(ClassRecord* exceptionClass) noexcept;
// A class whose instances hold a string field at offset 28, the message.
void SetFunctionNotFoundExceptionClass(ClassRecord* exceptionClass) noexcept;

// What the setters installed. A run started inside another saves the outer
// run's settings and gives them back when it ends, so the outer run never
// raises with the inner run's freed classes.
struct RaiseSettings {
  UnhandledExceptionHook hook;
  ClassRecord* nilObjectClass;
  ClassRecord* illegalCastClass;
  ClassRecord* outOfBoundsClass;
  ClassRecord* outOfMemoryClass;
  ClassRecord* stackOverflowClass;
  ClassRecord* functionNotFoundClass;
};
RaiseSettings CurrentRaiseSettings() noexcept;
void RestoreRaiseSettings(const RaiseSettings& settings) noexcept;
