// PointerNumbering: numbers keys (pointers, or label numbers) 0, 1, 2, ...
// in the order they are first added, in one open-addressed table. Emptied
// per routine without giving its storage back, so indexing a routine
// allocates only when it is larger than every routine before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class PointerNumbering {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // Empties the table, with room for expected keys before it grows.
  void Reset(uint32_t expected);
  // The key's number; a new key gets the next one.
  uint32_t Add(uintptr_t key) {
    if ((mCount + 1) * 2 > mNumbers.size()) Grow();
    uint32_t slot = SlotOf(key);
    if (mNumbers[slot] == kNone) {
      mKeys[slot] = key;
      mNumbers[slot] = mCount++;
    }
    return mNumbers[slot];
  }
  uint32_t Add(const void* key) { return Add(reinterpret_cast<uintptr_t>(key)); }
  // The key's number, or kNone.
  uint32_t Find(uintptr_t key) const { return mNumbers.empty() ? kNone : mNumbers[SlotOf(key)]; }
  uint32_t Find(const void* key) const { return Find(reinterpret_cast<uintptr_t>(key)); }
  uint32_t Size() const { return mCount; }

 private:
  // Fibonacci hashing: pointers from the block recycler share their low bits.
  uint32_t SlotOf(uintptr_t key) const {
    uint32_t mask = static_cast<uint32_t>(mNumbers.size() - 1);
    uint32_t slot = (static_cast<uint32_t>(key) * 2654435769u) >> mShift;
    while (mNumbers[slot] != kNone && mKeys[slot] != key) slot = (slot + 1) & mask;
    return slot;
  }
  void Grow();

  std::vector<uintptr_t> mKeys;
  std::vector<uint32_t> mNumbers;  // kNone: the slot is free
  uint32_t mCount = 0;
  uint32_t mShift = 32;
};
