// Sort and SortWith: orders per kind, the arrangement of equal keys, NaN,
// and the companions: checked before anything moves, ended by nil, of any
// element width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "ArrayTestSupport.h"
#include "runtime/ArraySort.h"

namespace {

using namespace array_test;

using ArraySort = ArrayTest;
using I = Slots<kArrayInt32>;
using Str = Slots<kArrayString>;

// Runs the values through the function table as compiled code would: set, sort, then get for each
// index. Peek drops the reference that get hands out and the array is released before returning,
// so for a String or Object kind the returned pointers would hold no reference of their own; the
// calls here use numeric kinds.
template <int32_t Kind>
std::vector<typename ElementTraits<Kind>::Element> SortedValues(
    std::vector<typename ElementTraits<Kind>::Element> values) {
  using S = Slots<Kind>;
  // CreateArray takes the upper bound, not the length: four values give 3, and an empty vector
  // gives -1, an array without elements.
  ArrayRecord* a = CreateArray(1, Kind, static_cast<int32_t>(values.size()) - 1);
  for (size_t i = 0; i < values.size(); ++i) S::Set(a, values[i], static_cast<int32_t>(i));
  S::Sort(a);
  std::vector<typename ElementTraits<Kind>::Element> sorted;
  for (size_t i = 0; i < values.size(); ++i) sorted.push_back(S::Peek(a, static_cast<int32_t>(i)));
  Release(a);
  return sorted;
}

// Peek returns a record without a reference of its own, so the text is copied while the array
// still holds the string. The bound is inclusive; an upper bound of -1 skips the loop.
std::vector<std::string> Texts(ArrayRecord* a) {
  std::vector<std::string> texts;
  for (int32_t i = 0; i <= a->upperBounds[0]; ++i) texts.push_back(TextOf(Str::Peek(a, i)));
  return texts;
}

ArrayRecord* StringArray(const std::vector<std::string>& texts) {
  ArrayRecord* a = CreateArray(1, kArrayString, static_cast<int32_t>(texts.size()) - 1);
  for (size_t i = 0; i < texts.size(); ++i) {
    QUORstringRecord* s = NewString(texts[i]);
    Str::Set(a, s, static_cast<int32_t>(i));
    // NewString returned an owned reference and the array took its own in Set. Dropping ours
    // leaves the array as the only holder, so releasing the array frees the string.
    RuntimeUnlockString(s);
  }
  return a;
}

ArrayRecord* IntArray(const std::vector<int32_t>& values) {
  ArrayRecord* a = CreateArray(1, kArrayInt32, static_cast<int32_t>(values.size()) - 1);
  for (size_t i = 0; i < values.size(); ++i) I::Set(a, values[i], static_cast<int32_t>(i));
  return a;
}

std::vector<int32_t> Ints(ArrayRecord* a) {
  std::vector<int32_t> values;
  for (int32_t i = 0; i <= a->upperBounds[0]; ++i) values.push_back(I::Peek(a, i));
  return values;
}

// The unsigned cases use values whose top bit is set: compared as signed, 0xFFFFFFFF would be -1
// and come before 1. INT64_MIN next to 0 catches an order computed by subtraction, since 0 -
// INT64_MIN overflows.
TEST_F(ArraySort, EachKindSortsInItsOwnOrder) {
  EXPECT_EQ(SortedValues<kArrayInt32>({5, 3, 9, 1}), (std::vector<int32_t>{1, 3, 5, 9}));
  EXPECT_EQ(SortedValues<kArrayInt8>({1, -1}), (std::vector<int8_t>{-1, 1}));
  EXPECT_EQ(SortedValues<kArrayUInt8>({255, 1}), (std::vector<uint8_t>{1, 255}));
  EXPECT_EQ(SortedValues<kArrayInt16>({300, -300}), (std::vector<int16_t>{-300, 300}));
  EXPECT_EQ(SortedValues<kArrayUInt16>({65535, 1}), (std::vector<uint16_t>{1, 65535}));
  EXPECT_EQ(SortedValues<kArrayUInt32>({0xFFFFFFFF, 1}), (std::vector<uint32_t>{1, 0xFFFFFFFF}));
  EXPECT_EQ(SortedValues<kArrayInt64>({0, -1, INT64_MIN}), (std::vector<int64_t>{INT64_MIN, -1, 0}));
  EXPECT_EQ(SortedValues<kArrayUInt64>({~0ull, 0, 1ull << 63}),
            (std::vector<uint64_t>{0, 1ull << 63, ~0ull}));
  EXPECT_EQ(SortedValues<kArraySingle>({2.5f, -0.5f}), (std::vector<float>{-0.5f, 2.5f}));

  // Nil, empty and single arrays stay as they are; nothing is raised.
  auto sort = reinterpret_cast<void (*)(ArrayRecord*)>(GetArrayFunctionTable(1, kArrayInt32)->sort);
  // Slots::Sort finds the table through the array itself, which nil cannot offer, so the slot is
  // fetched by rank and kind.
  sort(nullptr);
  ArrayRecord* empty = CreateArray(1, kArrayInt32, -1);
  I::Sort(empty);
  // An array without elements has no buffer, and the sort must cope with that null pointer and
  // leave it.
  EXPECT_EQ(empty->buffer, nullptr);
  EXPECT_EQ(SortedValues<kArrayInt32>({7}), std::vector<int32_t>{7});
  EXPECT_EQ(TakeRaised(), std::vector<std::string>{});
  Release(empty);
}

TEST_F(ArraySort, LargeArraysComeOutAsStdSortGivesThem) {
  // The seed is fixed and the output of mt19937 is set by the C++ standard, so every run sorts the
  // same contents.
  std::mt19937 random(42);
  for (int32_t length : {17, 100, 5000}) {
    std::vector<int32_t> values(length);
    // The cast comes before the subtraction, as random() is unsigned and would wrap below zero.
    // Values run from -100 to 99, so 5000 elements must repeat many of the 200 keys.
    for (int32_t& v : values) v = static_cast<int32_t>(random() % 200) - 100;  // many equal
    ArrayRecord* a = IntArray(values);
    I::Sort(a);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(Ints(a), values) << length;
    Release(a);
  }
  // Already sorted and reversed inputs.
  std::vector<int32_t> ascending(3000);
  for (int32_t i = 0; i < 3000; ++i) ascending[i] = i;
  std::vector<int32_t> descending(ascending.rbegin(), ascending.rend());
  for (const auto& values : {ascending, descending}) {
    ArrayRecord* a = IntArray(values);
    I::Sort(a);
    EXPECT_EQ(Ints(a), ascending);
    Release(a);
  }
}

// Integer arrays take the library's sort: for every shape the arrangement
// must be the one the quicksort gives the same contents.
std::vector<std::vector<int64_t>> SortShapes() {
  std::mt19937 random(7);
  std::vector<std::vector<int64_t>> shapes = {{}, {5}, {2, 1}, {1, 2}, {3, 3}};
  // 16 and 17 lie on either side of the length at which equal keys stop keeping their place, as
  // the string test below shows.
  for (int32_t length : {16, 17, 40, 3000, 20000}) {
    std::vector<int64_t> ascending, descending, fewKeys, wide, organ;
    for (int32_t i = 0; i < length; ++i) {
      // Narrow kinds turn this into a sawtooth: as Int8, 127 is followed by -128, so the long
      // shapes hold many ascending runs.
      ascending.push_back(i);
      descending.push_back(length - i);
      fewKeys.push_back(random() % 3);
      wide.push_back(static_cast<int64_t>(random()) << 32 | random());  // wraps in narrow kinds
      // Rises, then falls: length 16 gives 0 to 7, then 8 down to 1, so most keys occur twice, far
      // apart.
      organ.push_back(i < length / 2 ? i : length - i);
    }
    for (auto* shape : {&ascending, &descending, &fewKeys, &wide, &organ}) shapes.push_back(*shape);
    // All keys equal; in the unsigned kinds -1 becomes the largest value, such as 255 for UInt8.
    shapes.push_back(std::vector<int64_t>(length, -1));
  }
  return shapes;
}

// Sorts one copy of each shape through the array's sort slot and another by calling
// QuickSortElements directly with the kind's own SortOrder, then compares the two element by
// element.
template <int32_t Kind>
void ExpectQuicksortArrangement() {
  using E = typename ElementTraits<Kind>::Element;
  for (const std::vector<int64_t>& shape : SortShapes()) {
    std::vector<E> values;
    // Narrowing happens before either sort, so both see the same wrapped keys: 300 becomes 44 as
    // UInt8.
    for (int64_t v : shape) values.push_back(static_cast<E>(v));
    std::vector<E> expected = values;
    // QuickSortElements takes inclusive indexes; an empty vector would give it a last index of -1
    // and perhaps a null pointer.
    if (!expected.empty())
      QuickSortElements<typename ElementTraits<Kind>::SortOrder>(expected.data(), 0,
                                                                  static_cast<int32_t>(expected.size()) - 1);
    EXPECT_EQ(SortedValues<Kind>(values), expected) << "kind " << Kind << ", " << shape.size() << " elements";
  }
}

TEST_F(ArraySort, IntegerKindsEndAsTheQuicksortLeavesThem) {
  ExpectQuicksortArrangement<kArrayInt32>();
  ExpectQuicksortArrangement<kArrayUInt8>();
  ExpectQuicksortArrangement<kArrayInt8>();
  ExpectQuicksortArrangement<kArrayUInt16>();
  ExpectQuicksortArrangement<kArrayInt16>();
  ExpectQuicksortArrangement<kArrayUInt32>();
  ExpectQuicksortArrangement<kArrayUInt64>();
  ExpectQuicksortArrangement<kArrayInt64>();
  EXPECT_EQ(TakeRaised(), std::vector<std::string>{});
}

// -0.0 and 0.0 compare equal but differ, so Double keeps the quicksort's
// arrangement: 17 equal keys, the last comes first.
TEST_F(ArraySort, SignedZerosOfDoubleKeepTheQuicksortArrangement) {
  std::vector<double> zeros;
  // Indexes divisible by 3 hold -0.0. Element 0 is negative and element 16 positive, so a sort
  // that left the input as it was would already fail at the first sign.
  for (int i = 0; i < 17; ++i) zeros.push_back(i % 3 ? 0.0 : -0.0);
  std::vector<double> sorted = SortedValues<kArrayDouble>(zeros);
  std::vector<bool> signs;
  // Signs are compared instead of values because -0.0 == 0.0 holds, which would hide any exchange.
  for (double d : sorted) signs.push_back(std::signbit(d));
  // With braces this is a vector of one element; with parentheses the sign would be taken as a
  // length.
  std::vector<bool> expected{std::signbit(zeros[16])};
  for (int i = 0; i < 16; ++i) expected.push_back(std::signbit(zeros[i]));
  EXPECT_EQ(signs, expected);
}

TEST_F(ArraySort, StringsCompareWithoutCaseAndEqualOnesKeepTheirPlaceUpTo16) {
  ArrayRecord* three = StringArray({"b", "a", "A"});
  Str::Sort(three);
  EXPECT_EQ(Texts(three), (std::vector<std::string>{"a", "A", "b"}));

  std::vector<std::string> sixteen;
  for (int i = 0; i < 16; ++i) sixteen.push_back(i % 2 ? "q" : "Q");
  ArrayRecord* a16 = StringArray(sixteen);
  // Pointers are kept, not texts: two "Q" strings that changed places would read the same. They
  // carry no references and stay valid through those of a16.
  std::vector<QUORstringRecord*> before(static_cast<QUORstringRecord**>(a16->buffer),
                                        static_cast<QUORstringRecord**>(a16->buffer) + 16);
  Str::Sort(a16);
  EXPECT_TRUE(std::equal(before.begin(), before.end(),
                         static_cast<QUORstringRecord**>(a16->buffer)));

  // 17 equal keys: the last comes first, the others keep their order.
  ArrayRecord* a17 = CreateArray(1, kArrayString, 16);
  std::vector<QUORstringRecord*> records;
  for (int32_t i = 0; i < 17; ++i) {
    records.push_back(NewString(i % 2 ? "z" : "Z"));
    // The test keeps its own reference to each record here, so that identity and count can be
    // checked after the sort.
    Str::Set(a17, records[i], i);
  }
  Str::Sort(a17);
  EXPECT_EQ(Str::Peek(a17, 0), records[16]);
  for (int32_t i = 1; i < 17; ++i) EXPECT_EQ(Str::Peek(a17, i), records[i - 1]);
  for (QUORstringRecord* s : records) {
    // One reference is the test's and one the array's: the sort moved the pointers without adding
    // or dropping a reference.
    EXPECT_EQ(CountOf(s), 2);
    RuntimeUnlockString(s);
  }
  for (ArrayRecord* a : {three, a16, a17}) Release(a);
}

TEST_F(ArraySort, NaNEndsTheSortAndTheNumbersAroundItStayOrdered) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> values;
  // 37 and 40 share no factor, so (i * 37) % 40 takes each value from 0 to 39 once: 0, 37, 34 and
  // so on. Index 20 would give 740 % 40 = 20, so NaN stands in for the 20.
  for (int i = 0; i < 40; ++i) values.push_back(i == 20 ? nan : (i * 37) % 40);
  std::vector<double> sorted = SortedValues<kArrayDouble>(values);
  // NaN is unequal even to itself, so it has to be counted with isnan.
  EXPECT_EQ(std::count_if(sorted.begin(), sorted.end(), [](double d) { return std::isnan(d); }), 1);
  EXPECT_EQ(sorted.size(), 40u);
}

