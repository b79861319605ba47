// PointerNumbering: linear probing over a power-of-two table kept at most
// half full; the lookups are inline, growing is here.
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
