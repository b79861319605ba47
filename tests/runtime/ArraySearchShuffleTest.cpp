// IndexOf and Shuffle, and the two arrays with tables of their own:
// structure arrays and cast wrappers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "ArrayTestSupport.h"
#include "runtime/ArrayCastWrapper.h"
#include "runtime/RuntimeRandom.h"

namespace {

using namespace array_test;

using I = Slots<kArrayInt32>;

// The byte count is passed along, so NUL bytes inside the test texts, as in UTF-16, are kept.
QUORstring Encoded(const std::string& bytes, uint32_t encoding) {
  QUORstring s;
  s.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  s.SetEncoding(encoding);
  return s;
}

// The random sequence is shared by all tests, so srnd's return value is kept in SetUp and handed
// back to srnd in TearDown. Each test here starts from seed 1.
class ArraySearchShuffle : public ArrayTest {
 protected:
  void SetUp() override {
    ArrayTest::SetUp();
    mSeed = srnd(1);
  }
  void TearDown() override {
    srnd(mSeed);
    ArrayTest::TearDown();
  }

 private:
  double mSeed = 0;
};

TEST_F(ArraySearchShuffle, IndexOfFindsTheFirstMatchAtOrAfterStart) {
  ArrayRecord* a = CreateArray(1, kArrayInt32, 4);
  const int32_t values[] = {4, 7, 4, 9, 7};
  for (int32_t i = 0; i <= 4; ++i) I::Set(a, values[i], i);
  struct Case {
    int32_t value, start, found;
  };
  // The start index itself is searched: 7 from 4 is found at 4. A start of -1 is accepted and
  // searches from the beginning.
  const Case cases[] = {{7, 0, 1}, {7, 2, 4}, {4, 1, 2}, {5, 0, -1}, {7, 4, 4}, {4, -1, 0}};
  for (const Case& c : cases) EXPECT_EQ(I::IndexOf(a, c.value, c.start), c.found) << c.value;
  EXPECT_EQ(TakeRaised(), std::vector<std::string>{});
  // Past the upper bound of 4, or below -1, the start raises and the result is still -1.
  EXPECT_EQ(I::IndexOf(a, 7, 5), -1);
  EXPECT_EQ(I::IndexOf(a, 7, -2), -1);
  EXPECT_EQ(TakeRaised(), std::vector<std::string>(2, "OutOfBoundsException"));

  ArrayRecord* empty = CreateArray(1, kArrayInt32, -1);
  // An empty array answers -1 without checking the start, so 12 raises nothing.
  EXPECT_EQ(I::IndexOf(empty, 7, 12), -1);
  EXPECT_EQ(TakeRaised(), std::vector<std::string>{});
  Release(a);
  Release(empty);
}

TEST_F(ArraySearchShuffle, IndexOfMatchesByKind) {
  using D = Slots<kArrayDouble>;
  ArrayRecord* doubles = CreateArray(1, kArrayDouble, 1);
  D::Set(doubles, std::numeric_limits<double>::quiet_NaN(), 0);
  D::Set(doubles, -0.0, 1);
  // Floating point elements compare by value, not by bits: a NaN does not equal even itself, while
  // 0.0 equals the stored -0.0.
  EXPECT_EQ(D::IndexOf(doubles, std::numeric_limits<double>::quiet_NaN(), 0), -1);
  EXPECT_EQ(D::IndexOf(doubles, 0.0, 0), 1);

  using L = Slots<kArrayInt64>;
  ArrayRecord* longs = CreateArray(1, kArrayInt64, 0);
  L::Set(longs, 0x100000005ll, 0);
  // Both values have 5 in their low 32 bits, so a comparison of half the element would wrongly
  // match.
  EXPECT_EQ(L::IndexOf(longs, 5, 0), -1);
  EXPECT_EQ(L::IndexOf(longs, 0x100000005ll, 0), 0);

  using B = Slots<kArrayUInt8>;
  ArrayRecord* bytes = CreateArray(1, kArrayUInt8, 0);
  // The slot is called with a full 32-bit word to show that the upper bits are ignored: 0x1FF is
  // stored as 0xFF. IndexOf narrows its needle too, so 0x3FF finds it.
  reinterpret_cast<void (*)(ArrayRecord*, uint32_t, int32_t)>(bytes->functions->set)(bytes, 0x1FF, 0);
  EXPECT_EQ(B::Peek(bytes, 0), 0xFF);
  EXPECT_EQ(reinterpret_cast<int32_t (*)(ArrayRecord*, uint32_t, int32_t)>(
                bytes->functions->indexOf)(bytes, 0x3FF, 0),
            0);

  using Str = Slots<kArrayString>;
  ArrayRecord* strings = CreateArray(1, kArrayString, 2);
  QUORstringRecord* upper = NewString("ABC");
  QUORstringRecord* lower = NewString("abc");
  QUORstringRecord* longer = NewString("abcd");
  // Four bytes of UTF-16 match the two of ASCII "AB".
  QUORstring wideAb = Encoded(std::string("a\0b\0", 4), kEncodingUTF16);
  Str::Set(strings, longer, 0);
  Str::Set(strings, upper, 1);
  Str::Set(strings, wideAb.Record(), 2);
  // Case is ignored but length counts: "abc" passes over "abcd" at 0 and matches "ABC" at 1.
  EXPECT_EQ(Str::IndexOf(strings, lower, 0), 1);
  EXPECT_EQ(Str::IndexOf(strings, nullptr, 0), -1);  // no empty string here
  // The temporary string lives until the end of the whole statement, so its record stays valid
  // during the search.
  EXPECT_EQ(Str::IndexOf(strings, Encoded("AB", kEncodingASCII).Record(), 0), 2);
  Str::Set(strings, nullptr, 0);
  EXPECT_EQ(Str::IndexOf(strings, nullptr, 0), 0);  // the empty string
  // The searches took no lasting reference: lower has just the test's own, and upper that one plus
  // the array's.
  EXPECT_EQ(CountOf(lower), 1);
  EXPECT_EQ(CountOf(upper), 2);

  // Texts of one encoding: the ASCII letters fold, nothing else does, and
  // a NUL that both hold ends the comparison, as for every other compare.
  struct TextCase {
    std::string element, needle;
    uint32_t encoding;
    bool matches;
  };
  // "[" and "{" differ in the one bit 0x20 that separates upper from lower case, and so do the
  // bytes C9 and E9, yet neither pair is two ASCII letters, so they must not match. In the last
  // case z and q differ, but only behind the NUL at index 2 that both texts share.
  const TextCase textCases[] = {
      {"Name7", "nAME7", kEncodingASCII, true},
      {"name7", "name8", kEncodingASCII, false},
      {"abc", "abcd", kEncodingASCII, false},
      {"[", "{", kEncodingASCII, false},
      {"\xC9t\xE9", "\xE9t\xE9", kEncodingUTF8, false},
      {std::string("a\0x", 3), std::string("A\0y", 3), kEncodingASCII, true},
      {std::string("a\0x", 3), std::string("a\1x", 3), kEncodingASCII, false},
      {std::string("a\0b\0", 4), std::string("A\0B\0", 4), kEncodingUTF16, true},
      {"name1234x", "NAME1234X", kEncodingASCII, true},
      {"name1234x", "name1235x", kEncodingASCII, false},
      {std::string("ab\0dwxyz", 8), std::string("ab\0dWXYq", 8), kEncodingASCII, true},
  };
  ArrayRecord* one = CreateArray(1, kArrayString, 0);
  for (const TextCase& c : textCases) {
    QUORstring element = Encoded(c.element, c.encoding);
    QUORstring needle = Encoded(c.needle, c.encoding);
    Str::Set(one, element.Record(), 0);
    EXPECT_EQ(Str::IndexOf(one, needle.Record(), 0), c.matches ? 0 : -1) << c.needle;
    // The same pair goes through the string class, so the search and the ordinary comparison
    // cannot drift apart unnoticed.
    EXPECT_EQ(needle.Compare(element) == 0, c.matches) << c.needle;
  }

  using O = Slots<kArrayObject>;
  ArrayRecord* objects = CreateArray(1, kArrayObject, 0);
  ObjectHeader* stored = NewTracked();
  ObjectHeader* other = NewTracked();
  O::Set(objects, stored, 0);
  // Objects match by identity: another instance of the same class is not found.
  EXPECT_EQ(O::IndexOf(objects, other, 0), -1);
  EXPECT_EQ(O::IndexOf(objects, stored, 0), 0);

  for (ArrayRecord* a : {doubles, longs, bytes, strings, one, objects}) Release(a);
  RuntimeUnlockString(upper);
  RuntimeUnlockString(lower);
  RuntimeUnlockString(longer);
  RuntimeUnlockObject(stored);
  RuntimeUnlockObject(other);
}

TEST_F(ArraySearchShuffle, ShuffleIsFisherYatesOverRnd) {
  ArrayRecord* three = CreateArray(1, kArrayInt32, 2);
  for (int32_t i = 0; i <= 2; ++i) I::Set(three, i, i);
  srnd(1);
  I::Shuffle(three);
  // Swapping places 2 and 0 and then 1 and 0 turns 0, 1, 2 into this order, two swaps for three
  // elements.
  EXPECT_EQ(I::Peek(three, 0), 1);
  EXPECT_EQ(I::Peek(three, 1), 2);
  EXPECT_EQ(I::Peek(three, 2), 0);

  // Ten elements draw nine numbers; the tenth draw is the caller's.
  ArrayRecord* ten = CreateArray(2, kArrayInt32, 4, 1);  // any shape
  for (int32_t i = 0; i < 10; ++i) static_cast<int32_t*>(ten->buffer)[i] = i;
  srnd(1);
  // Nine draws are thrown away so that the tenth can be compared with the first draw after the
  // shuffle. A shuffle that drew one number more or fewer would leave the sequence at another
  // place.
  for (int i = 0; i < 9; ++i) rnd();
  const double tenth = rnd();
  srnd(1);
  I::Shuffle(ten);
  EXPECT_EQ(rnd(), tenth);
  // This exact order depends on the generator, the seed and the direction in which the shuffle
  // walks; a change to one of them shows here even if the result is still a fair permutation.
  const std::vector<int32_t> expected = {7, 4, 5, 1, 6, 9, 2, 8, 3, 0};
  EXPECT_EQ(std::vector<int32_t>(static_cast<int32_t*>(ten->buffer),
                                 static_cast<int32_t*>(ten->buffer) + 10),
            expected);

  // One element draws nothing.
  ArrayRecord* one = CreateArray(1, kArrayInt32, 0);
  srnd(1);
  I::Shuffle(one);
  // This is the first number after srnd(1), so the shuffle of a single element has left the
  // sequence untouched.
  EXPECT_EQ(rnd(), 0.016028404235839844);
  for (ArrayRecord* a : {three, ten, one}) Release(a);
}

TEST_F(ArraySearchShuffle, StructureArraysMoveWholeStructures) {
  struct Point {
    int32_t x, y, z;
  };
  // Arguments are the number of dimensions, the structure size in bytes and the upper bounds:
  // three structures of 12 bytes, the size of Point.
  StructureArrayRecord* points = RuntimeCreateStructureArray(1, 12, 2);
  const ArrayFunctionTable* t = points->functions;
  auto get = reinterpret_cast<Point* (*)(StructureArrayRecord*, ...)>(t->get);
  auto set = reinterpret_cast<void (*)(StructureArrayRecord*, const Point*, ...)>(t->set);
  auto insert = reinterpret_cast<void (*)(StructureArrayRecord*, int32_t, const Point*)>(t->insert);
  auto remove = reinterpret_cast<void (*)(StructureArrayRecord*, int32_t)>(t->remove);
  auto redim = reinterpret_cast<void (*)(StructureArrayRecord*, ...)>(t->redim);
  auto shuffle = reinterpret_cast<void (*)(StructureArrayRecord*)>(t->shuffle);
  for (int32_t i = 0; i <= 2; ++i) {
    const Point p{i, 10 * i, 100 * i};
    set(points, &p, i);
  }
  // Get hands out a pointer into the buffer, not a copy, so it goes stale once the buffer is
  // replaced or elements move. Out of range it raises and returns nil.
  EXPECT_EQ(get(points, 2), static_cast<Point*>(points->buffer) + 2);
  EXPECT_EQ(get(points, 3), nullptr);
  EXPECT_EQ(TakeRaised(), std::vector<std::string>{"OutOfBoundsException"});
  EXPECT_EQ(t->elementSize(reinterpret_cast<ArrayHeader*>(points)), 12);

  remove(points, 1);
  EXPECT_EQ(get(points, 1)->y, 20);
  // With {0, 2} in the array, the source is the structure at 1. Insert has to bring its bytes
  // through the move or regrowth of the buffer, and the result is {2, 0, 2}.
  insert(points, 0, get(points, 1));  // a source inside the array itself
  EXPECT_EQ(get(points, 0)->z, 200);
  EXPECT_EQ(get(points, 2)->z, 200);
  void* buffer = points->buffer;
  // Plain arrays of one dimension keep their buffer and spare room when the bound is unchanged;
  // structure arrays do not, though the contents carry over.
  redim(points, 2);  // the same bound still makes a new buffer
  EXPECT_NE(points->buffer, buffer);
  EXPECT_EQ(get(points, 1)->x, 0);
  srnd(1);
  shuffle(points);
  int32_t sum = 0;
  for (int32_t i = 0; i <= 2; ++i) {
    const Point* p = get(points, i);
    // Each structure was filled as x, 10x, 100x, so one that was split or mixed with another
    // during the shuffle would break this ratio. The x values 2, 0 and 2 add up to 4.
    EXPECT_EQ(p->y, 10 * p->x);
    EXPECT_EQ(p->z, 100 * p->x);
    sum += p->x;
  }
  EXPECT_EQ(sum, 4);

  StructureArrayRecord* grid = RuntimeCreateStructureArray(2, 3, 1, 2);
  // The new bounds give 3 * 3 structures of 3 bytes, exactly 27, with no rounding of the odd size.
  redim(grid, 2, 2);
  EXPECT_EQ(grid->bufferLength, 27);
  EXPECT_EQ(grid->functions->uBound(reinterpret_cast<ArrayHeader*>(grid), 2), 2);
  RuntimeUnlockArray(reinterpret_cast<ArrayHeader*>(points));
  RuntimeUnlockArray(reinterpret_cast<ArrayHeader*>(grid));
}

TEST_F(ArraySearchShuffle, CastWrappersAdmitOnlyTheirClass) {
  ArrayRecord* objects = CreateArray(1, kArrayObject, 1);
  auto* array = reinterpret_cast<ArrayHeader*>(objects);
  EXPECT_EQ(RuntimeCreateArrayCastWrapper(nullptr, mTracked), nullptr);
  // With no class to check there is nothing to wrap: the array itself comes back with one more
  // reference, which the caller has to unlock.
  EXPECT_EQ(RuntimeCreateArrayCastWrapper(array, nullptr), array);
  EXPECT_EQ(objects->refCount, 2);
  RuntimeUnlockArray(array);

  // The wrapper takes its own reference to the array, so the count goes from 1 to 2.
  ArrayHeader* w = RuntimeCreateArrayCastWrapper(array, mTrackedChild);
  EXPECT_EQ(objects->refCount, 2);
  // Wrapping a wrapper made for mTrackedChild with mTracked adds no second layer; the same wrapper
  // returns with another reference.
  EXPECT_EQ(RuntimeCreateArrayCastWrapper(w, mTracked), w);
  EXPECT_EQ(w->refCount, 2);
  RuntimeUnlockArray(w);

  const ArrayFunctionTable* t = w->functions;
  auto set = reinterpret_cast<void (*)(ArrayHeader*, ObjectHeader*, int32_t)>(t->set);
  auto get = reinterpret_cast<ObjectHeader* (*)(ArrayHeader*, int32_t)>(t->get);
  auto insert = reinterpret_cast<void (*)(ArrayHeader*, int32_t, ObjectHeader*)>(t->insert);
  ObjectHeader* child = NewTracked(mTrackedChild);
  ObjectHeader* sibling = NewTracked(mTrackedSibling);
  set(w, child, 0);
  set(w, sibling, 1);
  // The sibling is refused both by Set and by Insert, before the array changes, so two exceptions
  // are expected. Nil, stored next, passes the class check.
  insert(w, 0, sibling);
  EXPECT_EQ(TakeRaised(), std::vector<std::string>(2, "IllegalCastException"));
  set(w, nullptr, 1);
  insert(w, 2, child);
  ObjectHeader* got = get(w, 0);
  EXPECT_EQ(got, child);
  // Get returns a reference that belongs to the caller. Once it is given back, child counts 3: the
  // test's own and the elements at 0 and 2.
  RuntimeUnlockObject(got);
  EXPECT_EQ(child->refCount, 3);
  EXPECT_EQ(sibling->refCount, 1);
  EXPECT_EQ(t->uBound(w, 1), 2);
  EXPECT_EQ(t->elementSize(w), 4);
  auto sortWith = reinterpret_cast<void (*)(ArrayHeader*, ...)>(t->sortWith);
  sortWith(w, nullptr);  // object arrays have none: nothing happens

  RuntimeUnlockArray(w);  // the wrapped array lives on in its own reference
  EXPECT_EQ(objects->refCount, 1);
  Release(objects);
  // Releasing the array gave back both element references, which leaves the test's own.
  EXPECT_EQ(child->refCount, 1);
  RuntimeUnlockObject(child);
  RuntimeUnlockObject(sibling);
}

}  // namespace
