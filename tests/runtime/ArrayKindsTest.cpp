// One suite over every element kind: create, get and set, Redim, Insert,
// Remove, IndexOf, Shuffle, Sort and SortWith, with the reference counts
// of String and Object elements checked after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>

#include "ArrayTestSupport.h"
#include "runtime/RuntimeRandom.h"

namespace {

using namespace array_test;

template <class KindConstant>
class ArrayKindTest : public ArrayTest {
 protected:
  static constexpr int32_t kKind = KindConstant::value;
  using S = Slots<kKind>;
  using E = typename S::E;
  static constexpr bool kCounted = kKind == kArrayString || kKind == kArrayObject;
  static constexpr bool kSortable =
      !std::is_void<typename ElementTraits<kKind>::SortOrder>::value;

  void SetUp() override {
    ArrayTest::SetUp();
    mValues.SetObjectClass(mTracked);
  }
  // The values go before the base checks that no object is left.
  void TearDown() override {
    mValues.Clear();
    ArrayTest::TearDown();
  }

  // Each of the values, with the test's own reference, has count 1 + held.
  void ExpectHeld(const std::vector<E>& values, int32_t held) {
    if (!kCounted) return;
    for (E v : values) EXPECT_EQ(Values<kKind>::Count(v), 1 + held);
  }

  std::vector<E> Contents(ArrayRecord* a) {
    std::vector<E> contents;
    for (int32_t i = 0; i <= a->upperBounds[0]; ++i) contents.push_back(S::Peek(a, i));
    return contents;
  }

  ArrayRecord* MakeFilled(const std::vector<E>& values) {
    ArrayRecord* a = CreateArray(1, kKind, static_cast<int32_t>(values.size()) - 1);
    for (size_t i = 0; i < values.size(); ++i) S::Set(a, values[i], static_cast<int32_t>(i));
    return a;
  }

  Values<kKind> mValues;
};

using AllKinds = ::testing::Types<
    std::integral_constant<int32_t, kArrayInt32>, std::integral_constant<int32_t, kArraySingle>,
    std::integral_constant<int32_t, kArrayDouble>, std::integral_constant<int32_t, kArrayString>,
    std::integral_constant<int32_t, kArrayObject>, std::integral_constant<int32_t, kArrayUInt8>,
    std::integral_constant<int32_t, kArrayInt8>, std::integral_constant<int32_t, kArrayUInt16>,
    std::integral_constant<int32_t, kArrayInt16>, std::integral_constant<int32_t, kArrayUInt32>,
    std::integral_constant<int32_t, kArrayUInt64>, std::integral_constant<int32_t, kArrayInt64>>;
TYPED_TEST_SUITE(ArrayKindTest, AllKinds);

TYPED_TEST(ArrayKindTest, OneDimensionThroughEveryOperation) {
  using S = typename TestFixture::S;
  using E = typename TestFixture::E;
  std::vector<E> v;
  for (int n = 0; n < 8; ++n) v.push_back(this->mValues.Make(n));

  // Create: zero elements, then Set and Get.
  ArrayRecord* a = CreateArray(1, this->kKind, 4);
  for (int32_t i = 0; i <= 4; ++i) EXPECT_EQ(S::Peek(a, i), E());
  const std::vector<int> order = {4, 2, 0, 3, 1};
  for (int32_t i = 0; i <= 4; ++i) S::Set(a, v[order[i]], i);
  this->ExpectHeld({v[0], v[1], v[2], v[3], v[4]}, 1);
  E got = S::Get(a, 1);
  EXPECT_EQ(got, v[2]);
  if (this->kCounted) {
    EXPECT_EQ(Values<TestFixture::kKind>::Count(got), 3);
  }
  ElementTraits<TestFixture::kKind>::Refs::Unlock(got);
  S::Set(a, v[2], 1);  // over itself
  this->ExpectHeld({v[2]}, 1);

  // Redim grow keeps, new elements zero; shrink drops 3 and 4.
  S::Redim(a, 6);
  EXPECT_EQ(this->Contents(a), (std::vector<E>{v[4], v[2], v[0], v[3], v[1], E(), E()}));
  S::Redim(a, 2);
  EXPECT_EQ(this->Contents(a), (std::vector<E>{v[4], v[2], v[0]}));
  this->ExpectHeld({v[3], v[1]}, 0);
  this->ExpectHeld({v[4], v[2], v[0]}, 1);

  // Insert at the front and at the end, Remove in the middle.
  S::Insert(a, 0, v[5]);
  S::Insert(a, 4, v[6]);
  S::Remove(a, 2);
  EXPECT_EQ(this->Contents(a), (std::vector<E>{v[5], v[4], v[0], v[6]}));
  this->ExpectHeld({v[5], v[4], v[0], v[6]}, 1);
  this->ExpectHeld({v[2]}, 0);

  // IndexOf: found from the start and from later starts, absent values not.
  EXPECT_EQ(S::IndexOf(a, v[0], 0), 2);
  EXPECT_EQ(S::IndexOf(a, v[4], 2), -1);
  EXPECT_EQ(S::IndexOf(a, v[7], 0), -1);
  this->ExpectHeld({v[7]}, 0);

  // Shuffle keeps the multiset and the counts.
  srnd(7);
  S::Shuffle(a);
  std::vector<E> shuffled = this->Contents(a);
  EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(),
                                  std::vector<E>{v[5], v[4], v[0], v[6]}.begin()));
  this->ExpectHeld({v[5], v[4], v[0], v[6]}, 1);
  EXPECT_EQ(TestFixture::TakeRaised(), std::vector<std::string>{});

  Release(a);
  this->ExpectHeld(v, 0);
}

