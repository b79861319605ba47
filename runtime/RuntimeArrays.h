// Run-time arrays: creation, upper bounds, reference counts and freeing,
// and the sizing and allocation of element buffers that every operation
// that replaces a buffer shares.
#pragma once

#include <cstdint>

#include "runtime/ArrayRecord.h"
#include "runtime/RuntimeExceptions.h"
#include "runtime/RuntimeExport.h"

// dimensions, kind, then one Int32 upper bound per dimension. Null, after
// OutOfMemoryException, when the elements do not fit in memory.
RUNTIME_EXPORT ArrayRecord* CreateArray(int32_t dimensions, int32_t kind, ...) noexcept;
// dimensions, elementSize, then one Int32 upper bound per dimension.
RUNTIME_EXPORT StructureArrayRecord* RuntimeCreateStructureArray(int32_t dimensions,
                                                                 int32_t elementSize,
                                                                 ...) noexcept;
// Upper bound of dimension 1; 0 after NilObjectException for no array.
RUNTIME_EXPORT int32_t RuntimeUBound(ArrayHeader* array) noexcept;
// -1 after NilObjectException for no array.
RUNTIME_EXPORT int32_t RuntimeUBound2Param(ArrayHeader* array, int32_t dimension) noexcept;
RUNTIME_EXPORT void RuntimeLockArray(ArrayHeader* array) noexcept;
RUNTIME_EXPORT void RuntimeUnlockArray(ArrayHeader* array) noexcept;
RUNTIME_EXPORT void RuntimeLockUnlockArrays(ArrayHeader* newArray, ArrayHeader* oldArray) noexcept;

// Bytes of one element of kind; 0 (asserted) for a kind outside 0 to 11.
int32_t ArrayElementSize(int32_t kind);
// The table of kind for one, two, or more dimensions; null (asserted) for
// a kind outside 0 to 11.
const ArrayFunctionTable* GetArrayFunctionTable(int32_t dimensions, int32_t kind);

// Elements held under the given upper bounds: the product of (bound + 1);
// a dimension whose bound is below 0 holds none, so neither does the
// array. Saturates above INT32_MAX.
int64_t ArrayElementCount(int32_t dimensions, const int32_t* upperBounds);

// A zeroed buffer for count elements of elementSize bytes: its length in
// bytes, and the block (null when the length is 0). False, after raising
// OutOfMemoryException, when the length exceeds 2^31 - 1 or the block
// cannot be had; the outputs are then untouched.
bool AllocateArrayBuffer(void** buffer, int32_t* bufferLength, int64_t count, int32_t elementSize);
// The same for the many-dimensional bounds of a new or redimmed array.
bool AllocateArrayBuffer(void** buffer, int32_t* bufferLength, int32_t dimensions,
                         const int32_t* upperBounds, int32_t elementSize);
// An uncleared block of length bytes (0: null); null and false after
// OutOfMemoryException for a length beyond 2^31 - 1 or no memory.
bool AllocateArrayBlock(void** block, int64_t length);

// Slot 11: dimension -1 gives the dimension count, 1 .. dimensions that
// dimension's upper bound; anything else raises OutOfBoundsException, -1.
int32_t ArrayUBound(ArrayHeader* array, int32_t dimension) noexcept;
template <class Record>
int32_t UpperBoundOf(const Record* array, int32_t dimension) {
  if (dimension == -1) return array->dimensions;
  if (dimension < 1 || dimension > array->dimensions) {
    RaiseOutOfBoundsException();
    return -1;
  }
  return array->upperBounds[dimension - 1];
}
// Slot 14: unlocks every element through the table's UnlockElement (when
// it has one), then frees the buffer.
void ReleaseArrayElements(ArrayHeader* array);
// Releases the elements, then frees the header, unless a raise out of an
// element's destructor made the return out of releaseFrame (the frame of the
// run-time entry that generated code called) enter a handler: that code
// does not clear its copy and gives the reference back again, so the
// emptied header lives on, with that reference, until then.
void FreeArray(ArrayHeader* array, const void* releaseFrame = nullptr);

// positions[k] <= bounds[k] for every dimension (the upper side only).
bool IndicesWithinBounds(int32_t dimensions, const int32_t* positions, const int32_t* bounds);
// The flat position of positions under bounds: first index fastest.
int32_t FlatElementIndex(int32_t dimensions, const int32_t* positions, const int32_t* bounds);

// The table's element width, asserted present.
int32_t ArrayElementWidth(ArrayHeader* array);
// Where an array's elements are now: a cast wrapper's are the wrapped
// array's current ones.
void* ArrayElementStorage(ArrayHeader* array);
