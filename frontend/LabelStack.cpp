// The Exit and Continue label stacks.
#include "frontend/LabelStack.h"

#include "codegen/InterRep.h"
#include "declarations/LabelUtilities.h"
#include "engine/EngineAssert.h"

namespace {
constexpr uint32_t kPlaceholderEntries = 100;
}

LabelStack::LabelStack() {
  for (uint32_t i = 0; i < kPlaceholderEntries; ++i) mList.Append(LabelStackEntry());
}

void LabelStack::Push(int32_t kind, const QUORstring& name) { mList.Append(LabelStackEntry{kind, NewLabel(), name}); }

// Each Pop has to pair with an earlier Push, since a surplus one would take away the placeholders
// that keep Find's list from running empty.
LabelStackEntry LabelStack::Pop() { return mList.pop_back(); }

TacAddr* LabelStack::Find(int32_t kind, const QUORstring& name) const {
  if (!ENGINE_ASSERT(mList.size() > 0)) return nullptr;
  if (kind == kNoLoop) return mList[mList.size() - 1].mLabel;
  // With 102 entries the body sees index 101 first and 0 last, so a nested loop hides an outer one
  // of its kind.
  for (uint32_t i = mList.size(); i-- > 0;) {
    const LabelStackEntry& entry = mList[i];
    if (entry.mLoopKind != kind) continue;
    if (name.Length() == 0 || name.Compare(entry.mLoopName) == 0) return entry.mLabel;
  }
  return nullptr;
}