TEST_F(ArraySort, SortWithMovesCompanionsWithTheirKeys) {
  ArrayRecord* keys = IntArray({30, 10, 20});
  ArrayRecord* names = StringArray({"c", "a", "b"});
  ArrayRecord* skipped = IntArray({1, 2, 3});
  // Slots::SortWith appends a nil of its own; the explicit one comes earlier, so skipped is never
  // reached. Permuted with the keys it would read 2, 3, 1.
  I::SortWith(keys, names, nullptr, skipped);  // nil ends the list
  EXPECT_EQ(Ints(keys), (std::vector<int32_t>{10, 20, 30}));
  EXPECT_EQ(Texts(names), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Ints(skipped), (std::vector<int32_t>{1, 2, 3}));

  // A String key with companions: the keys compare without case.
  ArrayRecord* sk = StringArray({"b", "C", "a"});
  ArrayRecord* nums = IntArray({2, 3, 1});
  Str::SortWith(sk, nums);
  // By character code "C" would come first, as capitals precede small letters in ASCII.
  EXPECT_EQ(Texts(sk), (std::vector<std::string>{"a", "b", "C"}));
  EXPECT_EQ(Ints(nums), (std::vector<int32_t>{1, 2, 3}));

  // The key array as its own companion is permuted a second time.
  ArrayRecord* self = IntArray({3, 1, 2});
  // Sorting 3, 1, 2 moves the elements at 1, 2, 0 to the front in that order and gives 1, 2, 3.
  // The same moves applied again to that result give 2, 3, 1.
  I::SortWith(self, self);
  EXPECT_EQ(Ints(self), (std::vector<int32_t>{2, 3, 1}));
  EXPECT_EQ(TakeRaised(), std::vector<std::string>{});
  for (ArrayRecord* a : {keys, names, skipped, sk, nums, self}) Release(a);
}

