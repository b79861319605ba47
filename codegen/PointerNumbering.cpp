// PointerNumbering: linear probing over a power-of-two table kept at most
// half full, hashed by Fibonacci multiplication (pointers from the block
// recycler share their low bits).
#include "codegen/PointerNumbering.h"

namespace {

constexpr uint32_t kMinimumBits = 4;

uint32_t BitsFor(uint32_t expected) {
  uint32_t bits = kMinimumBits;
  while ((uint64_t{1} << bits) < uint64_t{expected} * 2) ++bits;
  return bits;
}

}  // namespace

void PointerNumbering::Reset(uint32_t expected) {
  uint32_t bits = BitsFor(expected);
  mShift = 32 - bits;
  mKeys.resize(size_t{1} << bits);
  mNumbers.assign(size_t{1} << bits, kNone);
  mCount = 0;
}

uint32_t PointerNumbering::SlotOf(uintptr_t key) const {
  uint32_t mask = static_cast<uint32_t>(mNumbers.size() - 1);
  uint32_t slot = (static_cast<uint32_t>(key) * 2654435769u) >> mShift;
  while (mNumbers[slot] != kNone && mKeys[slot] != key) slot = (slot + 1) & mask;
  return slot;
}

uint32_t PointerNumbering::Add(uintptr_t key) {
  if (mNumbers.empty() || (mCount + 1) * 2 > mNumbers.size()) Grow();
  uint32_t slot = SlotOf(key);
  if (mNumbers[slot] == kNone) {
    mKeys[slot] = key;
    mNumbers[slot] = mCount++;
  }
  return mNumbers[slot];
}

uint32_t PointerNumbering::Find(uintptr_t key) const {
  if (mNumbers.empty()) return kNone;
  return mNumbers[SlotOf(key)];
}

void PointerNumbering::Grow() {
  std::vector<uintptr_t> keys;
  std::vector<uint32_t> numbers;
  keys.swap(mKeys);
  numbers.swap(mNumbers);
  uint32_t count = mCount;
  Reset(count * 2 + 1);
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (numbers[i] == kNone) continue;
    uint32_t slot = SlotOf(keys[i]);
    mKeys[slot] = keys[i];
    mNumbers[slot] = numbers[i];
  }
  mCount = count;
}
