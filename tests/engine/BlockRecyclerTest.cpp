// The small-block recycler: blocks come back for requests of their size
// class, whole and writable, new blocks never overlap, and large requests
// pass through.
#include "engine/BlockRecycler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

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

// Enough blocks of every class to need several slabs: each keeps what was
// written into its whole class size while the others are written.
TEST(BlockRecycler, NewBlocksNeverOverlap) {
  constexpr size_t kCount = 3000;
  std::vector<std::pair<unsigned char*, size_t>> blocks;
  for (size_t i = 0; i < kCount; ++i) {
    size_t size = 16 * (1 + i % (block_recycler::kLargestBlock / 16));
    auto* block = static_cast<unsigned char*>(block_recycler::Take(size));
    std::memset(block, static_cast<int>(i & 0xFF), size);
    blocks.emplace_back(block, size);
  }
  for (size_t i = 0; i < kCount; ++i) {
    const auto& [block, size] = blocks[i];
    for (size_t at = 0; at < size; ++at) ASSERT_EQ(block[at], i & 0xFF) << i << " at " << at;
  }
  for (const auto& [block, size] : blocks) block_recycler::Give(block, size);
}

// What the shared pool cuts in between does not separate a pool's blocks.
TEST(BlockRecycler, APoolOfItsOwnCutsItsBlocksSideBySide) {
  block_recycler::Pool own;
  void* first = block_recycler::Take(own, 24);
  void* between = block_recycler::Take(24);
  void* second = block_recycler::Take(own, 24);
  if (kRecycles) {
    EXPECT_EQ(static_cast<char*>(second), static_cast<char*>(first) + 32);
  }
  EXPECT_NE(between, first);
  EXPECT_NE(between, second);
  block_recycler::Give(own, second, 24);
  block_recycler::Give(between, 24);
  block_recycler::Give(own, first, 24);
  void* again = block_recycler::Take(own, 24);
  if (kRecycles) {
    EXPECT_EQ(again, first);
  }
  block_recycler::Give(own, again, 24);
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
