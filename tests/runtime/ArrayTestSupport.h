// What the array tests share: the run-time fixture with its record of
// raises, a class whose destructor tests can watch, element values of
// every kind that own their references, and calls of table slots through
// their typed forms.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/QUORstring.h"
#include "runtime/ArrayElementKinds.h"
#include "runtime/RuntimeArrays.h"
#include "runtime/RuntimeExceptions.h"
#include "runtime/RuntimeFixture.h"
#include "runtime/RuntimeObjects.h"

namespace array_test {

// The run-time state of RuntimeFixture, the raises that ended in its
// hook taken step by step (with no generated code on the stack every
// raise ends there), and a class whose destructor tests can watch.
class ArrayTest : public RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    mTaken = 0;
    mTracked = MakeClass("Tracked", nullptr);
    mTracked->destructor = reinterpret_cast<const void*>(&TrackedDestructor);
    mTrackedChild = MakeClass("TrackedChild", mTracked);
    mTrackedSibling = MakeClass("TrackedSibling", mTracked);
    sDestroyed = 0;
    sOnDestroy = nullptr;
  }

  void TearDown() override {
    sOnDestroy = nullptr;
    RuntimeFixture::TearDown();
  }

  // Class names of the exceptions raised since the last call, in order.
  std::vector<std::string> TakeRaised() {
    std::vector<std::string> all = Unhandled();
    std::vector<std::string> taken(all.begin() + mTaken, all.end());
    mTaken = all.size();
    return taken;
  }

  ObjectHeader* NewTracked(ClassRecord* record = nullptr) {
    return RuntimeNewObject(record != nullptr ? record : mTracked);
  }

  static int32_t Destroyed() { return sDestroyed; }
  // Runs inside the destructor of every tracked object.
  static void OnDestroy(std::function<void(ObjectHeader*)> action) {
    sOnDestroy = std::move(action);
  }

  ClassRecord* mTracked = nullptr;
  ClassRecord* mTrackedChild = nullptr;
  ClassRecord* mTrackedSibling = nullptr;

 private:
  static void TrackedDestructor(ObjectHeader* object) {
    ++sDestroyed;
    if (sOnDestroy) sOnDestroy(object);
  }

  static inline int32_t sDestroyed = 0;
  static inline std::function<void(ObjectHeader*)> sOnDestroy;
  size_t mTaken = 0;
};

inline int32_t CountOf(QUORstringRecord* s) { return static_cast<int32_t>(s->refCount); }
inline int32_t CountOf(ObjectHeader* o) { return o->refCount; }

inline QUORstringRecord* NewString(const std::string& text) {
  return QUORstring(text.c_str()).RetainRecord();
}

inline std::string TextOf(QUORstringRecord* s) { return QUORstring::FromRecord(s).CString(); }

// Element values of one kind, distinct and ascending in n, that own one
// reference each for the length of a test.
template <int32_t Kind>
class Values {
 public:
  using Traits = ElementTraits<Kind>;
  using Element = typename Traits::Element;

  Values() = default;
  Values(const Values&) = delete;
  ~Values() { Clear(); }
  void Clear() {
    for (Element e : mOwned) Traits::Refs::Unlock(e);
    mOwned.clear();
  }

  // The same n gives the same value.
  Element Make(int n) {
    if constexpr (Kind == kArrayString || Kind == kArrayObject) {
      while (static_cast<int>(mOwned.size()) <= n) mOwned.push_back(New(mOwned.size()));
      return mOwned[n];
    } else {
      return static_cast<Element>(n);
    }
  }

  // Objects need a class to be made from.
  void SetObjectClass(ClassRecord* record) { mClass = record; }

  // The count of a value held by the test only.
  static int32_t Count(Element e) {
    if constexpr (Kind == kArrayString || Kind == kArrayObject) {
      return CountOf(e);
    } else {
      (void)e;
      return 1;
    }
  }

 private:
  Element New(size_t n) {
    if constexpr (Kind == kArrayString) {
      char text[16];
      std::snprintf(text, sizeof text, "v%04zu", n);
      return NewString(text);
    } else {
      return RuntimeNewObject(mClass);
    }
  }

  std::vector<Element> mOwned;
  ClassRecord* mClass = nullptr;
};