TYPED_TEST(ArrayKindTest, SortAndSortWithCarryCompanionsOfEveryKind) {
  using S = typename TestFixture::S;
  using E = typename TestFixture::E;
  if constexpr (!TestFixture::kSortable) {
    ArrayRecord* a = CreateArray(1, this->kKind, 3);
    EXPECT_EQ(a->functions->sort, nullptr);
    EXPECT_EQ(a->functions->sortWith, nullptr);
    Release(a);
  } else {
    // 40 keys, so partitioning runs as well as the insertion sort.
    std::vector<E> v;
    for (int n = 0; n < 40; ++n) v.push_back(this->mValues.Make(n));
    std::vector<int> order;
    for (int n = 0; n < 40; ++n) order.push_back((n * 17 + 5) % 40);
    std::vector<E> keys;
    for (int n : order) keys.push_back(v[n]);

    ArrayRecord* sorted = this->MakeFilled(keys);
    S::Sort(sorted);
    EXPECT_EQ(this->Contents(sorted), v);

    // Companions: where each key stood, as Int32 and as String and Object
    // elements of their own.
    Values<kArrayString> strings;
    Values<kArrayObject> objects;
    objects.SetObjectClass(this->mTracked);
    ArrayRecord* key = this->MakeFilled(keys);
    ArrayRecord* places = CreateArray(1, kArrayInt32, 39);
    ArrayRecord* names = CreateArray(1, kArrayString, 39);
    ArrayRecord* things = CreateArray(1, kArrayObject, 39);
    for (int32_t i = 0; i < 40; ++i) {
      Slots<kArrayInt32>::Set(places, i, i);
      Slots<kArrayString>::Set(names, strings.Make(i), i);
      Slots<kArrayObject>::Set(things, objects.Make(i), i);
    }
    S::SortWith(key, places, names, things);
    EXPECT_EQ(this->Contents(key), v);
    for (int32_t i = 0; i < 40; ++i) {
      const int32_t from = Slots<kArrayInt32>::Peek(places, i);
      EXPECT_EQ(keys[from], v[i]);
      EXPECT_EQ(Slots<kArrayString>::Peek(names, i), strings.Make(from));
      EXPECT_EQ(Slots<kArrayObject>::Peek(things, i), objects.Make(from));
      EXPECT_EQ(CountOf(strings.Make(i)), 2);
      EXPECT_EQ(CountOf(objects.Make(i)), 2);
    }
    this->ExpectHeld(v, 2);
    for (ArrayRecord* a : {sorted, key, places, names, things}) Release(a);
    this->ExpectHeld(v, 0);
  }
}

TYPED_TEST(ArrayKindTest, TwoAndThreeDimensions) {
  using S = typename TestFixture::S;
  using E = typename TestFixture::E;
  std::vector<E> v;
  for (int n = 0; n < 24; ++n) v.push_back(this->mValues.Make(n));

  // (i, j) of bounds (2, 2) holds v[3j + i]; Redim to (3, 1) keeps j <= 1.
  ArrayRecord* two = CreateArray(2, this->kKind, 2, 2);
  for (int32_t j = 0; j <= 2; ++j)
    for (int32_t i = 0; i <= 2; ++i) S::Set(two, v[3 * j + i], i, j);
  E got = S::Get(two, 1, 2);
  EXPECT_EQ(got, v[7]);
  ElementTraits<TestFixture::kKind>::Refs::Unlock(got);
  S::Redim(two, 3, 1);
  for (int32_t j = 0; j <= 1; ++j) {
    for (int32_t i = 0; i <= 2; ++i) {
      E kept = S::Get(two, i, j);
      EXPECT_EQ(kept, v[3 * j + i]);
      ElementTraits<TestFixture::kKind>::Refs::Unlock(kept);
    }
    EXPECT_EQ(static_cast<E*>(two->buffer)[3 + 4 * j], E());
  }
  this->ExpectHeld({v[6], v[7], v[8]}, 0);
  this->ExpectHeld({v[0], v[1], v[2], v[3], v[4], v[5]}, 1);

  // Three dimensions: (i, j, k) at i + 2j + 6k for bounds (1, 2, 3).
  ArrayRecord* three = CreateArray(3, this->kKind, 1, 2, 3);
  for (int32_t n = 0; n < 24; ++n) S::Set(three, v[n], n % 2, (n / 2) % 3, n / 6);
  EXPECT_EQ(static_cast<E*>(three->buffer)[9], v[9]);
  got = S::Get(three, 1, 1, 1);
  EXPECT_EQ(got, v[9]);
  ElementTraits<TestFixture::kKind>::Refs::Unlock(got);
  S::Redim(three, 1, 2, 1);  // drops k = 2 and 3
  this->ExpectHeld({v[12], v[23]}, 0);
  this->ExpectHeld({v[9], v[11]}, 1);
  srnd(3);
  S::Shuffle(three);
  std::vector<E> mixed(static_cast<E*>(three->buffer), static_cast<E*>(three->buffer) + 12);
  EXPECT_TRUE(std::is_permutation(mixed.begin(), mixed.end(), v.begin()));
  this->ExpectHeld({v[9], v[11]}, 1);

  for (ArrayRecord* a : {two, three}) {
    const ArrayFunctionTable* t = a->functions;
    for (ArraySlot one : {t->insert, t->remove, t->sort, t->sortWith, t->indexOf})
      EXPECT_EQ(one, nullptr);
  }
  EXPECT_EQ(TestFixture::TakeRaised(), std::vector<std::string>{});
  Release(two);
  Release(three);
  this->ExpectHeld(v, 0);
}

}  // namespace
