// Growable vectors: growth rule, capacity changes, bounds-tested access and
// the owning vector.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/SimpleVector.h"
#include "support/AssertionCapture.h"

// Pins down the container's rules through sizes, capacities and shared_ptr counts, which show when
// an item is really released and not just hidden. Misuse is checked inside an AssertionCapture,
// which collects the assertion texts so that the test can go on and see what the vector still
// holds. OwningVector is checked by counting the live objects behind its pointers.
TEST(SimpleVector, GrowsFrom16ByDoubling) {
  SimpleVector<int> v;
  std::vector<uint32_t> capacities;
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(v.Append(i), static_cast<uint32_t>(i));
    // Notes a capacity only when it changes; 100 items outgrow 16, 32 and 64, at the 17th, 33rd
    // and 65th.
    if (capacities.empty() || capacities.back() != v.Capacity()) capacities.push_back(v.Capacity());
  }
  EXPECT_EQ(capacities, (std::vector<uint32_t>{16, 32, 64, 128}));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(v[i], i);
}

TEST(SimpleVector, GrowStepOfAtLeast16) {
  SimpleVector<int> big(SimpleVector<int>::GrowBy{20});
  // A step below 16 is raised to 16: for 21 items this vector goes to 16, then 32, while the step
  // of 20 gives 20, then 40.
  SimpleVector<int> small(SimpleVector<int>::GrowBy{4});
  for (int i = 0; i < 21; ++i) {
    big.Append(i);
    small.Append(i);
  }
  EXPECT_EQ(big.Capacity(), 40u);
  EXPECT_EQ(small.Capacity(), 32u);
}

TEST(SimpleVector, SetCapacityKeepsLeadingItems) {
  SimpleVector<std::string> v;
  for (const char* s : {"a", "b", "c", "d", "e"}) v.Append(s);
  // A capacity below the size cuts the tail off, so d and e are lost and the later growth to 10
  // does not bring them back.
  v.SetCapacity(3);
  EXPECT_EQ(v.size(), 3u);
  EXPECT_EQ(v.Capacity(), 3u);
  EXPECT_EQ(v[2], "c");
  v.SetCapacity(10);
  EXPECT_EQ(v.size(), 3u);
  EXPECT_EQ(v.peek_back(), "c");
  SimpleVector<int> sized(4);
  EXPECT_EQ(sized.size(), 4u);
  EXPECT_EQ(sized[3], 0);
}

TEST(SimpleVector, TruncateDropsTheTailAndWhatItHeld) {
  auto held = std::make_shared<int>(1);
  SimpleVector<std::shared_ptr<int>> v;
  for (int i = 0; i < 5; ++i) v.Append(held);
  uint32_t capacity = v.Capacity();
  v.Truncate(2);
  EXPECT_EQ(v.size(), 2u);
  EXPECT_EQ(v.Capacity(), capacity);
  // The local pointer and the two kept items remain; before the cut there were six owners.
  EXPECT_EQ(held.use_count(), 3);
  v.Append(nullptr);
  EXPECT_EQ(v[2], nullptr);
  v.Truncate(0);
  EXPECT_EQ(held.use_count(), 1);

  AssertionCapture capture;
  v.Truncate(1);
  EXPECT_EQ(v.size(), 0u);
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"n <= mQtyItems"});
}

TEST(SimpleVector, CopiesAreIndependent) {
  SimpleVector<std::string> v;
  v.Append("x");
  v.Append("y");
  SimpleVector<std::string> copy = v;
  copy[0] = "changed";
  EXPECT_EQ(v[0], "x");
  EXPECT_EQ(copy.Capacity(), v.Capacity());
  v = v;
  EXPECT_EQ(v.size(), 2u);
  copy = v;
  EXPECT_EQ(copy[0], "x");
  EXPECT_EQ(copy.pop_back(), "y");
  EXPECT_EQ(copy.size(), 1u);
  EXPECT_EQ(v.size(), 2u);
}

TEST(SimpleVector, MovesHandItemsOverAndLeaveTheSourceEmpty) {
  auto held = std::make_shared<int>(7);
  SimpleVector<std::shared_ptr<int>> v;
  v.Append(held);
  SimpleVector<std::shared_ptr<int>> moved = std::move(v);
  EXPECT_EQ(v.size(), 0u);
  EXPECT_EQ(v.Capacity(), 0u);
  EXPECT_EQ(moved.size(), 1u);
  EXPECT_EQ(held.use_count(), 2);
  // The source takes new items; the target drops what it held.
  v.Append(std::make_shared<int>(8));
  moved = std::move(v);
  EXPECT_EQ(held.use_count(), 1);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(*moved[0], 8);
  // The alias makes this a move onto itself, which must not empty the vector.
  SimpleVector<std::shared_ptr<int>>& same = moved;
  moved = std::move(same);
  EXPECT_EQ(moved.size(), 1u);
}

TEST(SimpleVector, OutOfRangeAccessReportsAndChangesNothing) {
  AssertionCapture capture;
  SimpleVector<int> v;
  v.Append(7);
  v[1] = 99;  // written to scratch, not past the item
  // Reads 0 and not the 99 just written, so a bad write does not show in a later bad read.
  EXPECT_EQ(v[1], 0);
  EXPECT_EQ(v.pop_back(), 7);
  EXPECT_EQ(v.pop_back(), 0);
  EXPECT_EQ(v.peek_back(), 0);
  EXPECT_EQ(v.size(), 0u);
  EXPECT_EQ(capture.Messages(),
            (std::vector<std::string>{"i < mQtyItems", "i < mQtyItems",
                                      "mQtyItems <= mBufItems && mQtyItems > 0",
                                      "mQtyItems <= mBufItems && mQtyItems > 0"}));
}

namespace {

struct Counted {
  static inline int sLive = 0;
  Counted() { ++sLive; }
  virtual ~Counted() { --sLive; }
};

}  // namespace

TEST(OwningVector, DeletesItsItems) {
  {
    OwningVector<Counted> v;
    v.Append(new Counted);
    // A null item is allowed and takes a slot, but only two objects are alive; leaving the block
    // destroys the vector before the last count.
    v.Append(nullptr);
    v.Append(new Counted);
    EXPECT_EQ(v.size(), 3u);
    EXPECT_EQ(v[1], nullptr);
    EXPECT_EQ(Counted::sLive, 2);
  }
  EXPECT_EQ(Counted::sLive, 0);
}
