// The array records that compiled code reads and writes directly, and the
// table of operations every array carries. All three records begin with
// reference count, table and buffer, so locking, unlocking and freeing work
// on each alike.
#pragma once

#include <cstddef>
#include <cstdint>

// Element kinds, numbered as compiled code passes them to CreateArray.
enum ArrayElementKind : int32_t {
  kArrayInt32 = 0,  // also Color, Ptr
  kArraySingle = 1,
  kArrayDouble = 2,
  kArrayString = 3,
  kArrayObject = 4,  // also Variant
  kArrayUInt8 = 5,   // also Boolean
  kArrayInt8 = 6,
  kArrayUInt16 = 7,
  kArrayInt16 = 8,
  kArrayUInt32 = 9,
  kArrayUInt64 = 10,
  kArrayInt64 = 11,  // also Currency
};
constexpr int32_t kArrayElementKindCount = 12;

struct ArrayFunctionTable;

// What every array record starts with.
struct ArrayHeader {
  int32_t refCount;
  const ArrayFunctionTable* functions;
  void* buffer;
};

struct ArrayRecord {
  int32_t refCount;                     // 1 at creation
  const ArrayFunctionTable* functions;  // by element kind and shape
  void* buffer;                         // null when the array holds nothing
  int32_t dimensions;
  int32_t bufferLength;                 // bytes; may exceed the elements in use
  int32_t growIncrement;                // elements Insert adds to a full buffer
  int32_t upperBounds[1];               // one per dimension; -1: empty
};

struct StructureArrayRecord {
  int32_t refCount;
  const ArrayFunctionTable* functions;  // the structure-array table
  void* buffer;
  int32_t elementSize;                  // bytes of one structure
  int32_t dimensions;
  int32_t bufferLength;
  int32_t growIncrement;
  int32_t upperBounds[1];
};

struct ClassRecord;

// Stands for an object array under a more general class: reads go to the
// wrapped array, objects written through it must satisfy targetClass.
struct ArrayCastWrapper {
  int32_t refCount;
  const ArrayFunctionTable* functions;  // the cast-wrapper table
  void* buffer;                         // the wrapped buffer when wrapped; not updated
  ArrayRecord* array;                   // holds one reference
  ClassRecord* targetClass;
};

// Bytes of a record with dims upper bounds.
constexpr size_t ArrayRecordSize(int32_t dims) { return 24 + 4 * static_cast<size_t>(dims); }
constexpr size_t StructureArrayRecordSize(int32_t dims) {
  return 28 + 4 * static_cast<size_t>(dims);
}

// Slots whose signature depends on the element kind are kept untyped; the
// code that fills or calls them knows the kind.
using ArraySlot = void (*)();
using ArrayUBoundSlot = int32_t (*)(ArrayHeader* array, int32_t dimension);
using ArrayElementSlot = void (*)(void* element);
using ArrayReleaseSlot = void (*)(ArrayHeader* array);
using ArrayElementSizeSlot = int32_t (*)(ArrayHeader* array);

// 16 code addresses; compiled code calls slot n at byte 4n.
struct ArrayFunctionTable {
  ArraySlot get;
  ArraySlot set;
  ArraySlot getUnchecked;
  ArraySlot setUnchecked;
  ArraySlot redim;
  ArraySlot insert;
  ArraySlot remove;
  ArraySlot sort;
  ArraySlot sortWith;
  ArraySlot indexOf;
  ArraySlot shuffle;
  ArrayUBoundSlot uBound;
  ArrayElementSlot lockElement;
  ArrayElementSlot unlockElement;
  ArrayReleaseSlot releaseElements;
  ArrayElementSizeSlot elementSize;
};

static_assert(sizeof(void*) == 4, "array records have the 32-bit layout");

static_assert(offsetof(ArrayHeader, refCount) == 0, "ArrayHeader refCount");
static_assert(offsetof(ArrayHeader, functions) == 4, "ArrayHeader functions");
static_assert(offsetof(ArrayHeader, buffer) == 8, "ArrayHeader buffer");
static_assert(sizeof(ArrayHeader) == 12, "ArrayHeader size");

