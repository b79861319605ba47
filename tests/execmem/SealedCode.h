// Test fixture helper: hand-written machine code placed in a sealed block.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "engine/ExecutableMemory.h"

inline ExecutableMemory SealedCode(std::initializer_list<uint8_t> bytes) {
  ExecutableMemory block(bytes.size());
  if (block.IsValid()) {
    std::memcpy(block.Bytes(), bytes.begin(), bytes.size());
    block.Seal();
  }
  return block;
}
