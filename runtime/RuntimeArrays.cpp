// Creation, bounds, reference counts and freeing of run-time arrays.
#include "runtime/RuntimeArrays.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "engine/EngineAssert.h"
#include "runtime/ArrayCastWrapper.h"
#include "runtime/RuntimeExceptions.h"
#include "runtime/StructureArrays.h"

namespace {

// Creation turns upper bounds into an element count, the count into a byte length, and the length
// into a zeroed block, with the header allocated first and freed again if the block fails. Code
// that works on an existing array goes through the function table in its header, so one entry
// serves records of different layout. Reference counts decide lifetime: the unlock that reaches
// zero releases the elements, then the header. A raise returns here like any call, so each failing
// step must still hand back null, false or a neutral number.
constexpr int32_t kInitialGrowIncrement = 16;
// Record fields hold the buffer length as an int32_t, so a longer block could not be described.
constexpr int64_t kLargestBuffer = INT32_MAX;

// A record with count 1, the table, the bounds read from the argument list
// unchanged, and its zeroed buffer; null after OutOfMemoryException.
template <class Record>
Record* NewArrayRecord(const ArrayFunctionTable* table, int32_t dimensions, int32_t elementSize,
                       va_list bounds) {
  // Must precede the size computation: with 0 dimensions the unsigned subtraction wraps and the
  // record comes out too small.
  if (!ENGINE_ASSERT(dimensions >= 1)) return nullptr;
  // The record type already has room for one bound, so 3 dimensions add 2 * 4 = 8 bytes.
  auto* array = static_cast<Record*>(
      std::malloc(sizeof(Record) + sizeof(int32_t) * (static_cast<size_t>(dimensions) - 1)));
  if (array == nullptr) {
    RaiseOutOfMemoryException();
    return nullptr;
  }
  for (int32_t d = 0; d < dimensions; ++d) array->upperBounds[d] = va_arg(bounds, int32_t);
  // A failure has already raised its exception, so only the header is left to give back.
  if (!AllocateArrayBuffer(&array->buffer, &array->bufferLength, dimensions, array->upperBounds,
                           elementSize)) {
    std::free(array);
    return nullptr;
  }
  array->refCount = 1;
  array->functions = table;
  array->dimensions = dimensions;
  array->growIncrement = kInitialGrowIncrement;
  return array;
}

}  // namespace

int32_t ArrayElementSize(int32_t kind) {
  const ArrayFunctionTable* table = GetArrayFunctionTable(1, kind);
  if (table == nullptr) return 0;
  return table->elementSize(nullptr);
}

int64_t ArrayElementCount(int32_t dimensions, const int32_t* upperBounds) {
  int64_t count = 1;
  for (int32_t d = 0; d < dimensions; ++d) {
    if (upperBounds[d] < 0) return 0;
    count *= static_cast<int64_t>(upperBounds[d]) + 1;
    // Clamping at every step keeps the product within 64 bits: at most 2^31 times 2^31. The loop
    // goes on after clamping, because a later negative bound must still make the count 0. Bounds
    // {2, 3} give 3 * 4 = 12.
    if (count > kLargestBuffer) count = kLargestBuffer + 1;
  }
  return count;
}

bool AllocateArrayBlock(void** block, int64_t length) {
  *block = nullptr;
  if (length <= 0) return true;
  if (length > kLargestBuffer) {
    RaiseOutOfMemoryException();
    return false;
  }
  *block = std::malloc(static_cast<size_t>(length));
  if (*block != nullptr) return true;
  RaiseOutOfMemoryException();
  return false;
}

bool AllocateArrayBuffer(void** buffer, int32_t* bufferLength, int64_t count, int32_t elementSize) {
  // A saturated count of 2^31 still fits when multiplied by any int32_t size, and with a size of 1
  // or more it exceeds the limit, so the allocation is refused.
  const int64_t length = count * elementSize;
  void* block;
  // The block goes to a local first, so a failure leaves the caller's old buffer and length in
  // place.
  if (!AllocateArrayBlock(&block, length)) return false;
  if (block != nullptr) std::memset(block, 0, static_cast<size_t>(length));
  *buffer = block;
  *bufferLength = static_cast<int32_t>(length);
  return true;
}

bool AllocateArrayBuffer(void** buffer, int32_t* bufferLength, int32_t dimensions,
                         const int32_t* upperBounds, int32_t elementSize) {
  return AllocateArrayBuffer(buffer, bufferLength, ArrayElementCount(dimensions, upperBounds),
                             elementSize);
}

ArrayRecord* CreateArray(int32_t dimensions, int32_t kind, ...) noexcept {
  const ArrayFunctionTable* table = GetArrayFunctionTable(dimensions, kind);
  if (table == nullptr) return nullptr;
  va_list bounds;
  va_start(bounds, kind);
  auto* array = NewArrayRecord<ArrayRecord>(table, dimensions, table->elementSize(nullptr), bounds);
  va_end(bounds);
  return array;
}

