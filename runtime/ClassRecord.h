// The run-time description of a script class or interface and the entry
// records of its tables. The class compiler emits these records and
// generated code reads them, so the layout is fixed word by word.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/QUORstringRecord.h"

struct ClassRecord;

// One slot of a method table (also of an interface's itable).
struct MethodTableEntry {
  const void* code;
  QUORstringRecord* name;
};

struct EventTableEntry {
  const void* handler;  // 0: no handler attached
  QUORstringRecord* name;
};

// Copied between records, never read by the run time.
struct SharedMethodEntry {
  uint32_t words[2];
};

struct PropertyTableEntry {
  QUORstringRecord* name;
  int32_t fieldOffset;  // the field's place inside the object (header included)
  const void* getter;   // 1 when the property has no custom accessors
  const void* setter;
};

struct InterfaceEntry {
  ClassRecord* interfaceRecord;
  int32_t count;  // taken from the interface declaration
  MethodTableEntry* itable;
};

// The fixed part; interfaceCount InterfaceEntry records follow it directly.
struct ClassRecord {
  ClassRecord* superclass;
  QUORstringRecord* name;  // holds one reference
  ClassRecord* next;       // class list
  int32_t instanceSize;    // fields plus the object header
  int32_t isAnInterface;
  const void* initializer;  // each is called with the object, or null
  const void* destructor;
  const void* finalizer;
  int32_t methodCount;
  MethodTableEntry* methods;
  int32_t eventCount;
  EventTableEntry* events;
  int32_t sharedMethodCount;
  SharedMethodEntry* sharedMethods;
  int32_t propertyCount;
  PropertyTableEntry* properties;
  int32_t interfaceCount;

  InterfaceEntry* Interfaces() { return reinterpret_cast<InterfaceEntry*>(this + 1); }
  const InterfaceEntry* Interfaces() const {
    return reinterpret_cast<const InterfaceEntry*>(this + 1);
  }
};

constexpr uint32_t kClassRecordFixedSize = 68;

static_assert(sizeof(MethodTableEntry) == 8, "MethodTableEntry size");
static_assert(sizeof(EventTableEntry) == 8, "EventTableEntry size");
static_assert(sizeof(SharedMethodEntry) == 8, "SharedMethodEntry size");
static_assert(sizeof(PropertyTableEntry) == 16, "PropertyTableEntry size");
static_assert(offsetof(PropertyTableEntry, fieldOffset) == 4, "fieldOffset offset");
static_assert(offsetof(PropertyTableEntry, getter) == 8, "getter offset");
static_assert(offsetof(PropertyTableEntry, setter) == 12, "setter offset");
static_assert(sizeof(InterfaceEntry) == 12, "InterfaceEntry size");
static_assert(offsetof(InterfaceEntry, count) == 4, "count offset");
static_assert(offsetof(InterfaceEntry, itable) == 8, "itable offset");
static_assert(sizeof(ClassRecord) == kClassRecordFixedSize, "ClassRecord fixed size");
static_assert(offsetof(ClassRecord, superclass) == 0, "superclass offset");
static_assert(offsetof(ClassRecord, name) == 4, "name offset");
static_assert(offsetof(ClassRecord, next) == 8, "next offset");
static_assert(offsetof(ClassRecord, instanceSize) == 12, "instanceSize offset");
static_assert(offsetof(ClassRecord, isAnInterface) == 16, "isAnInterface offset");
static_assert(offsetof(ClassRecord, initializer) == 20, "initializer offset");
static_assert(offsetof(ClassRecord, destructor) == 24, "destructor offset");
static_assert(offsetof(ClassRecord, finalizer) == 28, "finalizer offset");
static_assert(offsetof(ClassRecord, methodCount) == 32, "methodCount offset");
static_assert(offsetof(ClassRecord, methods) == 36, "methods offset");
static_assert(offsetof(ClassRecord, eventCount) == 40, "eventCount offset");
static_assert(offsetof(ClassRecord, events) == 44, "events offset");
static_assert(offsetof(ClassRecord, sharedMethodCount) == 48, "sharedMethodCount offset");
static_assert(offsetof(ClassRecord, sharedMethods) == 52, "sharedMethods offset");
static_assert(offsetof(ClassRecord, propertyCount) == 56, "propertyCount offset");
static_assert(offsetof(ClassRecord, properties) == 60, "properties offset");
static_assert(offsetof(ClassRecord, interfaceCount) == 64, "interfaceCount offset");
