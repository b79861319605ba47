// Growth and shrinking of one-dimensional buffers around one element.
#include "runtime/ArrayInsertRemove.h"

#include <cstdlib>
#include <cstring>

#include "runtime/RuntimeArrays.h"

namespace {

// Opens or closes a gap of one element in an array's buffer, keeping upper bound, buffer length
// and grow increment in step with it. The public entries test array and index first, then pass the
// element width to OpenGap or CloseGap, which are templates so that both record types share them.
// Those two move bytes only; reference counts are left to their callers.
constexpr int32_t kInitialGrowIncrement = 16;
// Doubling from 16 reaches this after 13 growths and stops there.
constexpr int32_t kLargestGrowIncrement = 131072;

// The gap still holds old bytes, perhaps a second copy of a moved pointer, so the caller must
// overwrite it without unlocking what it finds.
template <class Record>
uint8_t* OpenGap(Record* array, int32_t index, int32_t width) {
  const int32_t count = array->upperBounds[0] + 1;
  const int64_t minimumBufferSize = (static_cast<int64_t>(count) + 1) * width;
  auto* buffer = static_cast<uint8_t*>(array->buffer);
  const size_t before = static_cast<size_t>(index) * width;
  const size_t after = static_cast<size_t>(count - index) * width;
  if (array->bufferLength < minimumBufferSize) {
    // Ten int32_t elements in 40 bytes with an increment of 16 grow to 104 bytes, enough for this
    // insert and 15 more without allocating.
    int64_t grownLength =
        array->bufferLength + static_cast<int64_t>(array->growIncrement) * width;
    if (!ENGINE_ASSERT(grownLength >= minimumBufferSize)) grownLength = minimumBufferSize;
    void* block;
    if (!AllocateArrayBlock(&block, grownLength)) return nullptr;
    auto* grown = static_cast<uint8_t*>(block);
    // An empty array may have a null buffer, which memcpy must not be given even for zero bytes.
    if (before != 0) std::memcpy(grown, buffer, before);
    if (after != 0) std::memcpy(grown + before + width, buffer + before, after);
    std::free(buffer);
    buffer = grown;
    array->buffer = grown;
    array->bufferLength = static_cast<int32_t>(grownLength);
    if (array->growIncrement < kLargestGrowIncrement) array->growIncrement *= 2;
  } else if (after != 0) {
    std::memmove(buffer + before + width, buffer + before, after);
  }
  // The old count is the new upper bound: an empty array goes from -1 to 0.
  array->upperBounds[0] = count;
  return buffer + before;
}

// Takes element index (0 .. upper bound) out and leaves a buffer of
// exactly the remaining elements. Never fails: with no memory for the
// smaller block the tail moves down in place.
template <class Record>
void CloseGap(Record* array, int32_t index, int32_t width) {
  const int32_t upperBound = array->upperBounds[0];
  auto* buffer = static_cast<uint8_t*>(array->buffer);
  const size_t before = static_cast<size_t>(index) * width;
  const size_t after = static_cast<size_t>(upperBound - index) * width;
  const size_t remaining = before + after;
  // With nothing left, exact stays null without an allocation, so the emptied array ends with a
  // null buffer; the next test tells this from a failed malloc.
  auto* exact = remaining != 0 ? static_cast<uint8_t*>(std::malloc(remaining)) : nullptr;
  if (remaining == 0 || exact != nullptr) {
    if (before != 0) std::memcpy(exact, buffer, before);
    if (after != 0) std::memcpy(exact + before, buffer + before + width, after);
    std::free(buffer);
    array->buffer = exact;
    array->bufferLength = static_cast<int32_t>(remaining);
  } else {
    // bufferLength stays as it was, so the freed place remains available to a later insert.
    std::memmove(buffer + before, buffer + before + width, after);
  }
  array->growIncrement = kInitialGrowIncrement;
  array->upperBounds[0] = upperBound - 1;
}

}  // namespace

uint8_t* OpenArrayGap(ArrayRecord* array, int32_t index, int32_t width) {
  return OpenGap(array, index, width);
}

void RemoveArrayElement(ArrayRecord* array, int32_t index) noexcept {
  if (!CanChangeElementAt(array, index, ElementChange::kRemove)) return;
  const int32_t width = ArrayElementWidth(reinterpret_cast<ArrayHeader*>(array));
  ArrayElementSlot unlock = array->functions->unlockElement;
  // Must be read before CloseGap, which frees or overwrites the place. Kinds with an unlock
  // function store pointers, hence the void** view.
  void* removed = unlock != nullptr ? static_cast<void**>(array->buffer)[index] : nullptr;
  CloseGap(array, index, width);
  if (unlock != nullptr) unlock(removed);
}

void InsertStructureArrayElement(StructureArrayRecord* array, int32_t index,
                                 const void* source) noexcept {
  if (!CanChangeElementAt(array, index, ElementChange::kInsert)) return;
  // The source may be an element of this very array, which the gap moves.
  const int32_t width = array->elementSize;
  void* copy;
  if (!AllocateArrayBlock(&copy, width)) return;
  if (width != 0) std::memcpy(copy, source, width);
  uint8_t* gap = OpenGap(array, index, width);
  // A null gap after failed growth skips the copy, but the temporary block is still freed below.
  if (gap != nullptr && width != 0) std::memcpy(gap, copy, width);
  std::free(copy);
}

// Drops the structure's bytes without calling an unlock function, unlike RemoveArrayElement.
void RemoveStructureArrayElement(StructureArrayRecord* array, int32_t index) noexcept {
  if (!CanChangeElementAt(array, index, ElementChange::kRemove)) return;
  CloseGap(array, index, array->elementSize);
}
