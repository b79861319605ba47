// Sort of one-dimensional arrays: an iterative quicksort with a
// median-of-three pivot and a three-way partition, ranges of at most 16
// elements by insertion. The same steps sort a vector of indexes by the
// keys they select, for SortWith. No recursion and no allocation: of the
// two parts of a partitioned range the smaller is sorted first and the
// larger waits on a fixed stack, whose depth is so bounded by log2 of the
// length. The parts are disjoint, so the order in which they are taken
// does not change the outcome. Arrays of integers, whose equal elements
// cannot be told apart, are sorted by an in-place radix sort instead.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/EngineAssert.h"
#include "runtime/ArrayElementKinds.h"

inline void SwapIndexes(int32_t& a, int32_t& b) {
  const int32_t t = a;
  a = b;
  b = t;
}

namespace array_sort {

constexpr int32_t kInsertionSortLimit = 16;  // H - L below this: insertion
constexpr int32_t kPendingDepth = 64;

// Elements e[x] in place.
template <class T>
struct ElementRange {
  T* e;
  using Item = T;
  T Take(int32_t x) const { return e[x]; }
  void Put(int32_t x, T item) const { e[x] = item; }
  static T KeyOf(T item) { return item; }
  T KeyAt(int32_t x) const { return e[x]; }
  void Exchange(int32_t a, int32_t b) const {
    const T t = e[a];
    e[a] = e[b];
    e[b] = t;
  }
};

// Index entries, element x read as keys[indexes[x]]; the keys stay put.
template <class T>
struct IndexRange {
  const T* keys;
  int32_t* indexes;
  using Item = int32_t;
  int32_t Take(int32_t x) const { return indexes[x]; }
  void Put(int32_t x, int32_t item) const { indexes[x] = item; }
  T KeyOf(int32_t item) const { return keys[item]; }
  T KeyAt(int32_t x) const { return keys[indexes[x]]; }
  void Exchange(int32_t a, int32_t b) const {
    const int32_t t = indexes[a];
    indexes[a] = indexes[b];
    indexes[b] = t;
  }
};

// An item never passes one that sorts neither before nor after it.
template <class Order, class Range>
void InsertionSort(const Range& r, int32_t lo, int32_t hi) {
  for (int32_t i = lo + 1; i <= hi; ++i) {
    const typename Range::Item x = r.Take(i);
    const auto key = r.KeyOf(x);
    int32_t j = i;
    for (; j > lo && Order::After(r.KeyAt(j - 1), key); --j) r.Put(j, r.Take(j - 1));
    r.Put(j, x);
  }
}

// Splits lo..hi around the median of e[lo], e[mid], e[hi]; afterwards
// lo..*below-1 sort before the pivot, *above+1..hi after it, and what lies
// between is in its final place.
template <class Order, class Range>
void Partition(const Range& r, int32_t lo, int32_t hi, int32_t* below, int32_t* above) {
  int32_t a = lo;
  int32_t m = lo + (hi - lo) / 2;
  int32_t b = hi;
  if (Order::After(r.KeyAt(a), r.KeyAt(m))) SwapIndexes(a, m);
  if (Order::After(r.KeyAt(a), r.KeyAt(b))) SwapIndexes(a, b);
  if (Order::After(r.KeyAt(m), r.KeyAt(b))) SwapIndexes(m, b);
  const auto pivot = r.KeyAt(m);
  int32_t i = lo;
  int32_t j = lo;
  int32_t k = hi;
  while (i <= k) {
    if (Order::After(r.KeyAt(k), pivot)) {
      --k;
    } else {
      r.Exchange(i, k);
      if (Order::After(pivot, r.KeyAt(i))) r.Exchange(j++, i);
      ++i;
    }
  }
  *below = j;
  *above = k;
}

template <class Order, class Range>
void QuickSort(const Range& r, int32_t lo, int32_t hi) {
  struct Pending {
    int32_t lo;
    int32_t hi;
  } pending[kPendingDepth];
  int32_t depth = 0;
  for (;;) {
    if (hi - lo < kInsertionSortLimit) {
      if (lo < hi) InsertionSort<Order>(r, lo, hi);
      if (depth == 0) return;
      --depth;
      lo = pending[depth].lo;
      hi = pending[depth].hi;
      continue;
    }
    int32_t below, above;
    Partition<Order>(r, lo, hi, &below, &above);
    // lo..below-1 and above+1..hi remain.
    const bool lowerIsSmaller = below - lo <= hi - above;
    if (!ENGINE_ASSERT(depth < kPendingDepth)) return;
    pending[depth++] = lowerIsSmaller ? Pending{above + 1, hi} : Pending{lo, below - 1};
    if (lowerIsSmaller) {
      hi = below - 1;
    } else {
      lo = above + 1;
    }
  }
}

constexpr int32_t kRadixInsertionLimit = 64;  // ranges of at most this many: insertion

// The unsigned word whose order is the natural order of x: a signed value
// has its sign bit flipped.
template <class T>
typename std::make_unsigned<T>::type OrderedBits(T x) {
  using U = typename std::make_unsigned<T>::type;
  U bits = static_cast<U>(x);
  if (std::is_signed<T>::value) bits ^= static_cast<U>(U(1) << (sizeof(T) * 8 - 1));
  return bits;
}

template <class T>
uint32_t ByteOf(T x, int32_t shift) {
  return static_cast<uint32_t>(OrderedBits(x) >> shift) & 0xFF;
}

// Moves every element into the bucket of its byte, each by a cycle of
// exchanges; the buckets lie in byte order.
template <class T>
void PlaceInBuckets(T* e, const int32_t count[256], int32_t shift) {
  int32_t next[256];
  int32_t at = 0;
  for (int32_t b = 0; b < 256; ++b) {
    next[b] = at;
    at += count[b];
  }
  int32_t end = 0;
  for (uint32_t b = 0; b < 256; ++b) {
    end += count[b];
    while (next[b] < end) {
      T item = e[next[b]];
      for (uint32_t d = ByteOf(item, shift); d != b; d = ByteOf(item, shift)) {
        const T displaced = e[next[d]];
        e[next[d]++] = item;
        item = displaced;
      }
      e[next[b]++] = item;
    }
  }
}

template <class T>
void RadixSort(T* e, int32_t n, int32_t shift);

template <class T>
void SortBuckets(T* e, const int32_t count[256], int32_t shift) {
  for (int32_t b = 0; b < 256; ++b) {
    if (count[b] > 1) RadixSort(e, count[b], shift);
    e += count[b];
  }
}

// In place, most significant byte first; a range whose elements share the
// byte goes on to the next byte at once. One level of recursion a byte.
template <class T>
void RadixSort(T* e, int32_t n, int32_t shift) {
  while (n > kRadixInsertionLimit) {
    int32_t count[256] = {};
    for (int32_t i = 0; i < n; ++i) ++count[ByteOf(e[i], shift)];
    if (count[ByteOf(e[0], shift)] != n) {
      PlaceInBuckets(e, count, shift);
      if (shift > 0) SortBuckets(e, count, shift - 8);
      return;
    }
    if (shift == 0) return;
    shift -= 8;
  }
  InsertionSort<NaturalOrder>(ElementRange<T>{e}, 0, n - 1);
}

}  // namespace array_sort