// Typed calls of the table slots, as compiled code makes them.
template <int32_t Kind>
struct Slots {
  using Traits = ElementTraits<Kind>;
  using E = typename Traits::Element;
  using V = typename Traits::Value;
  static const ArrayFunctionTable* T(ArrayRecord* a) { return a->functions; }
  static ArrayHeader* H(ArrayRecord* a) { return reinterpret_cast<ArrayHeader*>(a); }

  static E Get(ArrayRecord* a, int32_t i) {
    return reinterpret_cast<E (*)(ArrayRecord*, int32_t)>(T(a)->get)(a, i);
  }
  static E Get(ArrayRecord* a, int32_t i, int32_t j) {
    return reinterpret_cast<E (*)(ArrayRecord*, int32_t, int32_t)>(T(a)->get)(a, i, j);
  }
  static E Get(ArrayRecord* a, int32_t i, int32_t j, int32_t k) {
    return reinterpret_cast<E (*)(ArrayRecord*, ...)>(T(a)->get)(a, i, j, k);
  }
  static E GetUnchecked(ArrayRecord* a, int32_t i) {
    return reinterpret_cast<E (*)(ArrayRecord*, int32_t)>(T(a)->getUnchecked)(a, i);
  }
  static void Set(ArrayRecord* a, E v, int32_t i) {
    reinterpret_cast<void (*)(ArrayRecord*, V, int32_t)>(T(a)->set)(a, static_cast<V>(v), i);
  }
  static void Set(ArrayRecord* a, E v, int32_t i, int32_t j) {
    reinterpret_cast<void (*)(ArrayRecord*, V, int32_t, int32_t)>(T(a)->set)(a, static_cast<V>(v),
                                                                             i, j);
  }
  static void Set(ArrayRecord* a, E v, int32_t i, int32_t j, int32_t k) {
    reinterpret_cast<void (*)(ArrayRecord*, V, ...)>(T(a)->set)(a, static_cast<V>(v), i, j, k);
  }
  static void SetUnchecked(ArrayRecord* a, E v, int32_t i) {
    reinterpret_cast<void (*)(ArrayRecord*, V, int32_t)>(T(a)->setUnchecked)(a, static_cast<V>(v),
                                                                              i);
  }
  static void Redim(ArrayRecord* a, int32_t n) {
    reinterpret_cast<void (*)(ArrayRecord*, int32_t)>(T(a)->redim)(a, n);
  }
  static void Redim(ArrayRecord* a, int32_t n, int32_t m) {
    reinterpret_cast<void (*)(ArrayRecord*, ...)>(T(a)->redim)(a, n, m);
  }
  static void Redim(ArrayRecord* a, int32_t n, int32_t m, int32_t o) {
    reinterpret_cast<void (*)(ArrayRecord*, ...)>(T(a)->redim)(a, n, m, o);
  }
  static void Insert(ArrayRecord* a, int32_t i, E v) {
    reinterpret_cast<void (*)(ArrayRecord*, int32_t, V)>(T(a)->insert)(a, i, static_cast<V>(v));
  }
  static void Remove(ArrayRecord* a, int32_t i) {
    reinterpret_cast<void (*)(ArrayRecord*, int32_t)>(T(a)->remove)(a, i);
  }
  static void Sort(ArrayRecord* a) { reinterpret_cast<void (*)(ArrayRecord*)>(T(a)->sort)(a); }
  template <class... Companions>
  static void SortWith(ArrayRecord* a, Companions... companions) {
    reinterpret_cast<void (*)(ArrayRecord*, ...)>(T(a)->sortWith)(a, companions..., nullptr);
  }
  static int32_t IndexOf(ArrayRecord* a, E v, int32_t start) {
    return reinterpret_cast<int32_t (*)(ArrayRecord*, V, int32_t)>(T(a)->indexOf)(
        a, static_cast<V>(v), start);
  }
  static void Shuffle(ArrayRecord* a) {
    reinterpret_cast<void (*)(ArrayRecord*)>(T(a)->shuffle)(a);
  }
  static int32_t UBound(ArrayRecord* a, int32_t d) { return T(a)->uBound(H(a), d); }

  // A Get whose reference the caller drops at once (counts unchanged).
  static E Peek(ArrayRecord* a, int32_t i) {
    E e = Get(a, i);
    Traits::Refs::Unlock(e);
    return e;
  }
};

inline void Release(ArrayRecord* a) { RuntimeUnlockArray(reinterpret_cast<ArrayHeader*>(a)); }

}  // namespace array_test
