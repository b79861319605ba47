// The block stack of the compile context: the declarations whose bodies
// are open (module, class, structure, enum, method, property), outermost
// first, so any action can ask for the innermost one of a kind. Every
// action that resolves a name asks, so each level keeps the innermost block
// of every declaration kind as it stood once that level was opened.
#pragma once

#include <cstdint>

#include "declarations/Declaration.h"
#include "engine/SimpleVector.h"

class BlockStack {
 public:
  virtual ~BlockStack() = default;

  void Push(Declaration* block);
  // Closes the innermost block, which must be the one given.
  void Pop(Declaration* block);
  // The innermost block of that declaration kind, or null.
  Declaration* Current(uint32_t kind) const;

  // Inline: every name resolved asks for the first three.
  Declaration* CurrentMethod() const { return Innermost(Declaration::kMethod); }
  Declaration* CurrentClass() const { return Innermost(Declaration::kClass); }
  Declaration* CurrentModule() const { return Innermost(Declaration::kModule); }
  Declaration* CurrentProperty() const;
  Declaration* CurrentStructure() const;
  Declaration* CurrentEnum() const;

 private:
  // Declaration::Kind values run from 0 to kModule.
  static constexpr uint32_t kKinds = 12;
  static_assert(Declaration::kModule < kKinds, "a slot for every declaration kind");
  struct Level {
    Declaration* block;                // not owned
    Declaration* innermost[kKinds];    // of each kind, this level's block included
  };

  Declaration* Innermost(uint32_t kind) const {
    uint32_t depth = mLevels.size();
    return depth != 0 ? mLevels[depth - 1].innermost[kind] : nullptr;
  }

  SimpleVector<Level> mLevels;
};
