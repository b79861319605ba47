// Growable vectors: growth rule, capacity changes, recycled buffers,
// bounds-tested access and the owning vector.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/SimpleVector.h"
#include "support/AssertionCapture.h"

TEST(SimpleVector, GrowsFrom16ByDoubling) {
  SimpleVector<int> v;
  std::vector<uint32_t> capacities;
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(v.Append(i), static_cast<uint32_t>(i));
    if (capacities.empty() || capacities.back() != v.Capacity()) capacities.push_back(v.Capacity());
  }
  EXPECT_EQ(capacities, (std::vector<uint32_t>{16, 32, 64, 128}));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(v[i], i);
}

TEST(SimpleVector, GrowStepOfAtLeast16) {
  SimpleVector<int> big(SimpleVector<int>::GrowBy{20});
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

// Recycled buffers are reused blocks: each must come back zeroed, apart from
// every other live buffer, and growth past the recycled sizes keeps items.
TEST(SimpleVector, RecycledBuffersStartZeroedAndGrowPastRecycledSizes) {
  using Recycled = SimpleVector<int, RecycledVectorStorage>;
  {
    Recycled dirty;
    for (int i = 0; i < 16; ++i) dirty.Append(-1 - i);
  }
  Recycled sized(16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(sized[i], 0);
  Recycled a;
  Recycled b;
  for (int i = 0; i < 100; ++i) {
    a.Append(i);
    b.Append(1000 + i);
  }
  EXPECT_EQ(a.Capacity(), 128u);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(a[i], i);
    EXPECT_EQ(b[i], 1000 + i);
  }
  Recycled copy = a;
  copy[0] = 7;
  EXPECT_EQ(a[0], 0);
  b = copy;
  EXPECT_EQ(b[0], 7);
  EXPECT_EQ(b[99], 99);
  b.SetCapacity(0);
  EXPECT_EQ(b.size(), 0u);
  b.Append(5);
  EXPECT_EQ(b[0], 5);
}

TEST(SimpleVector, OutOfRangeAccessReportsAndChangesNothing) {
  AssertionCapture capture;
  SimpleVector<int> v;
  v.Append(7);
  v[1] = 99;  // written to scratch, not past the item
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
    v.Append(nullptr);
    v.Append(new Counted);
    EXPECT_EQ(v.size(), 3u);
    EXPECT_EQ(v[1], nullptr);
    EXPECT_EQ(Counted::sLive, 2);
  }
  EXPECT_EQ(Counted::sLive, 0);
}
