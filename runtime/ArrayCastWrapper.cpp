// The cast-wrapper table: each slot forwards to the same slot of the
// wrapped array with the wrapped array in the wrapper's place, and the
// writing slots test the object's class first.
#include "runtime/ArrayCastWrapper.h"

#include <cstdlib>

#include "runtime/RuntimeArrays.h"
#include "runtime/RuntimeExceptions.h"
#include "runtime/RuntimeObjects.h"

namespace {

using ObjectGet = ObjectHeader* (*)(ArrayHeader* array, int32_t index);
using ObjectSet = void (*)(ArrayHeader* array, ObjectHeader* value, int32_t index);
using ObjectInsert = void (*)(ArrayHeader* array, int32_t index, ObjectHeader* value);
using ObjectIndexOf = int32_t (*)(ArrayHeader* array, ObjectHeader* value, int32_t start);
using IndexOperation = void (*)(ArrayHeader* array, int32_t index);
using WholeOperation = void (*)(ArrayHeader* array);

ArrayCastWrapper* AsWrapper(ArrayHeader* w) { return reinterpret_cast<ArrayCastWrapper*>(w); }
ArrayHeader* Wrapped(ArrayHeader* w) {
  return reinterpret_cast<ArrayHeader*>(AsWrapper(w)->array);
}

template <class F>
F WrappedSlot(ArrayHeader* w, ArraySlot ArrayFunctionTable::*slot) {
  return reinterpret_cast<F>(Wrapped(w)->functions->*slot);
}

// False after IllegalCastException for an object the target class does
// not admit; nil is admitted.
bool Admits(ArrayHeader* w, ObjectHeader* value) {
  if (value == nullptr || RuntimeObjectIsa(value, AsWrapper(w)->targetClass)) return true;
  RaiseIllegalCastException();
  return false;
}

ObjectHeader* WrapperGet(ArrayHeader* w, int32_t index) noexcept {
  return WrappedSlot<ObjectGet>(w, &ArrayFunctionTable::get)(Wrapped(w), index);
}

ObjectHeader* WrapperGetUnchecked(ArrayHeader* w, int32_t index) noexcept {
  return WrappedSlot<ObjectGet>(w, &ArrayFunctionTable::getUnchecked)(Wrapped(w), index);
}

void WrapperSet(ArrayHeader* w, ObjectHeader* value, int32_t index) noexcept {
  if (Admits(w, value)) WrappedSlot<ObjectSet>(w, &ArrayFunctionTable::set)(Wrapped(w), value, index);
}

void WrapperSetUnchecked(ArrayHeader* w, ObjectHeader* value, int32_t index) noexcept {
  if (Admits(w, value))
    WrappedSlot<ObjectSet>(w, &ArrayFunctionTable::setUnchecked)(Wrapped(w), value, index);
}

void WrapperRedim(ArrayHeader* w, int32_t newUpperBound) noexcept {
  WrappedSlot<IndexOperation>(w, &ArrayFunctionTable::redim)(Wrapped(w), newUpperBound);
}

void WrapperInsert(ArrayHeader* w, int32_t index, ObjectHeader* value) noexcept {
  if (Admits(w, value))
    WrappedSlot<ObjectInsert>(w, &ArrayFunctionTable::insert)(Wrapped(w), index, value);
}

void WrapperRemove(ArrayHeader* w, int32_t index) noexcept {
  WrappedSlot<IndexOperation>(w, &ArrayFunctionTable::remove)(Wrapped(w), index);
}

// Object arrays have no Sort and SortWith, so these usually lead nowhere.
void WrapperSort(ArrayHeader* w) noexcept {
  auto sort = WrappedSlot<WholeOperation>(w, &ArrayFunctionTable::sort);
  if (sort != nullptr) sort(Wrapped(w));
}

int32_t WrapperIndexOf(ArrayHeader* w, ObjectHeader* value, int32_t start) noexcept {
  return WrappedSlot<ObjectIndexOf>(w, &ArrayFunctionTable::indexOf)(Wrapped(w), value, start);
}

void WrapperShuffle(ArrayHeader* w) noexcept {
  WrappedSlot<WholeOperation>(w, &ArrayFunctionTable::shuffle)(Wrapped(w));
}

int32_t WrapperUBound(ArrayHeader* w, int32_t dimension) noexcept {
  return Wrapped(w)->functions->uBound(Wrapped(w), dimension);
}

void WrapperRelease(ArrayHeader* w) noexcept { RuntimeUnlockArray(Wrapped(w)); }

int32_t WrapperElementSize(ArrayHeader* w) noexcept { return ArrayElementWidth(Wrapped(w)); }

}  // namespace

// SortWith takes a list of companions of any length, which only a jump can
// hand on unchanged: the wrapped array replaces the wrapper in the first
// argument word, and its own SortWith runs with this call's return address.
extern "C" void CastWrapperSortWith(ArrayHeader* w, ...) noexcept;
asm(R"(
    .text
    .p2align 4
    .type CastWrapperSortWith, @function
CastWrapperSortWith:
    movl 4(%esp), %eax
    movl 12(%eax), %eax
    movl %eax, 4(%esp)
    movl 4(%eax), %ecx
    movl 32(%ecx), %ecx
    testl %ecx, %ecx
    jz 1f
    jmp *%ecx
1:  ret
    .size CastWrapperSortWith, .-CastWrapperSortWith
)");

// Address constants, so the table is constant data.
#define WRAPPER_SLOT(function) reinterpret_cast<ArraySlot>(function)

const ArrayFunctionTable kCastWrapperTable = {
    WRAPPER_SLOT(&WrapperGet),
    WRAPPER_SLOT(&WrapperSet),
    WRAPPER_SLOT(&WrapperGetUnchecked),
    WRAPPER_SLOT(&WrapperSetUnchecked),
    WRAPPER_SLOT(&WrapperRedim),
    WRAPPER_SLOT(&WrapperInsert),
    WRAPPER_SLOT(&WrapperRemove),
    WRAPPER_SLOT(&WrapperSort),
    WRAPPER_SLOT(&CastWrapperSortWith),
    WRAPPER_SLOT(&WrapperIndexOf),
    WRAPPER_SLOT(&WrapperShuffle),
    &WrapperUBound,
    nullptr,
    nullptr,
    &WrapperRelease,
    &WrapperElementSize,
};

#undef WRAPPER_SLOT

ArrayHeader* RuntimeCreateArrayCastWrapper(ArrayHeader* array, ClassRecord* targetClass) noexcept {
  if (array == nullptr) return nullptr;
  RuntimeLockArray(array);
  if (targetClass == nullptr || IsCastWrapper(array)) return array;
  auto* wrapper = static_cast<ArrayCastWrapper*>(std::malloc(sizeof(ArrayCastWrapper)));
  if (wrapper == nullptr) {
    RuntimeUnlockArray(array);
    RaiseOutOfMemoryException();
    return nullptr;
  }
  wrapper->refCount = 1;
  wrapper->functions = &kCastWrapperTable;
  wrapper->buffer = array->buffer;
  wrapper->array = reinterpret_cast<ArrayRecord*>(array);
  wrapper->targetClass = targetClass;
  return reinterpret_cast<ArrayHeader*>(wrapper);
}
