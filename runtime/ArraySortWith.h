// SortWith: a key array sorted as Sort sorts it, and companion arrays
// rearranged the same way. The indexes are sorted by their keys, then the
// key array and every companion, of any element width, are permuted once
// by that vector. Nothing moves until every companion has passed its test
// and all work space is held.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "runtime/ArraySort.h"

// The work space of one SortWith, in one block: the index vector, one
// placement flag per element, and room for one element of the widest
// companion.
struct SortWithSpace {
  int32_t* indexes;
  uint8_t* placed;
  uint8_t* held;
};

// Rearranges count elements of width bytes in place so that element i
// then holds what stood at indexes[i]; every element is written once.
void PermuteElements(void* buffer, int32_t width, const int32_t* indexes, int32_t count,
                     const SortWithSpace& space);

// The companions of a SortWith call up to the first nil, each tested to
// have one dimension and the upper bound upperBound. Null after
// OutOfBoundsException for the first that fails (or after
// OutOfMemoryException); an empty list is a non-null list of none.
ArrayHeader** GatherCompanions(int32_t upperBound, va_list arguments, int32_t* count);

// The index vector set to 0 .. count-1, and the rest; false after
// OutOfMemoryException.
bool AllocateSortWithSpace(SortWithSpace* space, int32_t count, int32_t keyWidth,
                           ArrayHeader** companions, int32_t companionCount);

// Permutes the key buffer and then each companion's elements.
void PermuteArrays(void* keys, int32_t keyWidth, ArrayHeader** companions, int32_t companionCount,
                   int32_t count, const SortWithSpace& space);

template <class Traits>
void SortArrayWith(ArrayRecord* key, ArrayHeader** companions, int32_t companionCount) {
  const int32_t count = key->upperBounds[0] < 0 ? 0 : key->upperBounds[0] + 1;
  if (count == 0) return;
  SortWithSpace space;
  if (!AllocateSortWithSpace(&space, count, Traits::kSize, companions, companionCount)) return;
  using Element = typename Traits::Element;
  const auto* keys = static_cast<const Element*>(key->buffer);
  QuickSortIndexes<typename Traits::SortOrder>(keys, space.indexes, 0, count - 1);
  PermuteArrays(key->buffer, Traits::kSize, companions, companionCount, count, space);
  std::free(space.indexes);
}

// Slot 8 of the one-dimensional tables but Object's: (key array, companion
// arrays, nil). A String key array without elements returns before any
// companion is looked at.
template <class Traits>
void SortWithSlot(ArrayRecord* key, ...) noexcept {
  if (key == nullptr) return;
  if constexpr (std::is_same<typename Traits::Element, QUORstringRecord*>::value) {
    if (key->buffer == nullptr || key->upperBounds[0] < 0) return;
    if (!ENGINE_ASSERT(1 == key->dimensions)) return;
  }
  va_list arguments;
  va_start(arguments, key);
  int32_t companionCount;
  ArrayHeader** companions = GatherCompanions(key->upperBounds[0], arguments, &companionCount);
  va_end(arguments);
  if (companions == nullptr) return;
  SortArrayWith<Traits>(key, companions, companionCount);
  std::free(companions);
}
