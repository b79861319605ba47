// Element access, bounds and size of structure arrays; Redim, Insert,
// Remove and Shuffle are shared with the per-kind arrays.
#include "runtime/StructureArrays.h"

#include <cstring>

#include "runtime/ArrayElementAccess.h"
#include "runtime/ArrayInsertRemove.h"
#include "runtime/ArrayRedim.h"
#include "runtime/ArraySearchShuffle.h"
#include "runtime/RuntimeArrays.h"

namespace {

// The element's address, or null after OutOfBoundsException.
uint8_t* ElementAddress(StructureArrayRecord* array, va_list indices) {
  const int32_t flat = array_access::FlatIndexOfArguments<true>(array, indices);
  if (flat < 0) return nullptr;
  return static_cast<uint8_t*>(array->buffer) + static_cast<size_t>(flat) * array->elementSize;
}

// Slots 0 and 2: (array, one index per dimension).
void* GetStructure(StructureArrayRecord* array, ...) noexcept {
  va_list indices;
  va_start(indices, array);
  uint8_t* element = ElementAddress(array, indices);
  va_end(indices);
  return element;
}

// Slots 1 and 3: (array, source, one index per dimension).
void SetStructure(StructureArrayRecord* array, const void* source, ...) noexcept {
  va_list indices;
  va_start(indices, source);
  uint8_t* element = ElementAddress(array, indices);
  va_end(indices);
  if (element != nullptr) std::memmove(element, source, array->elementSize);
}

int32_t StructureUBound(ArrayHeader* array, int32_t dimension) noexcept {
  return UpperBoundOf(reinterpret_cast<StructureArrayRecord*>(array), dimension);
}

int32_t StructureElementSize(ArrayHeader* array) noexcept {
  return reinterpret_cast<StructureArrayRecord*>(array)->elementSize;
}

}  // namespace

// Address constants, so the table is constant data.
#define STRUCTURE_SLOT(function) reinterpret_cast<ArraySlot>(function)

const ArrayFunctionTable kStructureArrayTable = {
    STRUCTURE_SLOT(&GetStructure),
    STRUCTURE_SLOT(&SetStructure),
    STRUCTURE_SLOT(&GetStructure),
    STRUCTURE_SLOT(&SetStructure),
    STRUCTURE_SLOT(&RedimStructureSlot),
    STRUCTURE_SLOT(&InsertStructureArrayElement),
    STRUCTURE_SLOT(&RemoveStructureArrayElement),
    nullptr,
    nullptr,
    nullptr,
    STRUCTURE_SLOT(&ShuffleStructureArray),
    &StructureUBound,
    nullptr,
    nullptr,
    &ReleaseArrayElements,
    &StructureElementSize,
};

#undef STRUCTURE_SLOT
