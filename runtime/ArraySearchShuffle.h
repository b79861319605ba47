// IndexOf of one-dimensional arrays and Shuffle of arrays of every shape.
#pragma once

#include <cstdint>

#include "runtime/ArrayElementKinds.h"
#include "runtime/RuntimeExceptions.h"

// The first index at or after start whose element matches, or -1. Start
// -1 searches from the first element; below -1 or past the upper bound of
// a non-empty array it raises OutOfBoundsException.
template <class Traits>
int32_t FindArrayElement(ArrayRecord* array, const typename Traits::IndexMatch::Needle& value,
                         int32_t start) {
  if (array == nullptr || array->buffer == nullptr || array->upperBounds[0] < 0) return -1;
  const int32_t upperBound = array->upperBounds[0];
  if (start < -1 || start > upperBound) {
    RaiseOutOfBoundsException();
    return -1;
  }
  const auto* elements = static_cast<const typename Traits::Element*>(array->buffer);
  for (int32_t i = start < 0 ? 0 : start; i <= upperBound; ++i)
    if (Traits::IndexMatch::Matches(elements[i], value)) return i;
  return -1;
}

// Slot 9: (array, value, start). A String value is held for the search.
template <class Traits>
int32_t IndexOfSlot(ArrayRecord* array, typename Traits::Value value, int32_t start) noexcept {
  return FindArrayElement<Traits>(array, Traits::IndexMatch::Wrap(value), start);
}

// Slot 10 of the per-kind tables, and the Shuffle of structure arrays:
// a Fisher-Yates pass from the last element down with one rnd draw per
// step, exchanging element bytes as they are (counts stay as they were).
// Arrays of fewer than two elements are left alone without a draw.
void ShuffleArray(ArrayRecord* array, int32_t width);
void ShuffleStructureArray(StructureArrayRecord* array) noexcept;

template <class Traits>
void ShuffleSlot(ArrayRecord* array) noexcept {
  ShuffleArray(array, Traits::kSize);
}
