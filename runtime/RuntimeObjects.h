// Run-time entries for class records and objects: the class list, object
// creation and reference counting, destruction through destructors and
// finalizers, and the class tests that generated code calls.
#pragma once

#include <cstdint>

#include "runtime/ClassRecord.h"
#include "runtime/ObjectHeader.h"
#include "runtime/RuntimeExport.h"

// Links a static record at the head of the class list.
RUNTIME_EXPORT void RuntimeRegisterClass(ClassRecord* record) noexcept;
// A zeroed record with its tables behind it, inheriting the superclass's
// entries (the inherited event names locked), linked at the head of the
// class list; null (after raising OutOfMemoryException) when it cannot be
// allocated.
RUNTIME_EXPORT ClassRecord* RuntimeNewClass(ClassRecord* superclass, int32_t methodCount,
                                            int32_t interfaceCount, int32_t eventCount,
                                            int32_t sharedMethodCount,
                                            int32_t propertyCount) noexcept;
// count zeroed method-table slots, or null for a count below 1; the
// record whose interface entry holds it frees it.
RUNTIME_EXPORT MethodTableEntry* RuntimeNewVtable(int32_t count) noexcept;
// A new object with one reference, its initializers run root class first;
// null after raising NilObjectException (no class) or OutOfMemoryException.
RUNTIME_EXPORT ObjectHeader* RuntimeNewObject(ClassRecord* classRecord) noexcept;

// Null is ignored; an object at count 0 (being destroyed) is not revived.
RUNTIME_EXPORT void RuntimeLockObject(ObjectHeader* object) noexcept;
// Destroys the object when its count reaches 0.
RUNTIME_EXPORT void RuntimeUnlockObject(ObjectHeader* object) noexcept;
RUNTIME_EXPORT void RuntimeLockUnlockObjects(ObjectHeader* newObject,
                                             ObjectHeader* oldObject) noexcept;

// False for a null object, true for a null class.
RUNTIME_EXPORT bool RuntimeObjectIsa(ObjectHeader* object, ClassRecord* classRecord) noexcept;
// The object with a reference added when it is of the class; null after
// raising IllegalCastException when not. A null class gives the object
// without a reference added.
RUNTIME_EXPORT ObjectHeader* RuntimeCheckCast(ObjectHeader* object,
                                              ClassRecord* classRecord) noexcept;
RUNTIME_EXPORT ClassRecord* RuntimeClassOf(ObjectHeader* object) noexcept;
RUNTIME_EXPORT MethodTableEntry* RuntimeLookupInterfaceVtable(ObjectHeader* object,
                                                              ClassRecord* interfaceRecord) noexcept;

// The class list, which the engine empties, saves and restores around a run.
ClassRecord* GetClassListHead() noexcept;
void SetClassListHead(ClassRecord* record) noexcept;
// Whether RuntimeNewClass made the record (the engine frees only those).
// FreeRuntimeClass frees such a record: it releases the class name and the
// names of its method and event tables, and frees each interface table
// that RuntimeNewVtable made (with its names) the first time a record
// naming it is freed.
bool IsRuntimeNewClass(const ClassRecord* record) noexcept;
void FreeRuntimeClass(ClassRecord* record) noexcept;

// As RuntimeNewObject for a class that is neither null nor an interface,
// but a failed allocation gives null without raising (the raise of
// OutOfMemoryException makes its own object through this).
ObjectHeader* NewObjectOrNull(ClassRecord* classRecord) noexcept;

// Objects not yet freed.
int32_t LiveObjectCount() noexcept;
