// The label stacks of the compile context: for every open loop (and, on the
// exit stack, the method being compiled) the label that Exit or Continue
// jumps to, with the loop's kind and loop-variable name.
#pragma once

#include <cstdint>

#include "engine/QUORstring.h"
#include "engine/SimpleVector.h"

class TacAddr;

enum LoopKind : int32_t {
  kNoLoop = 0,  // a placeholder entry
  kSubExit = 1,
  kFunctionExit = 2,
  kForLoop = 3,
  kDoLoop = 4,
  kWhileLoop = 5,
};

struct LabelStackEntry {
  int32_t mLoopKind = kNoLoop;
  TacAddr* mLabel = nullptr;  // Int32 label operand; null in a placeholder
  QUORstring mLoopName;       // empty when the loop was pushed without a name
};

class LabelStack {
 public:
  // A new stack holds 100 placeholders, so it is never empty and a search
  // that meets only placeholders finds nothing.
  LabelStack();

  // A loop with a new label; an empty name means none was given.
  void Push(int32_t kind, const QUORstring& name);
  LabelStackEntry Pop();
  uint32_t Count() const { return mList.size(); }
  // Kind 0: the innermost entry's label. Otherwise the innermost entry of
  // that kind (and, when a name is given, of that loop variable, case-blind);
  // null when none qualifies.
  TacAddr* Find(int32_t kind, const QUORstring& name) const;

 private:
  SimpleVector<LabelStackEntry> mList;
};