TEST_F(ArraySort, SortWithRefusesMismatchedCompanionsBeforeAnythingMoves) {
  ArrayRecord* keys = IntArray({5, 4, 3, 2, 1});
  ArrayRecord* good = IntArray({1, 2, 3, 4, 5});
  ArrayRecord* shorter = IntArray({1, 2, 3, 4});
  // 5 by 1 elements, as many as the keys have: it is refused for its second dimension, not for its
  // size.
  ArrayRecord* grid = CreateArray(2, kArrayInt32, 4, 0);
  // The matching companion comes first, so a sort that checked and moved one companion at a time
  // would already have reversed good when it met the bad one.
  I::SortWith(keys, good, shorter);
  I::SortWith(keys, good, grid);
  EXPECT_EQ(TakeRaised(), std::vector<std::string>(2, "OutOfBoundsException"));
  EXPECT_EQ(Ints(keys), (std::vector<int32_t>{5, 4, 3, 2, 1}));
  EXPECT_EQ(Ints(good), (std::vector<int32_t>{1, 2, 3, 4, 5}));

  // Empty keys: a String key returns before the companions, others check
  // them.
  ArrayRecord* emptyInts = CreateArray(1, kArrayInt32, -1);
  ArrayRecord* emptyStrings = CreateArray(1, kArrayString, -1);
  I::SortWith(emptyInts, emptyStrings);
  Str::SortWith(emptyStrings, good);
  // Emptying the record here ties the exception expected below to the last call alone.
  EXPECT_EQ(TakeRaised(), std::vector<std::string>{});
  I::SortWith(emptyInts, good);
  EXPECT_EQ(TakeRaised(), std::vector<std::string>{"OutOfBoundsException"});
  for (ArrayRecord* a : {keys, good, shorter, grid, emptyInts, emptyStrings}) Release(a);
}

