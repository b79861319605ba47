// The stack of open declaration blocks.
#include "frontend/BlockStack.h"

#include "declarations/Declaration.h"
#include "engine/EngineAssert.h"

void BlockStack::Push(Declaration* block) {
  if (!ENGINE_ASSERT(block != NULL)) return;
  mList.Append(block);
}

void BlockStack::Pop(Declaration* block) {
  if (!ENGINE_ASSERT(block != NULL)) return;
  bool innermost = mList.size() > 0 && mList.peek_back() == block;
  if (!ENGINE_ASSERT(innermost)) return;
  mList.pop_back();
}

Declaration* BlockStack::Current(uint32_t kind) const {
  for (uint32_t i = mList.size(); i-- > 0;) {
    if (mList[i]->IsA(kind)) return mList[i];
  }
  return nullptr;
}

Declaration* BlockStack::CurrentMethod() const { return Current(Declaration::kMethod); }
Declaration* BlockStack::CurrentProperty() const { return Current(Declaration::kProperty); }
Declaration* BlockStack::CurrentClass() const { return Current(Declaration::kClass); }
Declaration* BlockStack::CurrentStructure() const { return Current(Declaration::kStructure); }
Declaration* BlockStack::CurrentEnum() const { return Current(Declaration::kEnum); }
Declaration* BlockStack::CurrentModule() const { return Current(Declaration::kModule); }
