// The one description of the twelve array element kinds: storage type, the
// type a value arrives in, how elements are counted, matched and ordered.
// The function tables, the element operations and their tests are all
// generated from these traits.
#pragma once

#include <cstdint>

#include "engine/QUORstring.h"
#include "engine/utility.h"
#include "runtime/ArrayRecord.h"
#include "runtime/RuntimeObjects.h"
#include "runtime/RuntimeStrings.h"

// A comparison of two elements: above 0 when the first sorts after the
// second.
template <class T>
using ElementCompareFunction = int32_t (*)(T first, T second);

// Case-blind order of String elements; each record is held for the call.
int32_t CompareStringElements(QUORstringRecord* a, QUORstringRecord* b);

// Elements that carry no reference. The lock slots are the table entries
// 12 and 13 of a kind.
struct PlainElements {
  template <class T>
  static void Lock(T) {}
  template <class T>
  static void Unlock(T) {}
  static constexpr ArrayElementSlot kLockSlot = nullptr;
  static constexpr ArrayElementSlot kUnlockSlot = nullptr;
};

struct StringElements {
  static void Lock(QUORstringRecord* s) { RuntimeLockString(s); }
  static void Unlock(QUORstringRecord* s) { RuntimeUnlockString(s); }
  static constexpr void (*kLockSlot)(QUORstringRecord*) noexcept = &RuntimeLockString;
  static constexpr void (*kUnlockSlot)(QUORstringRecord*) noexcept = &RuntimeUnlockString;
};

struct ObjectElements {
  static void Lock(ObjectHeader* o) { RuntimeLockObject(o); }
  static void Unlock(ObjectHeader* o) { RuntimeUnlockObject(o); }
  static constexpr void (*kLockSlot)(ObjectHeader*) noexcept = &RuntimeLockObject;
  static constexpr void (*kUnlockSlot)(ObjectHeader*) noexcept = &RuntimeUnlockObject;
};

// Orders: After(x, y) is true when x sorts after y.
struct NaturalOrder {
  // Any comparison with a NaN is false, so a NaN sorts after nothing.
  template <class T>
  static bool After(T x, T y) {
    return x > y;
  }
};

template <class T, ElementCompareFunction<T> Compare>
struct ComparedOrder {
  static bool After(T x, T y) { return Compare(x, y) > 0; }
};

// Matching for IndexOf: bits for integers, floating-point equality (NaN
// matches nothing, -0.0 matches 0.0), identity for objects.
// The searched value is held as a needle for the length of the search.
template <class ElementT>
struct EqualMatch {
  using Needle = ElementT;
  template <class V>
  static Needle Wrap(V value) {
    return static_cast<Needle>(value);
  }
  static bool Matches(ElementT element, Needle value) { return element == value; }
};

struct StringMatch {
  using Needle = QUORstring;
  static Needle Wrap(QUORstringRecord* value) { return QUORstring::FromRecord(value); }
  static bool Matches(QUORstringRecord* element, const QUORstring& value) {
    // Texts of one encoding are compared as they lie, without handles;
    // of different lengths they never compare equal.
    QUORstringRecord* needle = value.Record();
    if (element != nullptr && needle != nullptr && element->encoding == needle->encoding) {
      return element->length == needle->length &&
             EqualTextNoCase(RecordText(element), RecordText(needle), element->length);
    }
    if (element != nullptr && element->encoding == value.Encoding() && element->length != value.Length())
      return false;
    return value.Compare(QUORstring::FromRecord(element)) == 0;
  }
};

using StringOrder = ComparedOrder<QUORstringRecord*, CompareStringElements>;

// Element: what the buffer holds. Value: how Set, Insert and IndexOf
// receive it (narrow kinds arrive as a whole stack word).
template <class ElementT, class ValueT, class References, class Order, class Match>
struct KindTraits {
  using Element = ElementT;
  using Value = ValueT;
  using Refs = References;
  using SortOrder = Order;  // void: the kind has no Sort
  using IndexMatch = Match;
  static constexpr int32_t kSize = sizeof(ElementT);
};

template <int32_t Kind>
struct ElementTraits;

#define ARRAY_ELEMENT_KIND(kind, element, value, refs, order, match) \
  template <>                                                        \
  struct ElementTraits<kind> : KindTraits<element, value, refs, order, match> {};
#define PLAIN_KIND(kind, element, value) \
  ARRAY_ELEMENT_KIND(kind, element, value, PlainElements, NaturalOrder, EqualMatch<element>)

PLAIN_KIND(kArrayInt32, int32_t, int32_t)
PLAIN_KIND(kArraySingle, float, float)
PLAIN_KIND(kArrayDouble, double, double)
ARRAY_ELEMENT_KIND(kArrayString, QUORstringRecord*, QUORstringRecord*, StringElements,
                   StringOrder, StringMatch)
ARRAY_ELEMENT_KIND(kArrayObject, ObjectHeader*, ObjectHeader*, ObjectElements, void,
                   EqualMatch<ObjectHeader*>)
PLAIN_KIND(kArrayUInt8, uint8_t, uint32_t)
PLAIN_KIND(kArrayInt8, int8_t, int32_t)
PLAIN_KIND(kArrayUInt16, uint16_t, uint32_t)
PLAIN_KIND(kArrayInt16, int16_t, int32_t)
PLAIN_KIND(kArrayUInt32, uint32_t, uint32_t)
PLAIN_KIND(kArrayUInt64, uint64_t, uint64_t)
PLAIN_KIND(kArrayInt64, int64_t, int64_t)

#undef PLAIN_KIND
#undef ARRAY_ELEMENT_KIND