static_assert(offsetof(ArrayRecord, refCount) == 0, "ArrayRecord refCount");
static_assert(offsetof(ArrayRecord, functions) == 4, "ArrayRecord functions");
static_assert(offsetof(ArrayRecord, buffer) == 8, "ArrayRecord buffer");
static_assert(offsetof(ArrayRecord, dimensions) == 12, "ArrayRecord dimensions");
static_assert(offsetof(ArrayRecord, bufferLength) == 16, "ArrayRecord bufferLength");
static_assert(offsetof(ArrayRecord, growIncrement) == 20, "ArrayRecord growIncrement");
static_assert(offsetof(ArrayRecord, upperBounds) == 24, "ArrayRecord upperBounds");
static_assert(sizeof(ArrayRecord) == ArrayRecordSize(1), "ArrayRecord size");

static_assert(offsetof(StructureArrayRecord, refCount) == 0, "StructureArrayRecord refCount");
static_assert(offsetof(StructureArrayRecord, functions) == 4, "StructureArrayRecord functions");
static_assert(offsetof(StructureArrayRecord, buffer) == 8, "StructureArrayRecord buffer");
static_assert(offsetof(StructureArrayRecord, elementSize) == 12,
              "StructureArrayRecord elementSize");
static_assert(offsetof(StructureArrayRecord, dimensions) == 16,
              "StructureArrayRecord dimensions");
static_assert(offsetof(StructureArrayRecord, bufferLength) == 20,
              "StructureArrayRecord bufferLength");
static_assert(offsetof(StructureArrayRecord, growIncrement) == 24,
              "StructureArrayRecord growIncrement");
static_assert(offsetof(StructureArrayRecord, upperBounds) == 28,
              "StructureArrayRecord upperBounds");
static_assert(sizeof(StructureArrayRecord) == StructureArrayRecordSize(1),
              "StructureArrayRecord size");

static_assert(offsetof(ArrayCastWrapper, refCount) == 0, "ArrayCastWrapper refCount");
static_assert(offsetof(ArrayCastWrapper, functions) == 4, "ArrayCastWrapper functions");
static_assert(offsetof(ArrayCastWrapper, buffer) == 8, "ArrayCastWrapper buffer");
static_assert(offsetof(ArrayCastWrapper, array) == 12, "ArrayCastWrapper array");
static_assert(offsetof(ArrayCastWrapper, targetClass) == 16, "ArrayCastWrapper targetClass");
static_assert(sizeof(ArrayCastWrapper) == 20, "ArrayCastWrapper size");

static_assert(offsetof(ArrayFunctionTable, get) == 0, "slot 0 Get");
static_assert(offsetof(ArrayFunctionTable, set) == 4, "slot 1 Set");
static_assert(offsetof(ArrayFunctionTable, getUnchecked) == 8, "slot 2 GetUnchecked");
static_assert(offsetof(ArrayFunctionTable, setUnchecked) == 12, "slot 3 SetUnchecked");
static_assert(offsetof(ArrayFunctionTable, redim) == 16, "slot 4 Redim");
static_assert(offsetof(ArrayFunctionTable, insert) == 20, "slot 5 Insert");
static_assert(offsetof(ArrayFunctionTable, remove) == 24, "slot 6 Remove");
static_assert(offsetof(ArrayFunctionTable, sort) == 28, "slot 7 Sort");
static_assert(offsetof(ArrayFunctionTable, sortWith) == 32, "slot 8 SortWith");
static_assert(offsetof(ArrayFunctionTable, indexOf) == 36, "slot 9 IndexOf");
static_assert(offsetof(ArrayFunctionTable, shuffle) == 40, "slot 10 Shuffle");
static_assert(offsetof(ArrayFunctionTable, uBound) == 44, "slot 11 UBound");
static_assert(offsetof(ArrayFunctionTable, lockElement) == 48, "slot 12 LockElement");
static_assert(offsetof(ArrayFunctionTable, unlockElement) == 52, "slot 13 UnlockElement");
static_assert(offsetof(ArrayFunctionTable, releaseElements) == 56, "slot 14 ReleaseElements");
static_assert(offsetof(ArrayFunctionTable, elementSize) == 60, "slot 15 ElementSize");
static_assert(sizeof(ArrayFunctionTable) == 64, "ArrayFunctionTable size");
