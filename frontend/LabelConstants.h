// The constant operands that stand for a compile's code labels. Every label
// number is used once, so they are not pooled with the integer constants;
// a compile makes tens of thousands, so they are made in blocks and freed
// with the compile.
#pragma once

#include <cstdint>
#include <new>

#include "codegen/InterRep.h"

class LabelConstants {
 public:
  LabelConstants() = default;
  ~LabelConstants();
  LabelConstants(const LabelConstants&) = delete;
  LabelConstants& operator=(const LabelConstants&) = delete;

  // An Int32 constant of the number, alive until the store goes. Inline:
  // every label takes one.
  TacConstant* New(int32_t number) {
    if (mUsed == kPerBlock) StartBlock();
    return ::new (mNewest->slots[mUsed++]) TacConstant(DataType(kSInt32Type), ConstantValue(number));
  }

 private:
  void StartBlock();

  static constexpr uint32_t kPerBlock = 256;
  struct Block {
    Block* previous;
    alignas(TacConstant) unsigned char slots[kPerBlock][sizeof(TacConstant)];
  };

  Block* mNewest = nullptr;
  uint32_t mUsed = kPerBlock;  // of the newest block's slots
};
