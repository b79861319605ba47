// The growable array behind every list of the engine, with bounds-tested
// access, and OwningVector, a vector of pointers that deletes what it holds.
// Item buffers are blocks of the recycler: a compile grows and drops
// thousands of short lists.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "engine/BlockRecycler.h"
#include "engine/EngineAssert.h"

template <class T>
class SimpleVector {
 public:
  // An empty vector that grows by step items when full (0: by its capacity).
  struct GrowBy {
    uint32_t step;
  };

  SimpleVector() noexcept = default;
  explicit SimpleVector(GrowBy growBy) noexcept : mGrowStep(growBy.step) {}
  // count constructed items.
  explicit SimpleVector(uint32_t count)
      : mBuf(NewBuffer(count)), mQtyItems(count), mBufItems(count) {}
  SimpleVector(const SimpleVector& other)
      : mGrowStep(other.mGrowStep),
        mBuf(CopyBuffer(other)),
        mQtyItems(other.mQtyItems),
        mBufItems(other.mBufItems) {}
  SimpleVector& operator=(const SimpleVector& other) {
    T* buffer = CopyBuffer(other);
    FreeBuffer(mBuf, mBufItems);
    mBuf = buffer;
    mGrowStep = other.mGrowStep;
    mQtyItems = other.mQtyItems;
    mBufItems = other.mBufItems;
    return *this;
  }
  // The other vector's items change hands; it is left empty.
  SimpleVector(SimpleVector&& other) noexcept
      : mGrowStep(other.mGrowStep), mBuf(other.mBuf), mQtyItems(other.mQtyItems), mBufItems(other.mBufItems) {
    other.Disown();
  }
  SimpleVector& operator=(SimpleVector&& other) noexcept {
    if (this != &other) {
      FreeBuffer(mBuf, mBufItems);
      mBuf = other.mBuf;
      mGrowStep = other.mGrowStep;
      mQtyItems = other.mQtyItems;
      mBufItems = other.mBufItems;
      other.Disown();
    }
    return *this;
  }
  ~SimpleVector() { FreeBuffer(mBuf, mBufItems); }

  // Room for exactly n items; the first min(n, size) are kept.
  void SetCapacity(uint32_t n) {
    if (n == mBufItems) return;
    T* buffer = NewBuffer(n);
    uint32_t kept = n < mQtyItems ? n : mQtyItems;
    // The old items are dropped next: moved, not copied.
    for (uint32_t i = 0; i < kept; ++i) buffer[i] = std::move(mBuf[i]);
    FreeBuffer(mBuf, mBufItems);
    mBuf = buffer;
    mBufItems = n;
    mQtyItems = kept;
  }

  // Stores x after the last item and returns its index.
  uint32_t Append(const T& x) {
    MakeRoomForOne();
    mBuf[mQtyItems] = x;
    return mQtyItems++;
  }
  uint32_t Append(T&& x) {
    MakeRoomForOne();
    mBuf[mQtyItems] = std::move(x);
    return mQtyItems++;
  }

  // A new last item for the caller to set whole: it may hold what an
  // earlier item held. Saves building the item aside and moving it in.
  T& AppendSlot() {
    MakeRoomForOne();
    return mBuf[mQtyItems++];
  }

  T& operator[](uint32_t i) {
    if (!ENGINE_ASSERT(i < mQtyItems)) return Scratch();
    return mBuf[i];
  }
  const T& operator[](uint32_t i) const {
    if (!ENGINE_ASSERT(i < mQtyItems)) return Scratch();
    return mBuf[i];
  }

  // Keeps the first n items (n at most the size); the dropped ones are
  // reset, so what they held goes now. The capacity stays.
  void Truncate(uint32_t n) {
    if (!ENGINE_ASSERT(n <= mQtyItems)) return;
    for (uint32_t i = n; i < mQtyItems; ++i) mBuf[i] = T();
    mQtyItems = n;
  }
  uint32_t size() const noexcept { return mQtyItems; }
  uint32_t Capacity() const noexcept { return mBufItems; }

  T& peek_back() {
    if (!ENGINE_ASSERT(mQtyItems <= mBufItems && mQtyItems > 0)) return Scratch();
    return mBuf[mQtyItems - 1];
  }

  T pop_back() {
    if (!ENGINE_ASSERT(mQtyItems <= mBufItems && mQtyItems > 0)) return T();
    return mBuf[--mQtyItems];
  }

 private:
  void MakeRoomForOne() {
    while (mQtyItems >= mBufItems) {
      uint32_t growth = mGrowStep != 0 ? mGrowStep : mBufItems;
      if (growth < 16) growth = 16;
      SetCapacity(mBufItems + growth);
    }
  }
  void Disown() noexcept {
    mBuf = nullptr;
    mQtyItems = 0;
    mBufItems = 0;
  }
  static T* CopyBuffer(const SimpleVector& other) {
    T* buffer = NewBuffer(other.mBufItems);
    for (uint32_t i = 0; i < other.mQtyItems; ++i) buffer[i] = other.mBuf[i];
    return buffer;
  }
  // n value-initialised items; null for none. A size past the address
  // space asks for more than any allocation can give, so it fails as an
  // array new would.
  static T* NewBuffer(uint32_t n) {
    static_assert(alignof(T) <= block_recycler::kGranule, "recycled blocks are aligned to a granule");
    if (n == 0) return nullptr;
    size_t bytes = n > SIZE_MAX / sizeof(T) ? SIZE_MAX : n * sizeof(T);
    T* buffer = static_cast<T*>(block_recycler::Take(bytes));
    std::uninitialized_value_construct_n(buffer, n);
    return buffer;
  }
  static void FreeBuffer(T* buffer, uint32_t n) noexcept {
    if (buffer == nullptr) return;
    std::destroy_n(buffer, n);
    block_recycler::Give(buffer, n * sizeof(T));
  }

  // What a refused access gives: a value of no vector, reset each time.
  static T& Scratch() {
    static T scratch;
    scratch = T();
    return scratch;
  }

  uint32_t mGrowStep = 0;
  T* mBuf = nullptr;
  uint32_t mQtyItems = 0;
  uint32_t mBufItems = 0;
};

// A vector of pointers that owns the objects it points to.
template <class T>
class OwningVector {
 public:
  OwningVector() = default;
  OwningVector(const OwningVector&) = delete;
  OwningVector& operator=(const OwningVector&) = delete;
  virtual ~OwningVector() {
    for (uint32_t i = 0; i < mItems.size(); ++i) delete mItems[i];
  }

  uint32_t Append(T* item) { return mItems.Append(item); }
  T*& operator[](uint32_t i) { return mItems[i]; }
  T* const& operator[](uint32_t i) const { return mItems[i]; }
  uint32_t size() const noexcept { return mItems.size(); }

 private:
  SimpleVector<T*> mItems;
};
