// The companion list, work space and permutation of SortWith.
#include "runtime/ArraySortWith.h"

#include <cstdlib>
#include <cstring>

#include "runtime/RuntimeArrays.h"
#include "runtime/RuntimeExceptions.h"

namespace {

// Follows each cycle of the permutation once, holding one element aside.
template <class Mover>
void PermuteCycles(Mover& mover, const int32_t* indexes, int32_t count, uint8_t* placed) {
  // The flags are cleared on every call because the key array and all companions share the same
  // work space.
  std::memset(placed, 0, count);
  for (int32_t s = 0; s < count; ++s) {
    // An earlier cycle has already filled this position.
    if (placed[s]) continue;
    mover.Save(s);
    int32_t d = s;
    for (;;) {
      // Position d takes the element at indexes[d], and the hole moves there. With indexes {2, 0,
      // 1} and elements A B C: A is saved, C goes to 0, B goes to 2, and the cycle closes at 1,
      // which receives A, giving C A B. A position is overwritten only after its old element was
      // saved or moved on.
      const int32_t r = indexes[d];
      placed[d] = 1;
      if (r == s) break;
      mover.Move(d, r);
      d = r;
    }
    mover.Restore(d);
  }
}

template <class Word>
struct WordMover {
  Word* e;
  Word saved;
  void Save(int32_t s) { saved = e[s]; }
  void Move(int32_t d, int32_t r) { e[d] = e[r]; }
  void Restore(int32_t d) { e[d] = saved; }
};

// Any other width, through a held copy of width bytes.
struct ByteMover {
  uint8_t* e;
  int32_t width;
  // Points to the space's held area, which must have room for width bytes.
  uint8_t* saved;
  uint8_t* At(int32_t x) const { return e + static_cast<size_t>(x) * width; }
  void Save(int32_t s) { std::memcpy(saved, At(s), width); }
  void Move(int32_t d, int32_t r) { std::memcpy(At(d), At(r), width); }
  void Restore(int32_t d) { std::memcpy(At(d), saved, width); }
};

template <class Word>
void PermuteWords(void* buffer, const int32_t* indexes, int32_t count, uint8_t* placed) {
  WordMover<Word> mover{static_cast<Word*>(buffer), Word()};
  PermuteCycles(mover, indexes, count, placed);
}

// True after OutOfBoundsException when the companion is not a
// one-dimensional array of the key's upper bound.
bool CompanionDiffers(ArrayHeader* companion, int32_t upperBound) {
  ArrayUBoundSlot fp = companion->functions->uBound;
  if (!ENGINE_ASSERT(fp)) return true;
  // The uBound slot answers index -1 with the number of dimensions. That is asked first, so the
  // bound of dimension 1 is compared only for a one-dimensional companion.
  if (fp(companion, -1) == 1 && fp(companion, 1) == upperBound) return false;
  RaiseOutOfBoundsException();
  return true;
}

}  // namespace

void PermuteElements(void* buffer, int32_t width, const int32_t* indexes, int32_t count,
                     const SortWithSpace& space) {
  switch (width) {
    case 0: return;
    case 1: return PermuteWords<uint8_t>(buffer, indexes, count, space.placed);
    case 2: return PermuteWords<uint16_t>(buffer, indexes, count, space.placed);
    case 4: return PermuteWords<uint32_t>(buffer, indexes, count, space.placed);
    case 8: return PermuteWords<uint64_t>(buffer, indexes, count, space.placed);
    default: {
      ByteMover mover{static_cast<uint8_t*>(buffer), width, space.held};
      return PermuteCycles(mover, indexes, count, space.placed);
    }
  }
}

bool AllocateSortWithSpace(SortWithSpace* space, int32_t count, int32_t keyWidth,
                           ArrayHeader** companions, int32_t companionCount) {
  // The key counts too, since its elements may pass through the held area like those of a
  // companion.
  int32_t widest = keyWidth;
  for (int32_t i = 0; i < companionCount; ++i) {
    const int32_t width = ArrayElementWidth(companions[i]);
    if (width > widest) widest = width;
  }
  void* block;
  // Five bytes per element, four for the index and one for the flag, then one widest element: 1000
  // elements with a widest of 16 need 5016 bytes. The indexes come first, so they have the block's
  // own alignment, and freeing space->indexes frees all three parts.
  if (!AllocateArrayBlock(&block, static_cast<int64_t>(count) * 5 + widest)) return false;
  space->indexes = static_cast<int32_t*>(block);
  space->placed = reinterpret_cast<uint8_t*>(space->indexes + count);
  space->held = space->placed + count;
  // The sort starts from the identity, where each index selects its own key.
  for (int32_t i = 0; i < count; ++i) space->indexes[i] = i;
  return true;
}

void PermuteArrays(void* keys, int32_t keyWidth, ArrayHeader** companions, int32_t companionCount,
                   int32_t count, const SortWithSpace& space) {
  // The index vector is only read, so the same one serves the keys and then every companion.
  PermuteElements(keys, keyWidth, space.indexes, count, space);
  for (int32_t i = 0; i < companionCount; ++i) {
    PermuteElements(ArrayElementStorage(companions[i]), ArrayElementWidth(companions[i]),
                    space.indexes, count, space);
  }
}

ArrayHeader** GatherCompanions(int32_t upperBound, va_list arguments, int32_t* count) {
  // The list is walked twice, first to test and count, then to store. The copy takes the first
  // walk and leaves arguments at its start for the second.
  va_list first;
  va_copy(first, arguments);
  int32_t n = 0;
  bool differs = false;
  // Testing differs first stops the walk at the first bad companion, before another argument is
  // read.
  for (ArrayHeader* c; !differs && (c = va_arg(first, ArrayHeader*)) != nullptr; ++n)
    differs = CompanionDiffers(c, upperBound);
  va_end(first);
  if (differs) return nullptr;
  // One entry more than needed, so an empty list never asks malloc for 0 bytes, which may return
  // null without having failed. The caller frees the list.
  auto** companions = static_cast<ArrayHeader**>(std::malloc(sizeof(ArrayHeader*) * (n + 1)));
  if (companions == nullptr) {
    RaiseOutOfMemoryException();
    return nullptr;
  }
  for (int32_t i = 0; i < n; ++i) companions[i] = va_arg(arguments, ArrayHeader*);
  *count = n;
  return companions;
}
