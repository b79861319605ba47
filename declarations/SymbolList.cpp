// Growth of symbol lists into recycled blocks.
#include "declarations/SymbolList.h"

#include "engine/BlockRecycler.h"
#include "engine/EngineAssert.h"

// Handles the rarer paths of a symbol list: bad indexes, joins that need room, and the move from
// inline items to a block.
Symbol* SymbolList::ReportPastEnd(uint32_t i) const {
  ENGINE_ASSERT(i < mCount);
  return nullptr;
}

bool SymbolList::MakeRoomFor(const SymbolList& other) {
  if (!ENGINE_ASSERT(&other != this)) return false;
  if (mCount + other.mCount > mCapacity) Grow(mCount + other.mCount);
  return true;
}

// Capacities double from 8, so a block is one of the recycler's classes.
void SymbolList::Grow(uint32_t needed) {
  // With 5 inline items and 20 needed, the capacity goes 8, 16, 32.
  uint32_t capacity = mCapacity > kInlineItems ? mCapacity * 2 : 8;
  while (capacity < needed) capacity *= 2;
  auto** block = static_cast<Symbol**>(block_recycler::Take(capacity * sizeof(Symbol*)));
  Symbol* const* items = Items();
  for (uint32_t i = 0; i < mCount; ++i) block[i] = items[i];
  // Clear zeroes the count and gives back any old block, so the count is saved and the items are
  // copied first.
  uint32_t count = mCount;
  Clear();
  mCount = count;
  mCapacity = capacity;
  mBlock = block;
}

void SymbolList::GiveBlock() noexcept {
  // The size is worked out from mCapacity, so this must come before the reset.
  block_recycler::Give(mBlock, mCapacity * sizeof(Symbol*));
  mCapacity = kInlineItems;
}
