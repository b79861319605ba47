// The recycler's free lists, one per 16-byte size class.
#include "engine/BlockRecycler.h"

#include <cstdint>
#include <new>

namespace block_recycler {
namespace {

constexpr uint32_t kKeptPerClass = kKeepsBlocks ? 1u << 15 : 0;

constexpr size_t kGranule = 16;
constexpr size_t kClasses = kLargestBlock / kGranule;

struct FreeBlock {
  FreeBlock* next;
};

struct FreeLists {
  FreeBlock* heads[kClasses] = {};
  uint32_t counts[kClasses] = {};
  bool closed = false;

  ~FreeLists() {
    closed = true;
    for (FreeBlock*& head : heads) {
      while (head != nullptr) {
        FreeBlock* next = head->next;
        ::operator delete(head);
        head = next;
      }
    }
  }
};

FreeLists sLists;

// The class of a recyclable size; blocks are allocated at the class's
// full size so any block of a class serves any request of it.
size_t ClassOf(size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }

}  // namespace

void* Take(size_t size) {
  if (size > kLargestBlock) return ::operator new(size);
  size_t sizeClass = ClassOf(size);
  FreeBlock* block = sLists.heads[sizeClass];
  if (block == nullptr) return ::operator new((sizeClass + 1) * kGranule);
  sLists.heads[sizeClass] = block->next;
  --sLists.counts[sizeClass];
  return block;
}

void Give(void* block, size_t size) noexcept {
  if (block == nullptr) return;
  size_t sizeClass = ClassOf(size);
  if (size > kLargestBlock || sLists.closed || sLists.counts[sizeClass] >= kKeptPerClass) {
    ::operator delete(block);
    return;
  }
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = sLists.heads[sizeClass];
  sLists.heads[sizeClass] = freed;
  ++sLists.counts[sizeClass];
}

}  // namespace block_recycler
