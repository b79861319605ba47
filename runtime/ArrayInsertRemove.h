// Insert and Remove of single elements of one-dimensional arrays, for the
// per-kind tables and the structure-array table.
#pragma once

#include <cstdint>

#include "engine/EngineAssert.h"
#include "runtime/ArrayElementKinds.h"
#include "runtime/RuntimeExceptions.h"

// Makes room for one element at index (0 .. count) of a one-dimensional
// record: grows a full buffer by growIncrement elements, else moves the
// tail up. The address of the gap, or null (array unchanged) after
// OutOfMemoryException.
uint8_t* OpenArrayGap(ArrayRecord* array, int32_t index, int32_t width);

enum class ElementChange { kInsert, kRemove };

// Whether the one-dimensional array can take an element at index (0 ..
// count) or give one up (0 .. upper bound). False after the raise: for no
// array NilObjectException when inserting and OutOfBoundsException when
// removing, for an index outside OutOfBoundsException.
template <class Record>
bool CanChangeElementAt(Record* array, int32_t index, ElementChange change) {
  if (array == nullptr) {
    if (change == ElementChange::kInsert) {
      RaiseNilObjectException();
    } else {
      RaiseOutOfBoundsException();
    }
    return false;
  }
  if (!ENGINE_ASSERT(1 == array->dimensions)) return false;
  const int32_t last = array->upperBounds[0] + (change == ElementChange::kInsert ? 1 : 0);
  if (index >= 0 && index <= last) return true;
  RaiseOutOfBoundsException();
  return false;
}

// Slot 5 of the one-dimensional tables: (array, index, value); the array
// takes its own reference to a String or Object value.
template <class Traits>
void InsertArrayElement(ArrayRecord* array, int32_t index, typename Traits::Value value) noexcept {
  if (!CanChangeElementAt(array, index, ElementChange::kInsert)) return;
  using Element = typename Traits::Element;
  uint8_t* gap = OpenArrayGap(array, index, Traits::kSize);
  if (gap == nullptr) return;
  const Element element = static_cast<Element>(value);
  *reinterpret_cast<Element*>(gap) = element;
  Traits::Refs::Lock(element);
}

// Slot 6 of the one-dimensional tables: (array, index). The array is
// consistent before the element's reference is given back, so a destructor
// that runs then may use the array.
void RemoveArrayElement(ArrayRecord* array, int32_t index) noexcept;

// Slots 5 and 6 of the structure-array table; the inserted structure is
// copied from source.
void InsertStructureArrayElement(StructureArrayRecord* array, int32_t index,
                                 const void* source) noexcept;
void RemoveStructureArrayElement(StructureArrayRecord* array, int32_t index) noexcept;