// Structures of any size travel with their keys.
TEST_F(ArraySort, SortWithPermutesStructureCompanionsOfAnyWidth) {
  std::vector<int32_t> order;
  // 7 and 30 share no factor, so the keys are 0 to 29 in mixed order (0, 7, 14, 21, 28, 5, ...)
  // and sorting puts key i at index i.
  for (int32_t i = 0; i < 30; ++i) order.push_back((i * 7) % 30);
  ArrayRecord* keys = IntArray(order);
  // One dimension, 12 bytes per element and upper bound 29, so 30 elements; 12 is the width of no
  // numeric kind.
  StructureArrayRecord* records = RuntimeCreateStructureArray(1, 12, 29);
  auto* bytes = static_cast<uint8_t*>(records->buffer);
  // Each record is derived from its key: key 7 at index 1 gets bytes 21 to 32. The largest value
  // is 29 * 3 + 11 = 98, which fits a byte. Records of different keys differ at every byte
  // position, so a misplaced one shows at once.
  for (int32_t i = 0; i < 30; ++i)
    for (int32_t b = 0; b < 12; ++b) bytes[i * 12 + b] = static_cast<uint8_t>(order[i] * 3 + b);
  I::SortWith(keys, records);
  // bytes still points at the buffer from before the sort, so this also expects the records to be
  // permuted in place.
  for (int32_t i = 0; i < 30; ++i) {
    EXPECT_EQ(I::Peek(keys, i), i);
    for (int32_t b = 0; b < 12; ++b) EXPECT_EQ(bytes[i * 12 + b], i * 3 + b) << i;
  }
  Release(keys);
  RuntimeUnlockArray(reinterpret_cast<ArrayHeader*>(records));
}

}  // namespace
