// LabelSlots: the slot of each label of the routine being generated in the
// generator's label tables. A routine's labels are a short run of the
// compile's label numbers, so a label of the run has its place in the run
// as its slot, found without a search; any other label is numbered after
// the run as it is met.
#pragma once

#include <cstdint>

#include "codegen/PointerNumbering.h"

class LabelSlots {
 public:
  static constexpr uint32_t kNone = PointerNumbering::kNone;

  // The run from lowest to highest, which is left empty when it would
  // hold more than limit slots; no other label yet.
  void Reset(int32_t lowest, int32_t highest, uint32_t limit) {
    mOthers.Reset(kExpectedOthers);
    uint32_t run = lowest <= highest ? static_cast<uint32_t>(highest) - static_cast<uint32_t>(lowest) + 1 : 0;
    mLowest = run != 0 && run <= limit ? lowest : 0;
    mRun = run <= limit ? run : 0;
  }
  // Slots below it belong to the run.
  uint32_t Run() const { return mRun; }
  // The label's slot; a label of the run always has one.
  uint32_t Find(int32_t label) const {
    uint32_t at = PlaceInRun(label);
    if (at < mRun) return at;
    uint32_t other = mOthers.Find(static_cast<uint32_t>(label));
    return other == kNone ? kNone : mRun + other;
  }
  // The label's slot, a new one for a label outside the run not met yet.
  uint32_t Add(int32_t label) {
    uint32_t at = PlaceInRun(label);
    if (at < mRun) return at;
    return mRun + mOthers.Add(static_cast<uint32_t>(label));
  }

 private:
  static constexpr uint32_t kExpectedOthers = 8;
  uint32_t PlaceInRun(int32_t label) const { return static_cast<uint32_t>(label) - static_cast<uint32_t>(mLowest); }

  int32_t mLowest = 0;
  uint32_t mRun = 0;
  PointerNumbering mOthers;
};
