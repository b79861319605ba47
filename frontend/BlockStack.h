// The block stack of the compile context: the declarations whose bodies
// are open (module, class, structure, enum, method, property), outermost
// first, so any action can ask for the innermost one of a kind. Every
// action that resolves a name asks, so each level keeps the innermost block
// of every declaration kind as it stood once that level was opened.
#pragma once

#include <cstdint>

#include "engine/SimpleVector.h"

class Declaration;

class BlockStack {
 public:
  virtual ~BlockStack() = default;

  void Push(Declaration* block);
  // Closes the innermost block, which must be the one given.
  void Pop(Declaration* block);
  // The innermost block of that declaration kind, or null.
  Declaration* Current(uint32_t kind) const;

  Declaration* CurrentMethod() const;
  Declaration* CurrentProperty() const;
  Declaration* CurrentClass() const;
  Declaration* CurrentStructure() const;
  Declaration* CurrentEnum() const;
  Declaration* CurrentModule() const;

 private:
  // Declaration::Kind values run from 0 to kModule.
  static constexpr uint32_t kKinds = 12;
  struct Level {
    Declaration* block;                // not owned
    Declaration* innermost[kKinds];    // of each kind, this level's block included
  };

  SimpleVector<Level> mLevels;
};
