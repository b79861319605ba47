// Growth and shrinking: Insert, Remove and Redim, their buffer sizes and
// grow increments, the counts of dropped elements, and destructors that
// use the array while it changes.
#include <gtest/gtest.h>

#include "ArrayTestSupport.h"

namespace {

using namespace array_test;

using ArrayResize = ArrayTest;
using I = Slots<kArrayInt32>;
using Str = Slots<kArrayString>;
using Obj = Slots<kArrayObject>;

// A full buffer grows by the current increment, counted in elements, and the increment then
// doubles. From empty, the first Insert makes room for 16 elements (64 bytes) and sets 32; the
// seventeenth makes it 16 + 32 = 48 elements (192 bytes) and sets 64.
TEST_F(ArrayResize, InsertGrowsByTheIncrementWhichDoublesUpTo131072) {
  ArrayRecord* a = CreateArray(1, kArrayInt32, -1);
  I::Insert(a, 0, 1);
  EXPECT_EQ(a->bufferLength, 64);
  EXPECT_EQ(a->growIncrement, 32);
  for (int32_t n = 1; n < 17; ++n) I::Insert(a, n, n + 1);
  EXPECT_EQ(a->bufferLength, 192);
  EXPECT_EQ(a->growIncrement, 64);
  // Growth k adds 16 * 2^(k-1) elements until the increment is 131072.
  while (a->growIncrement < 131072) I::Insert(a, a->upperBounds[0] + 1, 0);
  const int32_t capacity = a->bufferLength / 4;
  // Thirteen growths, by 16, 32 and so on up to 65536, add up to 16 * 8191 = 131056 elements. The
  // last of them brings the increment to 131072.
  EXPECT_EQ(capacity, 16 * ((1 << 13) - 1));
  while (a->bufferLength / 4 == capacity) I::Insert(a, a->upperBounds[0] + 1, 0);
  // The next growth adds the full 131072 elements, and from here the increment no longer doubles.
  EXPECT_EQ(a->bufferLength / 4, capacity + 131072);
  EXPECT_EQ(a->growIncrement, 131072);
  for (int32_t n = 0; n < 17; ++n) EXPECT_EQ(I::Peek(a, n), n + 1);

  // Insert accepts an index from 0 up to the element count, which appends; Remove stops at the
  // upper bound. These four calls each miss by one.
  I::Insert(a, -1, 5);
  I::Insert(a, a->upperBounds[0] + 2, 5);
  I::Remove(a, a->upperBounds[0] + 1);
  I::Remove(a, -1);
  EXPECT_EQ(TakeRaised(), std::vector<std::string>(4, "OutOfBoundsException"));

  // Remove leaves exactly the remaining elements, and increment 16.
  const int32_t count = a->upperBounds[0] + 1;
  I::Remove(a, 0);
  EXPECT_EQ(a->bufferLength, (count - 1) * 4);
  EXPECT_EQ(a->growIncrement, 16);
  EXPECT_EQ(I::Peek(a, 0), 2);
  Release(a);
}

TEST_F(ArrayResize, InsertMovesTheTailInPlaceWhileThereIsRoom) {
  ArrayRecord* a = CreateArray(1, kArrayInt16, 2);
  using S = Slots<kArrayInt16>;
  for (int32_t i = 0; i <= 2; ++i) S::Set(a, int16_t(i + 1), i);
  // The three elements fill their buffer, so this Insert allocates room for 3 + 16 = 19. The next
  // one finds space and must shift the tail inside the same buffer, where source and target
  // overlap.
  S::Insert(a, 0, int16_t(-7));
  void* grown = a->buffer;
  S::Insert(a, 2, int16_t(9));
  EXPECT_EQ(a->buffer, grown);
  const std::vector<int16_t> expected = {-7, 1, 9, 2, 3};
  for (int32_t i = 0; i <= 4; ++i) EXPECT_EQ(S::Peek(a, i), expected[i]);
  while (a->upperBounds[0] >= 0) S::Remove(a, 0);
  EXPECT_EQ(a->buffer, nullptr);
  EXPECT_EQ(a->bufferLength, 0);
  Release(a);
}

TEST_F(ArrayResize, NilArraysRaiseByOperation) {
  ArrayRecord* a = CreateArray(1, kArrayInt32, 0);
  // A nil array has no table to call through, so the slots are borrowed from a real array and cast
  // to their actual signatures.
  auto insert = reinterpret_cast<void (*)(ArrayRecord*, int32_t, int32_t)>(a->functions->insert);
  auto remove = reinterpret_cast<void (*)(ArrayRecord*, int32_t)>(a->functions->remove);
  insert(nullptr, 0, 0);
  remove(nullptr, 0);
  // The two operations differ on nil: Insert names the nil object, while Remove reports an index
  // out of bounds.
  EXPECT_EQ(TakeRaised(),
            (std::vector<std::string>{"NilObjectException", "OutOfBoundsException"}));
  Release(a);
}

TEST_F(ArrayResize, RedimOfOneDimension) {
  ArrayRecord* a = CreateArray(1, kArrayInt32, 2);
  for (int32_t i = 0; i <= 2; ++i) I::Set(a, i + 1, i);
  // This Insert grows the full buffer from 3 to 19 elements and raises the increment to 32, which
  // gives the next Redim spare room to keep or lose.
  I::Insert(a, 3, 4);
  // The current bound keeps even the spare room and the increment.
  I::Redim(a, 3);
  EXPECT_EQ(a->bufferLength, 19 * 4);
  EXPECT_EQ(a->growIncrement, 32);
  // A changed bound makes the buffer exact again, 21 elements, and sets the increment back to 16.
  // The places from 4 up must read as zero.
  I::Redim(a, 20);
  EXPECT_EQ(a->bufferLength, 21 * 4);
  EXPECT_EQ(a->growIncrement, 16);
  for (int32_t i = 4; i <= 20; ++i) EXPECT_EQ(I::Peek(a, i), 0);
  EXPECT_EQ(I::Peek(a, 3), 4);
  I::Redim(a, -2);
  EXPECT_EQ(TakeRaised(), std::vector<std::string>{"OutOfBoundsException"});
  EXPECT_EQ(a->upperBounds[0], 20);
  // -1 is the lowest bound allowed. It frees the buffer and leaves an empty array, whereas -2
  // above raised and changed nothing.
  I::Redim(a, -1);
  EXPECT_EQ(a->buffer, nullptr);
  EXPECT_EQ(a->bufferLength, 0);
  EXPECT_EQ(a->upperBounds[0], -1);
  Release(a);
}

TEST_F(ArrayResize, ShrinkingUnlocksTheDroppedElementsInOrder) {
  ArrayRecord* a = CreateArray(1, kArrayObject, 5);
  std::vector<ObjectHeader*> objects;
  for (int32_t i = 0; i <= 5; ++i) {
    objects.push_back(NewTracked());
    Obj::Set(a, objects[i], i);
    RuntimeUnlockObject(objects[i]);  // the array holds the only reference
  }
  std::vector<ObjectHeader*> order;
  OnDestroy([&](ObjectHeader* o) { order.push_back(o); });
  Obj::Redim(a, 2);
  // Dropped elements are unlocked in ascending index order, and as the array held their last
  // references, each unlock runs a destructor.
  EXPECT_EQ(order, (std::vector<ObjectHeader*>{objects[3], objects[4], objects[5]}));
  ArrayRecord* grid = CreateArray(2, kArrayObject, 2, 2);
  for (int32_t j = 0; j <= 2; ++j) {
    for (int32_t i = 0; i <= 2; ++i) {
      ObjectHeader* o = NewTracked();
      Obj::Set(grid, o, i, j);
      RuntimeUnlockObject(o);
    }
  }
  order.clear();
  // Bounds (2, -1) leave 3 * 0 elements, so all nine objects go. The bounds are stored as given,
  // so the first still reads 2.
  Obj::Redim(grid, 2, -1);
  EXPECT_EQ(order.size(), 9u);
  EXPECT_EQ(grid->buffer, nullptr);
  EXPECT_EQ(Obj::UBound(grid, 1), 2);
  EXPECT_EQ(Obj::UBound(grid, 2), -1);
  Release(grid);
  Release(a);
  // Six objects came from a and nine from grid. Three of the six die in the last Release.
  EXPECT_EQ(Destroyed(), 15);
}

// A destructor run by a Remove, Set or Redim finds the array already in
// its new state, and may change it further.
TEST_F(ArrayResize, DestructorsMayUseTheArrayTheyWereDroppedFrom) {
  ArrayRecord* a = CreateArray(1, kArrayObject, -1);
  auto fill = [&](int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      ObjectHeader* o = NewTracked();
      Obj::Insert(a, a->upperBounds[0] + 1, o);
      RuntimeUnlockObject(o);
    }
  };
  std::vector<int32_t> seenBounds;
  // Each destructor removes the first element of what is left, which can run the next destructor
  // inside this one, until the bound is -1.
  OnDestroy([&](ObjectHeader*) {
    seenBounds.push_back(a->upperBounds[0]);
    if (a->upperBounds[0] >= 0) Obj::Remove(a, 0);
  });
  fill(4);
  // Four elements become three before the dropped object is unlocked, so its destructor sees bound
  // 2. The nested Removes then see 1, 0 and -1.
  Obj::Remove(a, 1);
  EXPECT_EQ(seenBounds, (std::vector<int32_t>{2, 1, 0, -1}));
  EXPECT_EQ(a->upperBounds[0], -1);

