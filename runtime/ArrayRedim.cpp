// Redim of one-dimensional, many-dimensional and structure arrays.
#include "runtime/ArrayRedim.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "engine/EngineAssert.h"
#include "runtime/RuntimeArrays.h"
#include "runtime/RuntimeExceptions.h"

namespace {

// Both redim paths put growIncrement back to this value, whatever it had reached before.
constexpr int32_t kInitialGrowIncrement = 16;

// These two overloads let the RedimRecord template take the width from either kind of record:
// computed through the array header here, read from a field for structures.
int32_t ElementWidthOf(ArrayRecord* array) {
  return ArrayElementWidth(reinterpret_cast<ArrayHeader*>(array));
}
int32_t ElementWidthOf(StructureArrayRecord* array) { return array->elementSize; }

// Unlocks elements first .. last of a detached buffer of references.
void UnlockElements(ArrayElementSlot unlock, void* buffer, int32_t first, int32_t last) {
  // A range with first above last runs no step, so an array that grows can be passed through here
  // without unlocking anything.
  if (unlock == nullptr || buffer == nullptr) return;
  auto** elements = static_cast<void**>(buffer);
  for (int32_t i = first; i <= last; ++i) unlock(elements[i]);
}

// Advances positions over bounds, first index fastest; false past the end.
bool NextPosition(int32_t dimensions, int32_t* positions, const int32_t* bounds) {
  // Works like an odometer: an index past its bound goes back to 0 and carries into the next. With
  // bounds {1, 2} the order is (0,0), (1,0), (0,1), (1,1), (0,2), (1,2); the next call returns
  // false with every position at 0 again.
  for (int32_t k = 0; k < dimensions; ++k) {
    if (++positions[k] <= bounds[k]) return true;
    positions[k] = 0;
  }
  return false;
}

// Calls visit(oldFlat, position) for every element under oldBounds, in
// flat order.
template <class Visit>
void ForEachPosition(int32_t dimensions, int32_t* positions, const int32_t* oldBounds,
                     Visit visit) {
  // The origin is visited before any bound is tested, so oldBounds must describe at least one
  // element. RedimRecord ensures this through hadElements.
  std::memset(positions, 0, sizeof(int32_t) * dimensions);
  int32_t flat = 0;
  do {
    visit(flat++, positions);
  } while (NextPosition(dimensions, positions, oldBounds));
}

// Copies the survivors, switches the record over, then unlocks the fallen elements. That takes two
// walks over the old positions, because unlocking may run code that looks at the array and so has
// to wait until the record is complete.
template <class Record>
void RedimRecord(Record* array, const int32_t* newBounds) {
  const int32_t dims = array->dimensions;
  const int32_t width = ElementWidthOf(array);
  void* newBuffer;
  int32_t newLength;
  // Nothing in the record has changed yet, so this return and the one below leave the array
  // intact.
  if (!AllocateArrayBuffer(&newBuffer, &newLength, dims, newBounds, width)) return;
  // Work space: a position, then the old bounds, which the record loses.
  auto* workSpace = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * 2 * dims));
  if (workSpace == nullptr) {
    std::free(newBuffer);
    RaiseOutOfMemoryException();
    return;
  }
  int32_t* positions = workSpace;
  int32_t* oldBounds = workSpace + dims;
  std::memcpy(oldBounds, array->upperBounds, sizeof(int32_t) * dims);
  auto* oldBuffer = static_cast<uint8_t*>(array->buffer);
  const bool hadElements = oldBuffer != nullptr && ArrayElementCount(dims, oldBounds) > 0;
  if (hadElements && newBuffer != nullptr) {
    auto* target = static_cast<uint8_t*>(newBuffer);
    // An element keeps its indexes but not its flat place. Going from bounds {1, 2} to {2, 1},
    // element (1,1) moves from flat 1 + 1*2 = 3 to 1 + 1*3 = 4, while (0,2) has no place under the
    // new bounds and is skipped. Positions that no element reaches are not cleared here; their
    // zeros have to come from AllocateArrayBuffer.
    ForEachPosition(dims, positions, oldBounds, [&](int32_t oldFlat, const int32_t* position) {
      if (!IndicesWithinBounds(dims, position, newBounds)) return;
      std::memcpy(target + FlatElementIndex(dims, position, newBounds) * width,
                  oldBuffer + oldFlat * width, width);
    });
  }
  array->buffer = newBuffer;
  array->bufferLength = newLength;
  array->growIncrement = kInitialGrowIncrement;
  std::memcpy(array->upperBounds, newBounds, sizeof(int32_t) * dims);
  // Survivors were copied as plain bytes, so their references passed to the new buffer without a
  // new lock. Only the elements left behind are unlocked, which keeps the counts balanced.
  ArrayElementSlot unlock = array->functions->unlockElement;
  if (hadElements && unlock != nullptr) {
    auto** elements = reinterpret_cast<void**>(oldBuffer);
    ForEachPosition(dims, positions, oldBounds, [&](int32_t oldFlat, const int32_t* position) {
      if (!IndicesWithinBounds(dims, position, newBounds)) unlock(elements[oldFlat]);
    });
  }
  // The old buffer has to outlive the unlock pass, which still reads its elements.
  std::free(oldBuffer);
  std::free(workSpace);
}

