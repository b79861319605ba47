// The small-block recycler: blocks come back for requests of their size
// class, whole and writable, and large requests pass through.
#include "engine/BlockRecycler.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr bool kRecycles = block_recycler::kKeepsBlocks;

struct Small {
  RECYCLED_BLOCKS
  char bytes[20];
};

struct Large {
  RECYCLED_BLOCKS
  char bytes[block_recycler::kLargestBlock + 1];
};

TEST(BlockRecycler, AFreedBlockServesTheNextRequestOfItsClass) {
  void* first = block_recycler::Take(17);
  std::memset(first, 0xAB, 32);  // the whole class size is the caller's
  block_recycler::Give(first, 17);
  void* again = block_recycler::Take(32);
  if (kRecycles) {
    EXPECT_EQ(again, first);
  }
  std::memset(again, 0xCD, 32);
  block_recycler::Give(again, 32);
}

TEST(BlockRecycler, ClassesAreKeptApart) {
  void* small = block_recycler::Take(8);
  block_recycler::Give(small, 8);
  void* other = block_recycler::Take(40);
  EXPECT_NE(other, small);
  std::memset(other, 0, 40);
  block_recycler::Give(other, 40);
}

TEST(BlockRecycler, ObjectsAndLargeBlocksRoundTrip) {
  Small* a = new Small;
  std::memset(a->bytes, 1, sizeof a->bytes);
  delete a;
  Small* b = new Small;
  if (kRecycles) {
    EXPECT_EQ(static_cast<void*>(b), static_cast<void*>(a));
  }
  delete b;
  Large* big = new Large;
  std::memset(big->bytes, 2, sizeof big->bytes);
  delete big;
}

}  // namespace
