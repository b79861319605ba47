// A shared, reference-counted handle to a heap object. The count lives in
// a separate representation block, or, for a class that derives from
// CountedInObject, in the object itself: then a handle is one pointer to
// the object and making one costs no block. Release never recurses: an
// object whose count falls to zero while another is being deleted is
// queued, and one loop per instantiation deletes the queue, so freeing a
// long chain of objects that hold handles to each other runs in constant
// stack depth.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "engine/BlockRecycler.h"
#include "engine/EngineAssert.h"

// The count and queue link of a class whose handles need no separate
// representation. Derived names the class itself; it must also say so to
// the handles with COUNTED_IN_OBJECT before any handle to it is declared,
// since a class that holds handles to its own kind is incomplete there.
// Derived may hide DeleteCounted with its own, which the last handle
// calls in place of delete (say, to skip the virtual destructor's call).
template <class Derived>
class CountedInObject {
 public:
  static void DeleteCounted(Derived* object) { delete object; }

  int32_t mRefCount = 0;
  Derived* mPending = nullptr;  // next in the pending-delete list while queued

 protected:
  CountedInObject() = default;
  ~CountedInObject() = default;
  CountedInObject(const CountedInObject&) = delete;
  CountedInObject& operator=(const CountedInObject&) = delete;
};

template <class T>
struct CountsInObject : std::false_type {};

// At namespace scope, after a forward declaration of the class.
#define COUNTED_IN_OBJECT(Class) \
  template <>                    \
  struct CountsInObject<Class> : std::true_type {}

template <class T>
class SmartRef {
  static constexpr bool kInObject = CountsInObject<T>::value;

 public:
  struct SeparateRep {
    T* mObject;
    int32_t mRefCount;     // 32 bits: the representation never leaves the engine
    SeparateRep* mPending;  // next in the pending-delete list while queued
  };
  // What holds the count: the object itself, or its representation.
  using Rep = std::conditional_t<kInObject, T, SeparateRep>;

  SmartRef() noexcept = default;
  // A handle to a new object (which may be null). An object that counts
  // itself may also be one that handles already share: this one joins them.
  explicit SmartRef(T* object) : mRep(RepFor(object)) {}
  // Shares a representation handed over without a handle.
  explicit SmartRef(SeparateRep* rep) noexcept : mRep(rep) {
    static_assert(!kInObject, "an object that counts itself is its own representation");
    if (mRep != nullptr) ++mRep->mRefCount;
  }
  SmartRef(const SmartRef& other) noexcept : mRep(other.mRep) {
    if (mRep != nullptr) ++mRep->mRefCount;
  }
  SmartRef(SmartRef&& other) noexcept : mRep(other.mRep) { other.mRep = nullptr; }
  ~SmartRef() { Clear(); }

  // The other's representation is taken first, so assigning a handle to
  // itself, or one that lives inside the object being released, is safe.
  // The handle holds its new value before the old one is released.
  SmartRef& operator=(const SmartRef& other) {
    Rep* taken = other.mRep;
    if (taken != nullptr) ++taken->mRefCount;
    Replace(taken);
    return *this;
  }
  // Moving a handle onto itself needs no test: it then finds itself empty.
  SmartRef& operator=(SmartRef&& other) {
    Rep* taken = other.mRep;
    other.mRep = nullptr;
    Replace(taken);
    return *this;
  }

  void Clear() { Replace(nullptr); }

  T* operator->() const noexcept {
    if constexpr (kInObject) {
      return mRep;
    } else {
      return mRep != nullptr ? mRep->mObject : nullptr;
    }
  }
  T& operator*() const noexcept { return *operator->(); }
  T* Get() const noexcept { return operator->(); }
  // Whether the handle holds an object (not merely a representation).
  explicit operator bool() const noexcept { return Get() != nullptr; }
  Rep* GetRep() const noexcept { return mRep; }

  // Kept out of line so that the copies and releases around it inline.
  // The outermost release deletes its object at once; releases made while
  // it runs are queued and deleted after it, last queued first.
  __attribute__((noinline)) static void DeleteRep(Rep* rep) {
    if (!ENGINE_ASSERT(reinterpret_cast<uintptr_t>(rep) >= 0x1000)) return;
    if (sBusy) {
      rep->mPending = sPendingHead;
      sPendingHead = rep;
      ++rep->mRefCount;
      return;
    }
    sBusy = true;
    // One call site, so that a class's own delete inlines here once.
    do {
      DeleteObject(rep);
    } while ((rep = TakePending()) != nullptr);
    sBusy = false;
  }

 private:
  void Replace(Rep* taken) {
    Rep* rep = mRep;
    mRep = taken;
    if (rep == nullptr) return;
    --rep->mRefCount;
    if (!ENGINE_ASSERT(rep->mRefCount >= 0)) return;
    if (rep->mRefCount == 0) DeleteRep(rep);
  }

  static Rep* RepFor(T* object) {
    if constexpr (kInObject) {
      if (object != nullptr) ++object->mRefCount;
      return object;
    } else {
      return NewRep(object);
    }
  }

  // The next queued representation whose count is still only the queue's.
  static Rep* TakePending() {
    while (Rep* next = sPendingHead) {
      sPendingHead = next->mPending;
      --next->mRefCount;
      if (ENGINE_ASSERT(!next->mRefCount)) return next;
    }
    return nullptr;
  }

  // A parse makes and drops a representation for nearly every value: they
  // are small blocks of the recycler, which keeps freed ones for the next.
  static void DeleteObject(Rep* rep) {
    if constexpr (kInObject) {
      T::DeleteCounted(rep);
    } else {
      delete rep->mObject;
      block_recycler::Give(rep, sizeof(Rep));
    }
  }

  static Rep* NewRep(T* object) { return new (block_recycler::Take(sizeof(Rep))) Rep{object, 1, nullptr}; }

  Rep* mRep = nullptr;

  static inline Rep* sPendingHead = nullptr;
  static inline bool sBusy = false;
};
