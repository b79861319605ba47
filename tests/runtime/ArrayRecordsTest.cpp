// Array records and tables: layout of elements, upper bounds, the table
// chosen per kind and shape, reference counts of records, and sizes that
// do not fit.
#include <gtest/gtest.h>

#include <cstring>

#include "ArrayTestSupport.h"

namespace {

using namespace array_test;

using ArrayRecords = ArrayTest;

// Bounds 3 and 4 give 4 * 5 = 20 doubles, so 160 bytes. Element (1, 2) stands at place 1 + 4 * 2 =
// 9, which is byte 72.
TEST_F(ArrayRecords, ElementsLieFirstIndexFastest) {
  ArrayRecord* doubles = CreateArray(2, kArrayDouble, 3, 4);
  EXPECT_EQ(doubles->bufferLength, 160);
  EXPECT_EQ(doubles->growIncrement, 16);
  for (int32_t i = 0; i < 160; ++i) EXPECT_EQ(static_cast<uint8_t*>(doubles->buffer)[i], 0);
  Slots<kArrayDouble>::Set(doubles, 2.5, 1, 2);
  double stored;
  std::memcpy(&stored, static_cast<uint8_t*>(doubles->buffer) + 72, 8);
  EXPECT_EQ(stored, 2.5);

  ArrayRecord* strings = CreateArray(3, kArrayString, 3, 4, 1);
  QUORstringRecord* s = NewString("x");
  // With bounds (3, 4, 1) the place is 1 + 4 * 2 + 20 * 0 = 9. The array adds its own reference to
  // the one the test holds, hence the count of 2 until the array is released.
  Slots<kArrayString>::Set(strings, s, 1, 2, 0);
  EXPECT_EQ(static_cast<QUORstringRecord**>(strings->buffer)[9], s);
  EXPECT_EQ(CountOf(s), 2);
  Release(strings);
  EXPECT_EQ(CountOf(s), 1);
  RuntimeUnlockString(s);
  Release(doubles);
}

TEST_F(ArrayRecords, UpperBoundsAndDimensionCount) {
  ArrayRecord* empty = CreateArray(1, kArrayInt32, -1);
  EXPECT_EQ(empty->buffer, nullptr);
  EXPECT_EQ(empty->bufferLength, 0);
  EXPECT_EQ(RuntimeUBound(reinterpret_cast<ArrayHeader*>(empty)), -1);
  // Dimension -1 asks for the number of dimensions instead of a bound, so even an empty array
  // answers 1.
  EXPECT_EQ(Slots<kArrayInt32>::UBound(empty, -1), 1);
  ArrayRecord* grid = CreateArray(2, kArrayInt16, 3, 5);
  EXPECT_EQ(RuntimeUBound2Param(reinterpret_cast<ArrayHeader*>(grid), 2), 5);
  EXPECT_EQ(TakeRaised(), std::vector<std::string>{});
  // Dimensions count from 1, so 0 and 3 both lie outside a grid of two. Each call raises and still
  // returns -1.
  EXPECT_EQ(Slots<kArrayInt16>::UBound(grid, 0), -1);
  EXPECT_EQ(Slots<kArrayInt16>::UBound(grid, 3), -1);
  // On a nil array both calls raise the same exception, but the return values differ: 0 here, -1
  // when a dimension is given.
  EXPECT_EQ(RuntimeUBound(nullptr), 0);
  EXPECT_EQ(RuntimeUBound2Param(nullptr, 1), -1);
  EXPECT_EQ(TakeRaised(), (std::vector<std::string>{"OutOfBoundsException", "OutOfBoundsException",
                                                    "NilObjectException", "NilObjectException"}));
  Release(empty);
  Release(grid);
}

TEST_F(ArrayRecords, TablesByKindAndShape) {
  struct Kind {
    int32_t kind;
    int32_t size;
    bool counted;
    bool sortable;
  };
  const Kind kinds[] = {{kArrayInt32, 4, false, true},  {kArraySingle, 4, false, true},
                        {kArrayDouble, 8, false, true}, {kArrayString, 4, true, true},
                        {kArrayObject, 4, true, false}, {kArrayUInt8, 1, false, true},
                        {kArrayInt8, 1, false, true},   {kArrayUInt16, 2, false, true},
                        {kArrayInt16, 2, false, true},  {kArrayUInt32, 4, false, true},
                        {kArrayUInt64, 8, false, true}, {kArrayInt64, 8, false, true}};
  for (const Kind& k : kinds) {
    // Shapes are told apart as one, two, or more dimensions; the check with 7 dimensions below
    // gets the very table that 3 dimensions use.
    const ArrayFunctionTable* one = GetArrayFunctionTable(1, k.kind);
    const ArrayFunctionTable* two = GetArrayFunctionTable(2, k.kind);
    const ArrayFunctionTable* many = GetArrayFunctionTable(3, k.kind);
    EXPECT_EQ(ArrayElementSize(k.kind), k.size) << k.kind;
    for (const ArrayFunctionTable* t : {one, two, many}) {
      EXPECT_EQ(t->elementSize(nullptr), k.size) << k.kind;
      EXPECT_EQ(t->lockElement != nullptr, k.counted) << k.kind;
      EXPECT_EQ(t->unlockElement != nullptr, k.counted) << k.kind;
      // These three slots are the same for every shape of a kind, while redim differs between one
      // and two dimensions and get between two and three.
      EXPECT_EQ(t->uBound, one->uBound);
      EXPECT_EQ(t->releaseElements, one->releaseElements);
      EXPECT_EQ(t->shuffle, one->shuffle);
    }
    EXPECT_EQ(one->sort != nullptr, k.sortable) << k.kind;
    EXPECT_EQ(one->sortWith != nullptr, k.sortable) << k.kind;
    EXPECT_NE(one->insert, nullptr);
    EXPECT_EQ(two->redim, many->redim);
    EXPECT_NE(one->redim, two->redim);
    EXPECT_NE(two->get, many->get);
  }
  EXPECT_EQ(GetArrayFunctionTable(1, kArrayString)->lockElement,
            reinterpret_cast<ArrayElementSlot>(&RuntimeLockString));
  EXPECT_EQ(GetArrayFunctionTable(3, kArrayObject)->unlockElement,
            reinterpret_cast<ArrayElementSlot>(&RuntimeUnlockObject));
  ArrayRecord* many = CreateArray(3, kArrayString, 0, 0, 0);
  EXPECT_EQ(many->functions, GetArrayFunctionTable(7, kArrayString));
  Release(many);

  AssertionCapture capture;
  // An unknown kind is reported as a failed assertion, not as a raised exception. Each of the
  // three calls reports exactly once and returns nil or 0.
  EXPECT_EQ(GetArrayFunctionTable(1, 12), nullptr);
  EXPECT_EQ(ArrayElementSize(-1), 0);
  EXPECT_EQ(CreateArray(1, 12, 3), nullptr);
  EXPECT_EQ(capture.Count(), 3u);
}

TEST_F(ArrayRecords, ReferenceCountsOfRecords) {
  ArrayRecord* a = CreateArray(1, kArrayString, 2);
  auto* h = reinterpret_cast<ArrayHeader*>(a);
  // The first array is locked and the second unlocked. With one array on both sides the lock has
  // to come first: unlocking first would take the count from 1 to 0 and free the record.
  RuntimeLockUnlockArrays(h, h);
  EXPECT_EQ(a->refCount, 1);
  ArrayRecord* b = CreateArray(1, kArrayString, 0);
  RuntimeLockUnlockArrays(reinterpret_cast<ArrayHeader*>(b), h);  // frees a
  EXPECT_EQ(b->refCount, 2);
  RuntimeLockArray(nullptr);
  RuntimeUnlockArray(nullptr);
  // Two releases, because the exchange above left b with two references.
  Release(b);
  Release(b);
}

// Sizes are counted in 64 bits: what does not fit in 2^31 - 1 bytes, or
// in memory, raises OutOfMemoryException and changes nothing.
TEST_F(ArrayRecords, SizesBeyondTheLargestBufferAreRefused) {
  EXPECT_EQ(CreateArray(1, kArrayDouble, 300000000), nullptr);
  // 2001 * 2001 * 2001 elements of 4 bytes are 32048024004 bytes. Cut to 32 bits that would read
  // 1983252932, which seems to fit.
  EXPECT_EQ(CreateArray(3, kArrayInt32, 2000, 2000, 2000), nullptr);
  // 4097 structures of 2^20 bytes make 2^32 + 2^20 bytes, which 32 bits would cut down to a
  // harmless-looking 2^20.
  EXPECT_EQ(RuntimeCreateStructureArray(1, 1 << 20, 4096), nullptr);
  EXPECT_EQ(TakeRaised(), std::vector<std::string>(3, "OutOfMemoryException"));

  // A dimension below 0 empties the array, whatever the others say.
  ArrayRecord* none = CreateArray(3, kArrayInt32, 0x40000000, -1, 0x40000000);
  EXPECT_EQ(none->buffer, nullptr);
  EXPECT_EQ(none->bufferLength, 0);

  ArrayRecord* ints = CreateArray(1, kArrayInt32, 3);
  for (int32_t i = 0; i <= 3; ++i) Slots<kArrayInt32>::Set(ints, 10 + i, i);
  void* buffer = ints->buffer;
  Slots<kArrayInt32>::Redim(ints, 0x20000000);  // 2^31 + 4 bytes
  ArrayRecord* grid = CreateArray(2, kArrayDouble, 1, 1);
  // 65537 * 4097 doubles come to 2148040712 bytes, just above the limit of 2147483647.
  Slots<kArrayDouble>::Redim(grid, 0x10000, 0x1000);
  // An Insert whose growth step would pass the largest buffer.
  ints->growIncrement = 0x20000000;
  // The four elements fill all 16 bytes, so this Insert has to grow, and 4 + 0x20000000 elements
  // would take 2^31 + 16 bytes.
  Slots<kArrayInt32>::Insert(ints, 4, 99);
  EXPECT_EQ(TakeRaised(), std::vector<std::string>(3, "OutOfMemoryException"));
  // The same pointer as before shows that the old buffer is kept until a new size is accepted;
  // bounds and lengths must not run ahead of it either.
  EXPECT_EQ(ints->buffer, buffer);
  EXPECT_EQ(ints->upperBounds[0], 3);
  EXPECT_EQ(ints->bufferLength, 16);
  EXPECT_EQ(Slots<kArrayInt32>::Peek(ints, 3), 13);
  EXPECT_EQ(grid->upperBounds[0], 1);
  EXPECT_EQ(grid->bufferLength, 32);
  for (ArrayRecord* a : {none, ints, grid}) Release(a);
}

}  // namespace
