// Label constants, made in place in blocks of slots.
#include "frontend/LabelConstants.h"

#include <new>
#include <type_traits>

// A label's constant holds a number and no text: its slot is given up with
// the block, and only a constant that did take a text is destroyed.
LabelConstants::~LabelConstants() {
  static_assert(std::is_trivially_destructible_v<DataType>, "a label's type holds nothing to release");
  for (uint32_t used = mUsed; mNewest != nullptr; used = kPerBlock) {
    for (uint32_t i = 0; i < used; ++i) {
      TacConstant* label = std::launder(reinterpret_cast<TacConstant*>(mNewest->slots[i]));
      if (label->mValue.uString.Record() != nullptr) label->~TacConstant();
    }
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
