// Finding and making the records of the built-in exception classes.
#include "runtime/BuiltinExceptions.h"

#include "engine/QUORstring.h"
#include "runtime/RuntimeExceptions.h"
#include "runtime/RuntimeObjects.h"

namespace {

// Expanded from the same list as the enumerators, so a class's enum value is also its index here.
const char* const kNames[] = {
#define BUILTIN_EXCEPTION_NAME(name) #name,
    BUILTIN_EXCEPTION_CLASSES(BUILTIN_EXCEPTION_NAME)
#undef BUILTIN_EXCEPTION_NAME
};

ClassRecord* MakeRecord(const char* name, ClassRecord* superclass) {
  ClassRecord* record = RuntimeNewClass(superclass, 0, 0, 0, 0, 0);
  if (record == nullptr) return nullptr;
  // The temporary string is gone after this statement, so the record needs a reference of its own
  // to the name.
  record->name = QUORstring(name).RetainRecord();
  record->instanceSize = int32_t(kObjectHeaderSize);
  return record;
}

}  // namespace

const char* BuiltinExceptionName(BuiltinException which) noexcept {
  return kNames[static_cast<int>(which)];
}

ClassRecord* FindRuntimeClass(const char* name) noexcept {
  QUORstring wanted(name);
  for (ClassRecord* record = GetClassListHead(); record != nullptr; record = record->next) {
    // The walk goes from the head of the list, so of two classes with the same name the one nearer
    // the head is returned.
    if (QUORstring::FromRecord(record->name).Compare(wanted) == 0) return record;
  }
  return nullptr;
}

ClassRecord* BuiltinExceptionRecord(BuiltinException which) noexcept {
  const char* name = BuiltinExceptionName(which);
  // Looking before making keeps repeated calls from adding a second record for the same class.
  if (ClassRecord* found = FindRuntimeClass(name)) return found;
  // RuntimeException has no superclass and ends the recursion, which therefore goes one level deep
  // at most.
  if (which == BuiltinException::RuntimeException) return MakeRecord(name, nullptr);
  // The superclass record must exist first, because MakeRecord passes it on when the class is
  // created.
  ClassRecord* superclass = BuiltinExceptionRecord(BuiltinException::RuntimeException);
  return superclass != nullptr ? MakeRecord(name, superclass) : nullptr;
}

bool InstallBuiltinExceptionClasses() noexcept {
  // Out of memory first: making the others may need to raise it.
  const struct {
    BuiltinException which;
    void (*install)(ClassRecord*) noexcept;
  } raised[] = {
      {BuiltinException::OutOfMemoryException, SetOutOfMemoryExceptionClass},
      {BuiltinException::NilObjectException, SetNilObjectExceptionClass},
      {BuiltinException::IllegalCastException, SetIllegalCastExceptionClass},
      {BuiltinException::OutOfBoundsException, SetOutOfBoundsExceptionClass},
      {BuiltinException::StackOverflowException, SetStackOverflowExceptionClass},
  };
  for (const auto& r : raised) {
    ClassRecord* record = BuiltinExceptionRecord(r.which);
    // Classes installed before a failure stay installed; a later call finds their records on the
    // list and hands them over again.
    if (record == nullptr) return false;
    r.install(record);
  }
  return true;
}

// Defines one function per class, such as NilObjectExceptionLookup. The C linkage comes from the
// declarations in the header, so a class added to the list gets its entry without further code
// here.
#define BUILTIN_EXCEPTION_LOOKUP(name) \
  ClassRecord* name##Lookup() noexcept { return BuiltinExceptionRecord(BuiltinException::name); }
BUILTIN_EXCEPTION_CLASSES(BUILTIN_EXCEPTION_LOOKUP)
#undef BUILTIN_EXCEPTION_LOOKUP