  fill(3);
  seenBounds.clear();
  Obj::Set(a, nullptr, 2);  // the nil stored is what the last Remove drops
  EXPECT_EQ(seenBounds, (std::vector<int32_t>{2, 1, 0}));
  EXPECT_EQ(a->upperBounds[0], -1);

  fill(5);
  seenBounds.clear();
  // Objects 2, 3 and 4 are dropped. The destructor of the first sees bound 1 and removes both
  // remaining elements, which see 0 and -1. The other two dropped objects are still unlocked
  // afterwards and find the array empty, so the list of dropped elements must not depend on the
  // array's current state.
  Obj::Redim(a, 1);
  EXPECT_EQ(seenBounds, (std::vector<int32_t>{1, 0, -1, -1, -1}));
  EXPECT_EQ(a->upperBounds[0], -1);
  // 4 + 3 + 5 objects were filled in, and each died exactly once.
  EXPECT_EQ(Destroyed(), 12);
  OnDestroy(nullptr);
  Release(a);
}

TEST_F(ArrayResize, StringCountsThroughInsertAndRemove) {
  ArrayRecord* a = CreateArray(1, kArrayString, -1);
  QUORstringRecord* s = NewString("abc");
  Str::Insert(a, 0, s);
  Str::Insert(a, 0, nullptr);
  EXPECT_EQ(CountOf(s), 2);
  EXPECT_EQ(Str::Peek(a, 0), nullptr);
  // The nil inserted at the front moved the string to index 1, so this Remove takes the string and
  // gives back its reference.
  Str::Remove(a, 1);
  EXPECT_EQ(CountOf(s), 1);
  // Index 1 is one past the single nil element, so this appends. The release of the array must
  // then drop the string and skip the nil.
  Str::Insert(a, 1, s);
  Release(a);
  EXPECT_EQ(CountOf(s), 1);
  RuntimeUnlockString(s);
}

}  // namespace
