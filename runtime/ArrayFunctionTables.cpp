// The 36 constant function tables of the per-kind arrays, one for each
// element kind in one, two and many dimensions, all generated from the
// element traits.
#include <type_traits>
#include <utility>

#include "runtime/ArrayElementAccess.h"
#include "runtime/ArrayInsertRemove.h"
#include "runtime/ArrayRedim.h"
#include "runtime/ArraySearchShuffle.h"
#include "runtime/ArraySortWith.h"
#include "runtime/RuntimeArrays.h"

namespace {

// Builds the constant tables through which array operations are called, and finds the right one
// from a dimension count and an element kind. The nested shape types offer the same member names,
// so the single definition of kTable can fill its sixteen slots from whichever shape it is given.
// TablesOfKinds arranges the table addresses by shape and kind, and GetArrayFunctionTable reads
// that grid.
template <int32_t Kind>
struct KindTables {
  using T = ElementTraits<Kind>;
  using SortOperation = void (*)(ArrayRecord*) noexcept;
  using SortWithOperation = void (*)(ArrayRecord*, ...) noexcept;
  static constexpr bool kSortable = !std::is_void<typename T::SortOrder>::value;

  template <class Traits, bool Sortable = kSortable>
  struct Sorting {
    static constexpr SortOperation kSort = &SortArray<Traits>;
    static constexpr SortWithOperation kSortWith = &SortWithSlot<Traits>;
  };
  // Chosen when SortOrder is void, as for kArrayObject. SortArray and SortWithSlot are not named
  // here, so they are not instantiated for a kind without an order, and slots 7 and 8 become null.
  template <class Traits>
  struct Sorting<Traits, false> {
    static constexpr SortOperation kSort = nullptr;
    static constexpr SortWithOperation kSortWith = nullptr;
  };

  // Slots 0 to 9 by shape: Insert, Remove, Sort, SortWith and IndexOf
  // exist for one dimension only.
  struct OneDimension {
    static constexpr auto kGet = &GetOneDimension<T, true>;
    static constexpr auto kSet = &SetOneDimension<T, true>;
    static constexpr auto kGetUnchecked = &GetOneDimension<T, false>;
    static constexpr auto kSetUnchecked = &SetOneDimension<T, false>;
    static constexpr auto kRedim = &RedimOneDimension;
    static constexpr auto kInsert = &InsertArrayElement<T>;
    // Needs no T: RemoveArrayElement takes the unlock function from the array's own table when it
    // runs.
    static constexpr auto kRemove = &RemoveArrayElement;
    static constexpr auto kSort = Sorting<T>::kSort;
    static constexpr auto kSortWith = Sorting<T>::kSortWith;
    static constexpr auto kIndexOf = &IndexOfSlot<T>;
  };
  // The null slots carry a pointer type because KIND_SLOT applies reinterpret_cast, which does not
  // accept a bare nullptr.
  struct SeveralDimensions {
    static constexpr auto kRedim = &RedimManySlot;
    static constexpr ArraySlot kInsert = nullptr;
    static constexpr ArraySlot kRemove = nullptr;
    static constexpr ArraySlot kSort = nullptr;
    static constexpr ArraySlot kSortWith = nullptr;
    static constexpr ArraySlot kIndexOf = nullptr;
  };
  struct TwoDimensions : SeveralDimensions {
    static constexpr auto kGet = &GetTwoDimensions<T, true>;
    static constexpr auto kSet = &SetTwoDimensions<T, true>;
    static constexpr auto kGetUnchecked = &GetTwoDimensions<T, false>;
    static constexpr auto kSetUnchecked = &SetTwoDimensions<T, false>;
  };
  struct ManyDimensions : SeveralDimensions {
    static constexpr auto kGet = &GetManyDimensions<T, true>;
    static constexpr auto kSet = &SetManyDimensions<T, true>;
    static constexpr auto kGetUnchecked = &GetManyDimensions<T, false>;
    static constexpr auto kSetUnchecked = &SetManyDimensions<T, false>;
  };

  // The array is ignored, since the kind alone fixes the width: 2 for kArrayInt16, 8 for
  // kArrayDouble.
  static int32_t ElementSizeSlot(ArrayHeader*) noexcept { return T::kSize; }

  template <class Shape>
  static const ArrayFunctionTable kTable;
};

// Table entries are written as address constants, so the tables are
// constant data, complete before any code runs.
#define KIND_SLOT(function) reinterpret_cast<ArraySlot>(function)

// The entries are positional and must follow the field order of ArrayFunctionTable. Those cast to
// ArraySlot all look alike to the compiler, so it would accept two of them swapped. A caller has
// to cast such a slot back to its real signature.
template <int32_t Kind>
template <class Shape>
const ArrayFunctionTable KindTables<Kind>::kTable = {
    KIND_SLOT(Shape::kGet),
    KIND_SLOT(Shape::kSet),
    KIND_SLOT(Shape::kGetUnchecked),
    KIND_SLOT(Shape::kSetUnchecked),
    KIND_SLOT(Shape::kRedim),
    KIND_SLOT(Shape::kInsert),
    KIND_SLOT(Shape::kRemove),
    KIND_SLOT(Shape::kSort),
    KIND_SLOT(Shape::kSortWith),
    KIND_SLOT(Shape::kIndexOf),
    KIND_SLOT(&ShuffleSlot<T>),
    &ArrayUBound,
    reinterpret_cast<ArrayElementSlot>(T::Refs::kLockSlot),
    reinterpret_cast<ArrayElementSlot>(T::Refs::kUnlockSlot),
    &ReleaseArrayElements,
    &ElementSizeSlot,
};

#undef KIND_SLOT

// [shape][kind], shape 0 one, 1 two, 2 three or more dimensions.
template <int32_t... Kinds>
struct TablesOfKinds {
  template <int32_t Kind, class Shape>
  static constexpr const ArrayFunctionTable* Of() {
    return &KindTables<Kind>::template kTable<Shape>;
  }
  // Column k is kind k only because Kinds counts up from 0; kByShape[1][3] is thus the
  // two-dimensional String table.
  static constexpr const ArrayFunctionTable* kByShape[3][sizeof...(Kinds)] = {
      {Of<Kinds, typename KindTables<Kinds>::OneDimension>()...},
      {Of<Kinds, typename KindTables<Kinds>::TwoDimensions>()...},
      {Of<Kinds, typename KindTables<Kinds>::ManyDimensions>()...},
  };
};

template <int32_t... Kinds>
constexpr TablesOfKinds<Kinds...> MakeTablesOfKinds(std::integer_sequence<int32_t, Kinds...>) {
  return {};
}

using AllTables = decltype(MakeTablesOfKinds(
    std::make_integer_sequence<int32_t, kArrayElementKindCount>()));

}  // namespace

// Null when kind is outside 0 to 11. The dimension count is not tested: whatever is neither 1 nor
// 2 takes the last row, so 5 dimensions of kArrayObject give kByShape[2][4].
const ArrayFunctionTable* GetArrayFunctionTable(int32_t dimensions, int32_t kind) {
  if (!ENGINE_ASSERT(kind >= 0 && kind < kArrayElementKindCount)) return nullptr;
  const int32_t shape = dimensions == 1 ? 0 : dimensions == 2 ? 1 : 2;
  return AllTables::kByShape[shape][kind];
}
