// The seven built-in exception classes every script knows: RuntimeException
// and its six subclasses. Their run-time records are found by name on the
// class list or made there (the object header alone, no tables), so a
// script's own records of these classes win; the run's start installs the
// four the run time raises, and the classes' "__Lookup" entries hand the
// records to generated code.
#pragma once

#include "runtime/ClassRecord.h"

// The one list of the classes, superclass first.
#define BUILTIN_EXCEPTION_CLASSES(X) \
  X(RuntimeException)                \
  X(OutOfMemoryException)            \
  X(NilObjectException)              \
  X(IllegalCastException)            \
  X(TypeMismatchException)           \
  X(OutOfBoundsException)            \
  X(StackOverflowException)

enum class BuiltinException {
#define BUILTIN_EXCEPTION_ENUMERATOR(name) name,
  BUILTIN_EXCEPTION_CLASSES(BUILTIN_EXCEPTION_ENUMERATOR)
#undef BUILTIN_EXCEPTION_ENUMERATOR
};

const char* BuiltinExceptionName(BuiltinException which) noexcept;

// The first record on the class list whose name equals name, compared
// without regard to case; null when none.
ClassRecord* FindRuntimeClass(const char* name) noexcept;

// The class's record, made (and linked) when the list has none; null when
// it cannot be made.
ClassRecord* BuiltinExceptionRecord(BuiltinException which) noexcept;

// Hands the records of NilObjectException, IllegalCastException,
// OutOfBoundsException and OutOfMemoryException to the raise setters,
// making them where needed; false when one could not be made.
bool InstallBuiltinExceptionClasses() noexcept;

// The "__Lookup" entries, one per class, named after it: the record.
#define BUILTIN_EXCEPTION_LOOKUP(name) extern "C" ClassRecord* name##Lookup() noexcept;
BUILTIN_EXCEPTION_CLASSES(BUILTIN_EXCEPTION_LOOKUP)
#undef BUILTIN_EXCEPTION_LOOKUP
