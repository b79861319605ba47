// The header at the start of every script object, read and written by
// generated code: the fields of the object follow it directly.
#pragma once

#include <cstddef>
#include <cstdint>

struct ClassRecord;
struct EventTableEntry;
struct MethodTableEntry;

struct ObjectHeader {
  MethodTableEntry* methods;   // the class's method table, copied at creation
  ClassRecord* classRecord;    // the object's class
  EventTableEntry* events;     // the class's events, or the object's own (a malloc block,
                               // freed with the object)
  int32_t refCount;            // 1 at creation; 0 while being destroyed
  ObjectHeader* previous;      // live-object list
  ObjectHeader* next;
};

// Where an object's fields begin.
constexpr uint32_t kObjectHeaderSize = 24;

static_assert(sizeof(ObjectHeader) == kObjectHeaderSize, "ObjectHeader size");
static_assert(offsetof(ObjectHeader, methods) == 0, "methods offset");
static_assert(offsetof(ObjectHeader, classRecord) == 4, "class offset");
static_assert(offsetof(ObjectHeader, events) == 8, "events offset");
static_assert(offsetof(ObjectHeader, refCount) == 12, "refCount offset");
static_assert(offsetof(ObjectHeader, previous) == 16, "previous offset");
static_assert(offsetof(ObjectHeader, next) == 20, "next offset");
