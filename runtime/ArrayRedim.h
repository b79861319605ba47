// Redim: new upper bounds for an array in place, surviving elements kept
// at their indexes, fallen elements unlocked, new ones zero. The array is
// fully redimmed before any element is unlocked, so a destructor that
// runs then sees a consistent array; a size that cannot be had raises
// OutOfMemoryException and leaves the array as it was.
#pragma once

#include <cstdint>

#include "runtime/ArrayRecord.h"

// One dimension (slot 4 of the one-dimensional tables). A bound below -1
// raises OutOfBoundsException; the bound it has changes nothing.
void RedimOneDimension(ArrayRecord* array, int32_t newUpperBound) noexcept;

// Any number of dimensions, one new bound per dimension; also every
// structure array. Bounds below -1 count as empty dimensions.
void RedimManyDimensions(ArrayRecord* array, const int32_t* newUpperBounds);
void RedimManyDimensions(StructureArrayRecord* array, const int32_t* newUpperBounds);

// Slot 4 of the two- and many-dimensional tables and the structure table:
// (array, one new upper bound per dimension).
void RedimManySlot(ArrayRecord* array, ...) noexcept;
void RedimStructureSlot(StructureArrayRecord* array, ...) noexcept;
