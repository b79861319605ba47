// The recycler's pool: cutting slabs, freeing them, and the paths the
// inline Take and Give leave to it.
#include "engine/BlockRecycler.h"

#include <new>

namespace block_recycler {

// After the 16-byte header granule, a slab has 65520 bytes left to cut, enough for 4095 blocks of
// the smallest class.
constexpr size_t kSlabBytes = 64 * 1024;

Pool sPool;
Pool sLinePool;

// Setting closed sends each later Give to GiveSlow, where the return of the last outstanding block
// is noticed.
Pool::~Pool() {
  closed = true;
  if (outstanding == 0) FreeSlabs();
}

void Pool::FreeSlabs() {
  while (newest != nullptr) {
    // The link lies inside the slab, so it is read before the slab is freed.
    SlabHeader* previous = newest->previous;
    ::operator delete(newest);
    newest = previous;
  }
  // With cursor equal to limit no bytes remain, so a later Cut starts a new slab instead of using
  // freed memory.
  cursor = limit = nullptr;
  for (FreeBlock*& head : heads) head = nullptr;
}

void* Pool::Cut(size_t bytes) {
  // The tail of the old slab, at most 112 bytes, is given up.
  if (static_cast<size_t>(limit - cursor) < bytes) {
    auto* slab = static_cast<SlabHeader*>(::operator new(kSlabBytes));
    slab->previous = newest;
    newest = slab;
    cursor = reinterpret_cast<char*>(slab) + kGranule;
    limit = reinterpret_cast<char*>(slab) + kSlabBytes;
  }
  void* block = cursor;
  cursor += bytes;
  return block;
}

void* TakeSlow(Pool& pool, size_t size) {
  if (size > kLargestBlock) return ::operator new(size);
  size_t sizeClass = ClassOf(size);
  // A size of 40 falls in class 2 and takes 48 bytes.
  size_t classBytes = (sizeClass + 1) * kGranule;
  if (!kKeepsBlocks) return ::operator new(classBytes);
  ++pool.outstanding;
  FreeBlock* block = pool.heads[sizeClass];
  if (block == nullptr) return pool.Cut(classBytes);
  pool.heads[sizeClass] = block->next;
  return block;
}

void GiveSlow(Pool& pool, void* block, size_t size) noexcept {
  if (block == nullptr) return;
  if (!kKeepsBlocks || size > kLargestBlock) {
    ::operator delete(block);
    return;
  }
  auto* freed = static_cast<FreeBlock*>(block);
  size_t sizeClass = ClassOf(size);
  freed->next = pool.heads[sizeClass];
  pool.heads[sizeClass] = freed;
  --pool.outstanding;
  if (pool.closed && pool.outstanding == 0) pool.FreeSlabs();
}

}  // namespace block_recycler
