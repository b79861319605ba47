// Keys numbered in the order first added, across the table's growth.
#include "codegen/PointerNumbering.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PointerNumbering, NumbersSurviveGrowthAndReset) {
  PointerNumbering numbers;
  EXPECT_EQ(numbers.Find(uintptr_t{0}), PointerNumbering::kNone);
  std::vector<int> objects(5000);
  numbers.Reset(4);
  for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(numbers.Add(&objects[i]), i);
  EXPECT_EQ(numbers.Add(&objects[17]), 17u);  // added again: the same number
  EXPECT_EQ(numbers.Size(), objects.size());
  for (size_t i = 0; i < objects.size(); ++i) ASSERT_EQ(numbers.Find(&objects[i]), i);
  int outside = 0;
  EXPECT_EQ(numbers.Find(&outside), PointerNumbering::kNone);

  // Small integers such as label numbers, 0 among them.
  numbers.Reset(2);
  EXPECT_EQ(numbers.Find(&objects[0]), PointerNumbering::kNone);
  for (uintptr_t label = 0; label < 100; ++label) EXPECT_EQ(numbers.Add(label * 16), label);
  for (uintptr_t label = 0; label < 100; ++label) ASSERT_EQ(numbers.Find(label * 16), label);
  EXPECT_EQ(numbers.Find(uintptr_t{8}), PointerNumbering::kNone);
}

}  // namespace
