// The stack of open declaration blocks.
#include "frontend/BlockStack.h"

#include "declarations/Declaration.h"
#include "engine/EngineAssert.h"

// Push copies the top level's table and overwrites the slots the new block matches, so Pop brings
// back the outer answers just by dropping a level.
void BlockStack::Push(Declaration* block) {
  if (!ENGINE_ASSERT(block != NULL)) return;
  Level level = mLevels.size() > 0 ? mLevels.peek_back() : Level{};
  level.block = block;
  for (uint32_t kind = 0; kind < kKinds; ++kind) {
    if (block->IsA(kind)) level.innermost[kind] = block;
  }
  mLevels.Append(level);
}

void BlockStack::Pop(Declaration* block) {
  if (!ENGINE_ASSERT(block != NULL)) return;
  // The size test goes first, so an empty stack fails the assertion without reaching peek_back.
  bool innermost = mLevels.size() > 0 && mLevels.peek_back().block == block;
  if (!ENGINE_ASSERT(innermost)) return;
  mLevels.pop_back();
}

Declaration* BlockStack::Current(uint32_t kind) const {
  uint32_t depth = mLevels.size();
  if (depth == 0) return nullptr;
  if (kind < kKinds) return mLevels[depth - 1].innermost[kind];
  // Kinds from 12 up have no slot, so IsA is asked from the top down: depth 2 visits 1, then 0.
  for (uint32_t i = depth; i-- > 0;) {
    if (mLevels[i].block->IsA(kind)) return mLevels[i].block;
  }
  return nullptr;
}

Declaration* BlockStack::CurrentProperty() const { return Current(Declaration::kProperty); }
Declaration* BlockStack::CurrentStructure() const { return Current(Declaration::kStructure); }
Declaration* BlockStack::CurrentEnum() const { return Current(Declaration::kEnum); }
