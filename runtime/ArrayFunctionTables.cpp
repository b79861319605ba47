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

// Table entries are written as address constants, so the tables are
// constant data, complete before any code runs.
#define KIND_SLOT(function) reinterpret_cast<ArraySlot>(function)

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
  template <class Traits>
  struct Sorting<Traits, false> {
    static constexpr SortOperation kSort = nullptr;
    static constexpr SortWithOperation kSortWith = nullptr;
  };

  static int32_t ElementSizeSlot(ArrayHeader*) noexcept { return T::kSize; }

  static const ArrayFunctionTable kOne;
  static const ArrayFunctionTable kTwo;
  static const ArrayFunctionTable kMany;
};

template <int32_t Kind>
const ArrayFunctionTable KindTables<Kind>::kOne = {
    KIND_SLOT((&GetOneDimension<T, true>)),
    KIND_SLOT((&SetOneDimension<T, true>)),
    KIND_SLOT((&GetOneDimension<T, false>)),
    KIND_SLOT((&SetOneDimension<T, false>)),
    KIND_SLOT(&RedimOneDimension),
    KIND_SLOT(&InsertArrayElement<T>),
    KIND_SLOT(&RemoveArrayElement),
    KIND_SLOT(Sorting<T>::kSort),
    KIND_SLOT(Sorting<T>::kSortWith),
    KIND_SLOT(&IndexOfSlot<T>),
    KIND_SLOT(&ShuffleSlot<T>),
    &ArrayUBound,
    reinterpret_cast<ArrayElementSlot>(T::Refs::kLockSlot),
    reinterpret_cast<ArrayElementSlot>(T::Refs::kUnlockSlot),
    &ReleaseArrayElements,
    &ElementSizeSlot,
};

// Insert, Remove, Sort, SortWith and IndexOf exist for one dimension only.
template <int32_t Kind>
const ArrayFunctionTable KindTables<Kind>::kTwo = {
    KIND_SLOT((&GetTwoDimensions<T, true>)),
    KIND_SLOT((&SetTwoDimensions<T, true>)),
    KIND_SLOT((&GetTwoDimensions<T, false>)),
    KIND_SLOT((&SetTwoDimensions<T, false>)),
    KIND_SLOT(&RedimManySlot),
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    KIND_SLOT(&ShuffleSlot<T>),
    &ArrayUBound,
    reinterpret_cast<ArrayElementSlot>(T::Refs::kLockSlot),
    reinterpret_cast<ArrayElementSlot>(T::Refs::kUnlockSlot),
    &ReleaseArrayElements,
    &ElementSizeSlot,
};

template <int32_t Kind>
const ArrayFunctionTable KindTables<Kind>::kMany = {
    KIND_SLOT((&GetManyDimensions<T, true>)),
    KIND_SLOT((&SetManyDimensions<T, true>)),
    KIND_SLOT((&GetManyDimensions<T, false>)),
    KIND_SLOT((&SetManyDimensions<T, false>)),
    KIND_SLOT(&RedimManySlot),
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    KIND_SLOT(&ShuffleSlot<T>),
    &ArrayUBound,
    reinterpret_cast<ArrayElementSlot>(T::Refs::kLockSlot),
    reinterpret_cast<ArrayElementSlot>(T::Refs::kUnlockSlot),
    &ReleaseArrayElements,
    &ElementSizeSlot,
};

#undef KIND_SLOT

// [shape][kind], shape 0 one, 1 two, 2 many dimensions.
template <int32_t... Kinds>
struct TablesOfKinds {
  static constexpr const ArrayFunctionTable* kByShape[3][sizeof...(Kinds)] = {
      {&KindTables<Kinds>::kOne...},
      {&KindTables<Kinds>::kTwo...},
      {&KindTables<Kinds>::kMany...},
  };
};

template <int32_t... Kinds>
constexpr TablesOfKinds<Kinds...> MakeTablesOfKinds(std::integer_sequence<int32_t, Kinds...>) {
  return {};
}

using AllTables = decltype(MakeTablesOfKinds(
    std::make_integer_sequence<int32_t, kArrayElementKindCount>()));

}  // namespace

const ArrayFunctionTable* GetArrayFunctionTable(int32_t dimensions, int32_t kind) {
  if (!ENGINE_ASSERT(kind >= 0 && kind < kArrayElementKindCount)) return nullptr;
  const int32_t shape = dimensions == 1 ? 0 : dimensions == 2 ? 1 : 2;
  return AllTables::kByShape[shape][kind];
}
