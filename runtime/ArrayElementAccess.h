// Element reads and writes of the per-kind tables (slots 0 to 3): one,
// two and many dimensions, with and without the bounds test, and the
// store that keeps String and Object counts right.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "engine/EngineAssert.h"
#include "runtime/ArrayElementKinds.h"
#include "runtime/RuntimeExceptions.h"

namespace array_access {

// As signed comparisons, so that the compiler knows a passed index is not
// negative and drops the entries' test of a -1 flat index.
inline bool WithinBound(int32_t index, int32_t upperBound) { return index >= 0 && index <= upperBound; }

// Out of line: the raise is an exported entry, called through the PLT, so
// only this function, not the element entries' usual path, sets up the GOT
// register.
[[gnu::noinline, gnu::cold]] inline void RaiseOutOfBounds() noexcept { RaiseOutOfBoundsException(); }

// The flat index of the variadic indices, testing each against its bound
// when Checked; -1 (after OutOfBoundsException) for the first one outside.
template <bool Checked, class Record>
int32_t FlatIndexOfArguments(const Record* array, va_list indices) {
  int32_t flat = 0;
  int32_t multiplier = 1;
  for (int32_t d = 0; d < array->dimensions; ++d) {
    const int32_t index = va_arg(indices, int32_t);
    const int32_t upperBound = array->upperBounds[d];
    if (Checked && !WithinBound(index, upperBound)) {
      RaiseOutOfBounds();
      return -1;
    }
    flat += index * multiplier;
    multiplier *= upperBound + 1;
  }
  return flat;
}

// -1 after OutOfBoundsException when i or j lies outside.
template <bool Checked>
int32_t FlatIndexOfTwo(const ArrayRecord* array, int32_t i, int32_t j) {
  if (Checked && !(WithinBound(i, array->upperBounds[0]) && WithinBound(j, array->upperBounds[1]))) {
    RaiseOutOfBounds();
    return -1;
  }
  return i + (array->upperBounds[0] + 1) * j;
}

template <bool Checked>
int32_t FlatIndexOfOne(const ArrayRecord* array, int32_t i) {
  if (Checked && !WithinBound(i, array->upperBounds[0])) {
    RaiseOutOfBounds();
    return -1;
  }
  return i;
}

template <class Traits>
typename Traits::Element* Elements(const ArrayRecord* array) {
  return static_cast<typename Traits::Element*>(array->buffer);
}

// Reads the element at flat and adds the caller's reference.
template <class Traits>
typename Traits::Element LoadAt(const ArrayRecord* array, int32_t flat) {
  const typename Traits::Element element = Elements<Traits>(array)[flat];
  Traits::Refs::Lock(element);
  return element;
}

}  // namespace array_access

// Locks the new value, stores it, then unlocks the element it replaced:
// the count of a value stored over itself never passes through zero, and
// the old element's destructor finds the array already holding the new
// one.
template <class Traits>
void StoreElementAt(ArrayRecord* array, int32_t flatIndex, typename Traits::Value value) {
  if (!ENGINE_ASSERT(array)) return;
  using Element = typename Traits::Element;
  const Element stored = static_cast<Element>(value);
  Traits::Refs::Lock(stored);
  Element* place = array_access::Elements<Traits>(array) + flatIndex;
  const Element old = *place;
  *place = stored;
  Traits::Refs::Unlock(old);
}

template <class Traits, bool Checked>
typename Traits::Element GetOneDimension(ArrayRecord* array, int32_t i) noexcept {
  const int32_t flat = array_access::FlatIndexOfOne<Checked>(array, i);
  if (flat < 0) return typename Traits::Element();
  return array_access::LoadAt<Traits>(array, flat);
}

template <class Traits, bool Checked>
typename Traits::Element GetTwoDimensions(ArrayRecord* array, int32_t i, int32_t j) noexcept {
  const int32_t flat = array_access::FlatIndexOfTwo<Checked>(array, i, j);
  if (flat < 0) return typename Traits::Element();
  return array_access::LoadAt<Traits>(array, flat);
}

template <class Traits, bool Checked>
typename Traits::Element GetManyDimensions(ArrayRecord* array, ...) noexcept {
  va_list indices;
  va_start(indices, array);
  const int32_t flat = array_access::FlatIndexOfArguments<Checked>(array, indices);
  va_end(indices);
  if (flat < 0) return typename Traits::Element();
  return array_access::LoadAt<Traits>(array, flat);
}

template <class Traits, bool Checked>
void SetOneDimension(ArrayRecord* array, typename Traits::Value value, int32_t i) noexcept {
  const int32_t flat = array_access::FlatIndexOfOne<Checked>(array, i);
  if (flat >= 0) StoreElementAt<Traits>(array, flat, value);
}

template <class Traits, bool Checked>
void SetTwoDimensions(ArrayRecord* array, typename Traits::Value value, int32_t i,
                      int32_t j) noexcept {
  const int32_t flat = array_access::FlatIndexOfTwo<Checked>(array, i, j);
  if (flat >= 0) StoreElementAt<Traits>(array, flat, value);
}

template <class Traits, bool Checked>
void SetManyDimensions(ArrayRecord* array, typename Traits::Value value, ...) noexcept {
  va_list indices;
  va_start(indices, value);
  const int32_t flat = array_access::FlatIndexOfArguments<Checked>(array, indices);
  va_end(indices);
  if (flat >= 0) StoreElementAt<Traits>(array, flat, value);
}
