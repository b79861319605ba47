// Slots of a routine's labels: by place in the run, then in the order met.
#include "codegen/LabelSlots.h"

#include <gtest/gtest.h>

namespace {

TEST(LabelSlots, TheRunByPlaceOthersAfterItAsMet) {
  LabelSlots slots;
  slots.Reset(10, 14, 64);
  EXPECT_EQ(slots.Run(), 5u);
  EXPECT_EQ(slots.Find(10), 0u);
  EXPECT_EQ(slots.Add(14), 4u);
  EXPECT_EQ(slots.Find(9), LabelSlots::kNone);
  EXPECT_EQ(slots.Add(9), 5u);
  EXPECT_EQ(slots.Add(-3), 6u);
  EXPECT_EQ(slots.Add(9), 5u);
  EXPECT_EQ(slots.Find(-3), 6u);
  EXPECT_EQ(slots.Find(15), LabelSlots::kNone);

  // A run longer than the limit gets no slots: every label is met.
  slots.Reset(1, 1000, 64);
  EXPECT_EQ(slots.Run(), 0u);
  EXPECT_EQ(slots.Find(1), LabelSlots::kNone);
  EXPECT_EQ(slots.Add(1000), 0u);
  EXPECT_EQ(slots.Add(1), 1u);
  EXPECT_EQ(slots.Find(9), LabelSlots::kNone);

  // No labels: an empty run, and nothing met from before.
  slots.Reset(INT32_MAX, INT32_MIN, 64);
  EXPECT_EQ(slots.Run(), 0u);
  EXPECT_EQ(slots.Find(1000), LabelSlots::kNone);
}

}  // namespace
