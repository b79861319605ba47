// Label constants, made in place in blocks of slots.
#include "frontend/LabelConstants.h"

#include <new>

LabelConstants::~LabelConstants() {
  for (uint32_t used = mUsed; mNewest != nullptr; used = kPerBlock) {
    for (uint32_t i = 0; i < used; ++i) std::launder(reinterpret_cast<TacConstant*>(mNewest->slots[i]))->~TacConstant();
    Block* previous = mNewest->previous;
    delete mNewest;
    mNewest = previous;
  }
}

void LabelConstants::StartBlock() {
  Block* block = new Block;
  block->previous = mNewest;
  mNewest = block;
  mUsed = 0;
}
