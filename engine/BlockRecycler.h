// Free lists for the small objects that a compilation makes and drops by
// the hundred thousand (code lines, semantic values, symbols): a freed
// block is kept for the next object of its size, and new blocks are cut
// from slabs, one allocation for hundreds of blocks. The memory is kept
// until the library is unloaded and every block has come back. Sanitizer
// builds keep nothing and cut nothing, so they still catch every use after
// free. Not thread-safe: the compiler runs on one thread.
#pragma once

#include <cstddef>

namespace block_recycler {

// Blocks of at most this many bytes are recycled; larger ones pass through.
constexpr size_t kLargestBlock = 128;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepsBlocks = false;
#elif defined(__has_feature)
constexpr bool kKeepsBlocks = !__has_feature(address_sanitizer);
#else
constexpr bool kKeepsBlocks = true;
#endif

void* Take(size_t size);
void Give(void* block, size_t size) noexcept;

}  // namespace block_recycler

// Class-scope operators that route a class's objects through the recycler;
// a class with a virtual destructor gets its subclasses' true sizes.
#define RECYCLED_BLOCKS                                                                          \
  static void* operator new(size_t size) { return block_recycler::Take(size); }                 \
  static void operator delete(void* block, size_t size) noexcept { block_recycler::Give(block, size); }
