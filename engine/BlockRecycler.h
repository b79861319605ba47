// Free lists for the small objects that a compilation makes and drops by
// the hundred thousand (code lines, semantic values, symbols): a freed
// block is kept for the next object of its size, and new blocks are cut
// from slabs, one allocation for hundreds of blocks. The memory is kept
// until the library is unloaded and every block has come back. Sanitizer
// builds keep nothing and cut nothing, so they still catch every use after
// free. Not thread-safe: the compiler runs on one thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace block_recycler {

// Blocks of at most this many bytes are recycled; larger ones pass through.
constexpr size_t kLargestBlock = 128;
constexpr size_t kGranule = 16;
constexpr size_t kClasses = kLargestBlock / kGranule;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepsBlocks = false;
#elif defined(__has_feature)
constexpr bool kKeepsBlocks = !__has_feature(address_sanitizer);
#else
constexpr bool kKeepsBlocks = true;
#endif

struct FreeBlock {
  FreeBlock* next;
};

// A slab's first granule links it to the one made before it.
struct SlabHeader {
  SlabHeader* previous;
};

// The free lists and the slabs. sPool serves every recycled class but the
// code lines, which sLinePool cuts from slabs of their own: the code
// generator walks a routine's lines several times over, and cut one after
// another they lie side by side in memory instead of between the values and
// symbols made with them.
struct Pool {
  FreeBlock* heads[kClasses] = {};
  char* cursor = nullptr;  // the uncut rest of the newest slab
  char* limit = nullptr;
  SlabHeader* newest = nullptr;
  uint32_t outstanding = 0;  // blocks taken and not given back
  bool closed = false;

  // Objects of the library's own statics may still be out: then the last
  // of them to come back frees the slabs.
  ~Pool();
  void FreeSlabs();
  void* Cut(size_t bytes);
};

extern Pool sPool;
extern Pool sLinePool;

// The class of a recyclable size; blocks are cut at the class's full size
// so any block of a class serves any request of it.
constexpr size_t ClassOf(size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }

// What the inline paths leave: a new block, a pass-through size, a
// sanitizer build, a closing pool.
void* TakeSlow(Pool& pool, size_t size);
void GiveSlow(Pool& pool, void* block, size_t size) noexcept;

// Inline: every line, value and symbol of a compile comes and goes here,
// and the sizes are mostly known where the object is made. Most of a
// compile's lines live to its end, so cutting is as common as reuse.
inline void* Take(Pool& pool, size_t size) {
  if (kKeepsBlocks && size <= kLargestBlock) {
    size_t sizeClass = ClassOf(size);
    FreeBlock*& head = pool.heads[sizeClass];
    if (FreeBlock* block = head) {
      head = block->next;
      ++pool.outstanding;
      return block;
    }
    size_t classBytes = (sizeClass + 1) * kGranule;
    if (static_cast<size_t>(pool.limit - pool.cursor) >= classBytes) {
      void* block = pool.cursor;
      pool.cursor += classBytes;
      ++pool.outstanding;
      return block;
    }
  }
  return TakeSlow(pool, size);
}

inline void Give(Pool& pool, void* block, size_t size) noexcept {
  if (kKeepsBlocks && size <= kLargestBlock && block != nullptr && !pool.closed) {
    auto* freed = static_cast<FreeBlock*>(block);
    FreeBlock*& head = pool.heads[ClassOf(size)];
    freed->next = head;
    head = freed;
    --pool.outstanding;
    return;
  }
  GiveSlow(pool, block, size);
}

// count blocks of one size linked through their first words, first to
// last (a list whose own links were rewritten so): back in one splice.
inline void GiveChain(Pool& pool, FreeBlock* first, FreeBlock* last, uint32_t count, size_t size) noexcept {
  if (first == nullptr) return;
  if (kKeepsBlocks && size <= kLargestBlock && !pool.closed) {
    FreeBlock*& head = pool.heads[ClassOf(size)];
    last->next = head;
    head = first;
    pool.outstanding -= count;
    return;
  }
  while (first != nullptr) {
    FreeBlock* next = first->next;
    GiveSlow(pool, first, size);
    first = next;
  }
}

inline void* Take(size_t size) { return Take(sPool, size); }
inline void Give(void* block, size_t size) noexcept { Give(sPool, block, size); }

}  // namespace block_recycler

// Class-scope operators that route a class's objects through the recycler;
// a class with a virtual destructor gets its subclasses' true sizes.
#define RECYCLED_BLOCKS_FROM(pool)                                                               \
  static void* operator new(size_t size) { return block_recycler::Take(pool, size); }           \
  static void operator delete(void* block, size_t size) noexcept { block_recycler::Give(pool, block, size); }
#define RECYCLED_BLOCKS RECYCLED_BLOCKS_FROM(block_recycler::sPool)
