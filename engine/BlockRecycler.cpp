// The recycler's free lists, one per 16-byte size class, and the slabs
// that new blocks are cut from.
#include "engine/BlockRecycler.h"

#include <cstdint>
#include <new>

namespace block_recycler {
namespace {

constexpr size_t kGranule = 16;
constexpr size_t kClasses = kLargestBlock / kGranule;
constexpr size_t kSlabBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

// A slab's first granule links it to the one made before it.
struct SlabHeader {
  SlabHeader* previous;
};

struct Pool {
  FreeBlock* heads[kClasses] = {};
  char* cursor = nullptr;  // the uncut rest of the newest slab
  char* limit = nullptr;
  SlabHeader* newest = nullptr;
  uint32_t outstanding = 0;  // blocks taken and not given back
  bool closed = false;

  // Objects of the library's own statics may still be out: then the last
  // of them to come back frees the slabs.
  ~Pool() {
    closed = true;
    if (outstanding == 0) FreeSlabs();
  }

  void FreeSlabs() {
    while (newest != nullptr) {
      SlabHeader* previous = newest->previous;
      ::operator delete(newest);
      newest = previous;
    }
    cursor = limit = nullptr;
    for (FreeBlock*& head : heads) head = nullptr;
  }

  void* Cut(size_t bytes) {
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
};

Pool sPool;

// The class of a recyclable size; blocks are cut at the class's full size
// so any block of a class serves any request of it.
size_t ClassOf(size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }

}  // namespace

void* Take(size_t size) {
  if (size > kLargestBlock) return ::operator new(size);
  size_t sizeClass = ClassOf(size);
  size_t classBytes = (sizeClass + 1) * kGranule;
  if (!kKeepsBlocks) return ::operator new(classBytes);
  ++sPool.outstanding;
  FreeBlock* block = sPool.heads[sizeClass];
  if (block == nullptr) return sPool.Cut(classBytes);
  sPool.heads[sizeClass] = block->next;
  return block;
}

void Give(void* block, size_t size) noexcept {
  if (block == nullptr) return;
  if (!kKeepsBlocks || size > kLargestBlock) {
    ::operator delete(block);
    return;
  }
  auto* freed = static_cast<FreeBlock*>(block);
  size_t sizeClass = ClassOf(size);
  freed->next = sPool.heads[sizeClass];
  sPool.heads[sizeClass] = freed;
  --sPool.outstanding;
  if (sPool.closed && sPool.outstanding == 0) sPool.FreeSlabs();
}

}  // namespace block_recycler