StructureArrayRecord* RuntimeCreateStructureArray(int32_t dimensions, int32_t elementSize,
                                                  ...) noexcept {
  if (!ENGINE_ASSERT(elementSize >= 0)) return nullptr;
  va_list bounds;
  va_start(bounds, elementSize);
  auto* array = NewArrayRecord<StructureArrayRecord>(&kStructureArrayTable, dimensions,
                                                     elementSize, bounds);
  va_end(bounds);
  // Structure arrays share one table whatever their element width, so the width is kept in the
  // record.
  if (array != nullptr) array->elementSize = elementSize;
  return array;
}

int32_t ArrayUBound(ArrayHeader* array, int32_t dimension) noexcept {
  return UpperBoundOf(reinterpret_cast<ArrayRecord*>(array), dimension);
}

int32_t RuntimeUBound(ArrayHeader* array) noexcept {
  if (array == nullptr) {
    RaiseNilObjectException();
    return 0;
  }
  ArrayUBoundSlot fp = array->functions->uBound;
  if (!ENGINE_ASSERT(fp)) return 0;
  return fp(array, 1);
}

int32_t RuntimeUBound2Param(ArrayHeader* array, int32_t dimension) noexcept {
  if (array == nullptr) {
    RaiseNilObjectException();
    return -1;
  }
  ArrayUBoundSlot fp = array->functions->uBound;
  if (!ENGINE_ASSERT(fp)) return -1;
  return fp(array, dimension);
}

void ReleaseArrayElements(ArrayHeader* header) {
  if (!ENGINE_ASSERT(header)) return;
  auto* array = reinterpret_cast<ArrayRecord*>(header);
  void* buffer = array->buffer;
  if (buffer == nullptr) return;
  // Detached first, so an element's destructor never sees a buffer that
  // is being taken apart.
  array->buffer = nullptr;
  ArrayElementSlot unlock = array->functions->unlockElement;
  if (unlock != nullptr) {
    auto** elements = static_cast<void**>(buffer);
    const int64_t count = ArrayElementCount(array->dimensions, array->upperBounds);
    // Elements are read as pointers, so a table with this slot needs pointer-sized elements. Never
    // assigned ones are passed as null, since buffers start zeroed.
    for (int64_t i = 0; i < count; ++i) unlock(elements[i]);
  }
  std::free(buffer);
}

void FreeArray(ArrayHeader* array, const void* releaseFrame) {
  if (!ENGINE_ASSERT(array)) return;
  // Taken before the elements go, since their destructors may raise.
  const uint32_t handOvers = RaiseHandOverCount();
  if (array->functions->releaseElements != nullptr) array->functions->releaseElements(array);
  if (releaseFrame != nullptr && RaiseRedirected(handOvers, releaseFrame)) {
    // The count had dropped to 0. With 1, the later unlock reaches 0 again, finds no buffer and
    // frees the header.
    array->refCount = 1;
    return;
  }
  std::free(array);
}

void RuntimeLockArray(ArrayHeader* array) noexcept {
  if (array != nullptr) ++array->refCount;
}

void RuntimeUnlockArray(ArrayHeader* array) noexcept {
  // The frame address must be taken here; inside FreeArray it would name a different frame.
  if (array != nullptr && --array->refCount == 0) FreeArray(array, __builtin_frame_address(0));
}

void RuntimeLockUnlockArrays(ArrayHeader* newArray, ArrayHeader* oldArray) noexcept {
  if (newArray == oldArray) return;
  // Locked first, because freeing the old array may drop the last other reference to the new one.
  RuntimeLockArray(newArray);
  RuntimeUnlockArray(oldArray);
}

bool IndicesWithinBounds(int32_t dimensions, const int32_t* positions, const int32_t* bounds) {
  for (int32_t k = 0; k < dimensions; ++k)
    if (positions[k] > bounds[k]) return false;
  return true;
}

int32_t FlatElementIndex(int32_t dimensions, const int32_t* positions, const int32_t* bounds) {
  int32_t index = 0;
  int32_t multiplier = 1;
  for (int32_t k = 0; k < dimensions; ++k) {
    // Positions {1, 2} under bounds {3, 4} give 1 + 2 * 4 = 9. Positions must be within bounds:
    // {4, 0} would give 4, the element of {0, 1}.
    index += positions[k] * multiplier;
    multiplier *= bounds[k] + 1;
  }
  return index;
}

int32_t ArrayElementWidth(ArrayHeader* array) {
  ArrayElementSizeSlot elementGetter = array->functions->elementSize;
  if (!ENGINE_ASSERT(elementGetter)) return 0;
  return elementGetter(array);
}

void* ArrayElementStorage(ArrayHeader* array) {
  // Read afresh on each call, so a buffer replaced in the wrapped array is seen.
  if (IsCastWrapper(array)) return reinterpret_cast<ArrayCastWrapper*>(array)->array->buffer;
  return array->buffer;
}
