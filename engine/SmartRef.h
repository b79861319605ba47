// A shared handle to a heap object through a separate reference-counted
// representation. Release never recurses: a representation whose count
// falls to zero is queued, and one loop per instantiation deletes the
// queue, so freeing a long chain of objects that hold handles to each other
// runs in constant stack depth.
#pragma once

#include <cstdint>
#include <new>

#include "engine/BlockRecycler.h"
#include "engine/EngineAssert.h"

template <class T>
class SmartRef {
 public:
  struct Rep {
    T* mObject;
    int32_t mRefCount;  // 32 bits: the representation never leaves the engine
    Rep* mPending;      // next in the pending-delete list while queued
  };

  SmartRef() noexcept = default;
  // A new representation for a new object (which may be null).
  explicit SmartRef(T* object) : mRep(NewRep(object)) {}
  // Shares a representation handed over without a handle.
  explicit SmartRef(Rep* rep) noexcept : mRep(rep) {
    if (mRep != nullptr) ++mRep->mRefCount;
  }
  SmartRef(const SmartRef& other) noexcept : SmartRef(other.mRep) {}
  SmartRef(SmartRef&& other) noexcept : mRep(other.mRep) { other.mRep = nullptr; }
  ~SmartRef() { Clear(); }

  // The other's representation is taken first, so assigning a handle to
  // itself, or one that lives inside the object being released, is safe.
  SmartRef& operator=(const SmartRef& other) {
    Rep* taken = other.mRep;
    if (taken != nullptr) ++taken->mRefCount;
    Clear();
    mRep = taken;
    return *this;
  }
  SmartRef& operator=(SmartRef&& other) {
    if (this != &other) {
      Rep* taken = other.mRep;
      other.mRep = nullptr;
      Clear();
      mRep = taken;
    }
    return *this;
  }

  void Clear() {
    Rep* rep = mRep;
    mRep = nullptr;
    if (rep == nullptr) return;
    --rep->mRefCount;
    if (!ENGINE_ASSERT(rep->mRefCount >= 0)) return;
    if (rep->mRefCount == 0) DeleteRep(rep);
  }

  T* operator->() const noexcept { return mRep != nullptr ? mRep->mObject : nullptr; }
  T& operator*() const noexcept { return *operator->(); }
  T* Get() const noexcept { return operator->(); }
  // Whether the handle holds an object (not merely a representation).
  explicit operator bool() const noexcept { return mRep != nullptr && mRep->mObject != nullptr; }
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
    DeleteObject(rep);
    while (sPendingHead != nullptr) {
      Rep* next = sPendingHead;
      sPendingHead = next->mPending;
      --next->mRefCount;
      if (!ENGINE_ASSERT(!next->mRefCount)) continue;
      DeleteObject(next);
    }
    sBusy = false;
  }

 private:
  // A parse makes and drops a representation for nearly every value: they
  // are small blocks of the recycler, which keeps freed ones for the next.
  static void DeleteObject(Rep* rep) {
    delete rep->mObject;
    block_recycler::Give(rep, sizeof(Rep));
  }

  static Rep* NewRep(T* object) { return new (block_recycler::Take(sizeof(Rep))) Rep{object, 1, nullptr}; }

  Rep* mRep = nullptr;

  static inline Rep* sPendingHead = nullptr;
  static inline bool sBusy = false;
};