template <class Order, class T>
void InsertionSortElements(T* buffer, int32_t lo, int32_t hi) {
  array_sort::InsertionSort<Order>(array_sort::ElementRange<T>{buffer}, lo, hi);
}

template <class Order, class T>
void QuickSortElements(T* buffer, int32_t lo, int32_t hi) {
  array_sort::QuickSort<Order>(array_sort::ElementRange<T>{buffer}, lo, hi);
}

template <class Order, class T>
void QuickSortIndexes(const T* keys, int32_t* indexes, int32_t lo, int32_t hi) {
  array_sort::QuickSort<Order>(array_sort::IndexRange<T>{keys, indexes}, lo, hi);
}

// Integer elements that compare equal have the same bits, so every correct
// sort leaves them as the quicksort above would; the radix sort does it in
// fewer steps. Floating-point (-0.0 and 0.0, NaN) and String elements can
// tell the arrangements apart and keep the quicksort.
template <class Order, class T>
void SortElements(T* buffer, int32_t hi) {
  if constexpr (std::is_integral<T>::value) {
    static_assert(std::is_same<Order, NaturalOrder>::value, "integers sort in their natural order");
    array_sort::RadixSort(buffer, hi + 1, static_cast<int32_t>(sizeof(T) - 1) * 8);
  } else {
    QuickSortElements<Order>(buffer, 0, hi);
  }
}

// Slot 7 of the one-dimensional tables but Object's: nil, bufferless and
// empty arrays are left as they are.
template <class Traits>
void SortArray(ArrayRecord* array) noexcept {
  if (array == nullptr || array->buffer == nullptr || array->upperBounds[0] < 0) return;
  if (!ENGINE_ASSERT(1 == array->dimensions)) return;
  SortElements<typename Traits::SortOrder>(static_cast<typename Traits::Element*>(array->buffer),
                                           array->upperBounds[0]);
}