// The slot's bounds are gathered, one per dimension, and handed on.
template <class Record>
void RedimWithArguments(Record* array, va_list arguments) {
  auto* bounds = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * array->dimensions));
  if (bounds == nullptr) {
    RaiseOutOfMemoryException();
    return;
  }
  // The caller passes no count: the record's dimensions decide how many arguments are read, so at
  // least that many int32_t bounds must be on the list.
  for (int32_t d = 0; d < array->dimensions; ++d) bounds[d] = va_arg(arguments, int32_t);
  // RedimRecord copies the bounds into the record and keeps no pointer to them, so they can be
  // freed right after.
  RedimRecord(array, bounds);
  std::free(bounds);
}

}  // namespace

void RedimOneDimension(ArrayRecord* array, int32_t newUpperBound) noexcept {
  if (!ENGINE_ASSERT(array) || !ENGINE_ASSERT(1 == array->dimensions)) return;
  const int32_t oldUpperBound = array->upperBounds[0];
  if (newUpperBound == oldUpperBound) return;
  if (newUpperBound < -1) {
    RaiseOutOfBoundsException();
    return;
  }
  const int32_t width = ElementWidthOf(array);
  void* newBuffer;
  // The size is worked out in 64 bits so that it cannot wrap before the allocator judges it:
  // 600,000,000 elements of 8 bytes are 4,800,000,000 bytes, more than an int32_t holds.
  if (!AllocateArrayBlock(&newBuffer, (static_cast<int64_t>(newUpperBound) + 1) * width)) return;
  void* oldBuffer = array->buffer;
  const int32_t oldCount = oldBuffer == nullptr || oldUpperBound < 0 ? 0 : oldUpperBound + 1;
  // The smaller of the two counts survives. From bound 9 to 4, kept is 5, nothing is cleared and
  // elements 5 .. 9 are unlocked below. From 4 to 9, kept is also 5, elements 5 .. 9 are cleared,
  // and the unlock range 10 .. 4 is empty.
  const int32_t kept = oldCount < newUpperBound + 1 ? oldCount : newUpperBound + 1;
  if (newBuffer != nullptr) {
    auto* target = static_cast<uint8_t*>(newBuffer);
    if (kept > 0) std::memcpy(target, oldBuffer, static_cast<size_t>(kept) * width);
    std::memset(target + kept * width, 0, static_cast<size_t>(newUpperBound + 1 - kept) * width);
  }
  array->buffer = newBuffer;
  array->bufferLength = (newUpperBound + 1) * width;
  array->growIncrement = kInitialGrowIncrement;
  array->upperBounds[0] = newUpperBound;
  UnlockElements(array->functions->unlockElement, oldBuffer, newUpperBound + 1, oldUpperBound);
  std::free(oldBuffer);
}

// The array must not be null here or in the structure overload, as its dimensions are read without
// a test.
void RedimManyDimensions(ArrayRecord* array, const int32_t* newUpperBounds) {
  RedimRecord(array, newUpperBounds);
}

void RedimManyDimensions(StructureArrayRecord* array, const int32_t* newUpperBounds) {
  RedimRecord(array, newUpperBounds);
}

// va_end stays in the function that called va_start; the helper only reads from the list.
void RedimManySlot(ArrayRecord* array, ...) noexcept {
  va_list arguments;
  va_start(arguments, array);
  RedimWithArguments(array, arguments);
  va_end(arguments);
}

void RedimStructureSlot(StructureArrayRecord* array, ...) noexcept {
  va_list arguments;
  va_start(arguments, array);
  RedimWithArguments(array, arguments);
  va_end(arguments);
}
