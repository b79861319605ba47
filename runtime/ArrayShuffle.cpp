// Shuffle: the elements of an array of any shape in a random order drawn
// from the library's own generator.
#include <cstring>

#include "runtime/ArraySearchShuffle.h"
#include "runtime/RuntimeArrays.h"
#include "runtime/RuntimeRandom.h"

namespace {

// Word is picked by width alone. An unsigned integer carries the bits of a floating-point value or
// a reference unchanged.
template <class Word>
void ExchangeWords(void* buffer, int32_t i, int32_t j) {
  Word* elements = static_cast<Word*>(buffer);
  const Word t = elements[i];
  elements[i] = elements[j];
  elements[j] = t;
}

// Any width, byte by byte, so no temporary element is needed.
void ExchangeBytes(void* buffer, int32_t width, int32_t i, int32_t j) {
  // Widening before the multiplication keeps the offset right in buffers larger than an int32_t
  // can address.
  uint8_t* a = static_cast<uint8_t*>(buffer) + static_cast<size_t>(i) * width;
  uint8_t* b = static_cast<uint8_t*>(buffer) + static_cast<size_t>(j) * width;
  for (int32_t k = 0; k < width; ++k) {
    const uint8_t t = a[k];
    a[k] = b[k];
    b[k] = t;
  }
}

template <class Exchange>
void ShuffleElements(void* buffer, int64_t count, Exchange exchange) {
  for (int32_t i = static_cast<int32_t>(count) - 1; i >= 1; --i) {
    // With i at 4 and a draw of 0.5, j is 2.5 cut to 2. As long as rnd() stays below 1, j lies in
    // 0 .. i, so an element may also stay where it is; that case costs a draw but no exchange.
    const int32_t j = static_cast<int32_t>((i + 1) * rnd());
    if (j != i) exchange(buffer, i, j);
  }
}

template <class Record>
void ShuffleRecord(Record* array, int32_t width) {
  if (array == nullptr || array->buffer == nullptr) return;
  // The count spans all dimensions, so a many-dimensional array is shuffled as one flat run and
  // elements can cross rows.
  const int64_t count = ArrayElementCount(array->dimensions, array->upperBounds);
  if (count < 2) return;
  // Common widths move as whole words; any other, such as 12, goes byte by byte.
  switch (width) {
    case 1: return ShuffleElements(array->buffer, count, ExchangeWords<uint8_t>);
    case 2: return ShuffleElements(array->buffer, count, ExchangeWords<uint16_t>);
    case 4: return ShuffleElements(array->buffer, count, ExchangeWords<uint32_t>);
    case 8: return ShuffleElements(array->buffer, count, ExchangeWords<uint64_t>);
    default:
      return ShuffleElements(array->buffer, count, [width](void* buffer, int32_t i, int32_t j) {
        ExchangeBytes(buffer, width, i, j);
      });
  }
}

}  // namespace

void ShuffleArray(ArrayRecord* array, int32_t width) { ShuffleRecord(array, width); }

void ShuffleStructureArray(StructureArrayRecord* array) noexcept {
  // The null test in ShuffleRecord would come too late, since elementSize is read for the call.
  if (array != nullptr) ShuffleRecord(array, array->elementSize);
}
