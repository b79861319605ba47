// The Variant entries: conversions to and from every plain type, the
// members (type code, numeric test, hash, equality), comparison and the
// operators. Numbers combine as integers while both sides are integers
// (64 bits once either is, or a 32-bit result would overflow) and as
// Doubles otherwise; text reads as the number it begins with. + joins two
// texts, and a text that is not a number with anything; strings compare
// case-blind. A nil Variant is a null reference.
#include "standin/host/VariantEntries.h"

#include "runtime/ClassRecord.h"
#include "runtime/ObjectHeader.h"
#include "standin/host/HostState.h"
#include "standin/host/NamedEntries.h"
#include "standin/host/NumberText.h"
#include "standin/host/ScriptRaise.h"
#include "standin/host/ScriptText.h"
#include "standin/host/StringStore.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

namespace standin {
namespace {

// Boxes plain values, strings and objects in engine-made objects tagged with a Kind, and converts,
// compares and combines them. Makers go through NewVariant, which needs the engine's
// RuntimeNewObject entry. RealOf, IntegerOf, TextOf and TruthOf read a value as another type by
// its kind, and the operators build on them, leaving their operands unchanged and returning a new
// Variant. FinalizeVariant gives back the string or object held. Scripts reach the functions by
// link name through kVariantEntries.
enum class Kind : int32_t { Int32, UInt32, Int64, UInt64, Single, Double, Currency, String, Object, Boolean, Color };

// The header must stay first: pointers are cast both ways between ObjectHeader and Variant. The
// kind alone tells which union member is valid, so the two must be set together.
struct Variant {
  ObjectHeader header;
  Kind kind;
  int32_t unused;
  union {
    int64_t integer;  // the integer kinds, Boolean (0 or 1), Color, Currency (x 10000)
    uint64_t unsignedInteger;
    double real;  // Single and Double
    QUORstringRecord* text;
    ObjectHeader* object;
  };
};

// An amount of 1.5 is held as the integer 15000.
constexpr int64_t kCurrencyScale = 10000;

// VarType codes.
int32_t TypeCode(Kind kind) {
  // Signed and unsigned integers of one width share a code, so a script cannot tell them apart by
  // VarType.
  switch (kind) {
    case Kind::Int32:
    case Kind::UInt32: return 2;
    case Kind::Int64:
    case Kind::UInt64: return 3;
    case Kind::Single: return 4;
    case Kind::Double: return 5;
    case Kind::Currency: return 6;
    case Kind::String: return 8;
    case Kind::Object: return 9;
    case Kind::Boolean: return 11;
    case Kind::Color: return 16;
  }
  return 0;
}

// ---- The engine's object and string entries

template <typename Function>
Function EngineEntry(const char* name) {
  // Only the name is looked up, so the caller's function type must match the engine's entry
  // exactly. The lookup runs at each call, and callers test the result for null.
  return reinterpret_cast<Function>(FindPluginExport(name));
}

void LockObject(ObjectHeader* object) {
  if (auto lock = EngineEntry<void (*)(ObjectHeader*)>("RuntimeLockObject")) lock(object);
}
void UnlockObject(ObjectHeader* object) {
  if (auto unlock = EngineEntry<void (*)(ObjectHeader*)>("RuntimeUnlockObject")) unlock(object);
}
void LockString(QUORstringRecord* text) {
  if (auto lock = EngineEntry<void (*)(QUORstringRecord*)>("RuntimeLockString")) lock(text);
}
void UnlockString(QUORstringRecord* text) {
  if (auto unlock = EngineEntry<void (*)(QUORstringRecord*)>("RuntimeUnlockString")) unlock(text);
}

// Called by the engine when the last reference goes.
void FinalizeVariant(Variant* variant) {
  // Only these two kinds own a reference. The tag must be tested first, because for other kinds
  // the same bytes are a number and not a pointer.
  if (variant->kind == Kind::String) UnlockString(variant->text);
  if (variant->kind == Kind::Object) UnlockObject(variant->object);
}

ClassRecord& VariantClass() {
  // Built once, on the first call. IsVariant recognises a Variant by the address of this record,
  // so there must be just one.
  static ClassRecord record = [] {
    ClassRecord r{};
    // Made outside any StringStore, so the class name does not show up as a live string in a leak
    // count.
    r.name = MakeStringRecord("Variant", 7, kEncodingASCII);
    r.instanceSize = sizeof(Variant);
    r.finalizer = reinterpret_cast<const void*>(&FinalizeVariant);
    return r;
  }();
  return record;
}

bool IsVariant(const ObjectHeader* object) { return object != nullptr && object->classRecord == &VariantClass(); }

// A new Variant with one reference; null when no engine makes objects.
Variant* NewVariant(Kind kind) {
  auto newObject = EngineEntry<ObjectHeader* (*)(ClassRecord*)>("RuntimeNewObject");
  auto* variant = newObject != nullptr ? reinterpret_cast<Variant*>(newObject(&VariantClass())) : nullptr;
  if (variant == nullptr) return nullptr;
  variant->kind = kind;
  // Clears the whole payload, so a String or Object Variant starts with a null pointer and can be
  // finalized before its value is set.
  variant->integer = 0;
  return variant;
}

// The value is stored as given, without a range check against the kind, so callers pass one that
// already fits.
Variant* IntegerVariant(Kind kind, int64_t value) {
  Variant* variant = NewVariant(kind);
  if (variant != nullptr) variant->integer = value;
  return variant;
}

Variant* RealVariant(Kind kind, double value) {
  Variant* variant = NewVariant(kind);
  if (variant != nullptr) variant->real = value;
  return variant;
}

Variant* TextVariant(std::string_view text) {
  Variant* variant = NewVariant(Kind::String);
  // The new record's single reference passes to the Variant, so there is no LockString here,
  // unlike in StringToVariant. Empty text is held as a null pointer under Kind::String.
  if (variant != nullptr) variant->text = NewScriptString(text);
  return variant;
}

// ---- Reading a Variant's value as another type

bool IsReal(Kind kind) { return kind == Kind::Single || kind == Kind::Double || kind == Kind::Currency; }
bool IsText(const Variant* v) { return v != nullptr && v->kind == Kind::String; }

// Declared ahead because RealOf and TextOf call each other. The recursion ends at once: RealOf
// asks for text only for a String, and TextOf asks for a real only for the real kinds.
std::string TextOf(const Variant* v);

double RealOf(const Variant* v) {
  if (v == nullptr) return 0;
  switch (v->kind) {
    case Kind::Single:
    case Kind::Double: return v->real;
    case Kind::Currency: return static_cast<double>(v->integer) / kCurrencyScale;
    // Read through the unsigned member, since values from 2^63 up would come out negative through
    // integer.
    case Kind::UInt64: return static_cast<double>(v->unsignedInteger);
    case Kind::String: return LeadingNumber(TextOf(v));
    case Kind::Object: return 0;
    // Int32, UInt32, Int64, Boolean and Color. Integers beyond 2^53 may be rounded to the nearest
    // double.
    default: return static_cast<double>(v->integer);
  }
}

// Reals are cut toward 0, as the language's integer conversions do; NaN
// and values out of range give 0.
int64_t IntegerOf(const Variant* v) {
  if (v == nullptr) return 0;
  // Currency counts as real here, so an amount of 1.5 gives 1 and not its stored 15000.
  if (IsReal(v->kind) || v->kind == Kind::String) {
    double real = std::trunc(RealOf(v));
    // Written as a negated range test because NaN fails every comparison and so lands in the
    // return. The upper bound is 2^63 itself, which is excluded: casting it to int64_t would be
    // undefined.
    if (!(real >= -9.2233720368547758e18 && real < 9.2233720368547758e18)) return 0;
    return static_cast<int64_t>(real);
  }
  return v->kind == Kind::Object ? 0 : v->integer;
}

// Needs a non-null Variant; TextOf has dealt with nil before it calls this. A Color of 255 reads
// &h000000FF.
std::string IntegerText(const Variant* v) {
  char text[32];
  if (v->kind == Kind::UInt64) {
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(v->unsignedInteger));
  } else if (v->kind == Kind::Color) {
    std::snprintf(text, sizeof text, "&h%08X", static_cast<unsigned>(v->integer));
  } else {
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v->integer));
  }
  return text;
}

std::string TextOf(const Variant* v) {
  if (v == nullptr) return {};
  switch (v->kind) {
    case Kind::String: return ScriptTextUtf8(v->text);
    case Kind::Object: return {};
    case Kind::Boolean: return v->integer != 0 ? "True" : "False";
    case Kind::Single:
    case Kind::Double:
    // Goes through RealOf so that a Currency is unscaled first: a stored 15000 is formatted as
    // 1.5.
    case Kind::Currency: return ShortestNumberText(RealOf(v));
    default: return IntegerText(v);
  }
}

bool TruthOf(const Variant* v) {
  // Settles nil and objects together: nil is false, and an Object Variant is true when it holds an
  // object.
  if (v == nullptr || v->kind == Kind::Object) return v != nullptr && v->object != nullptr;
  if (v->kind == Kind::String) {
    std::string text = TextOf(v);
    // The word is matched in any case. Other text counts by its number, so "0" is false and "2" is
    // true.
    return CompareText(text, "True", true) == 0 || LeadingNumber(text) != 0;
  }
  return IsReal(v->kind) ? RealOf(v) != 0 : v->integer != 0;
}

// Integer arithmetic applies while neither side is a real number or text.
bool BothIntegers(const Variant* a, const Variant* b) {
  // Nil counts as the integer 0, so nil + 5 is an Int32 5. Boolean and Color count as well: True +
  // True is 2. An object does not, which sends the operation to Doubles with the object read as 0.
  auto integral = [](const Variant* v) { return v == nullptr || (!IsReal(v->kind) && v->kind != Kind::String && v->kind != Kind::Object); };
  return integral(a) && integral(b);
}
bool AnyWide(const Variant* a, const Variant* b) {
  auto wide = [](const Variant* v) { return v != nullptr && (v->kind == Kind::Int64 || v->kind == Kind::UInt64); };
  return wide(a) || wide(b);
}

// Picks the kind from the operands and the value. Int32 2147483647 + 1 arrives as 2147483648, does
// not fit and becomes an Int64; with a wide operand even 3 stays an Int64.
Variant* IntegerResult(int64_t value, bool wide) {
  bool fits = value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
  return IntegerVariant(wide || !fits ? Kind::Int64 : Kind::Int32, value);
}

// Wrapping 64-bit arithmetic, so no overflow is undefined.
int64_t Wrap(uint64_t value) { return static_cast<int64_t>(value); }

// Each operator passes its integer and its real form, and the operand kinds choose one. Integers
// are combined in 64 bits before IntegerResult narrows them, so a 32-bit overflow is seen and not
// lost.
Variant* Arithmetic(const Variant* a, const Variant* b, const std::function<int64_t(int64_t, int64_t)>& onIntegers,
                    const std::function<double(double, double)>& onReals) {
  if (BothIntegers(a, b)) return IntegerResult(onIntegers(IntegerOf(a), IntegerOf(b)), AnyWide(a, b));
  return RealVariant(Kind::Double, onReals(RealOf(a), RealOf(b)));
}

// ---- The entries

int32_t VarType(Variant* v) { return v == nullptr ? 0 : TypeCode(v->kind); }

// The whole text must be one number, apart from blanks around it: " 12 " and "1e3" pass, "12abc"
// and "" do not. This is stricter than RealOf, which takes a number from the start of the text.
bool IsNumericText(const std::string& text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  char* end = nullptr;
  std::strtod(text.c_str() + start, &end);
  // An end equal to the start means strtod read nothing, as for "abc". The second test allows only
  // spaces and tabs after the number.
  return end != text.c_str() + start && text.find_first_not_of(" \t", end - text.c_str()) == std::string::npos;
}

bool RuntimeIsNumeric(Variant* v) {
  if (v == nullptr) return false;
  if (v->kind == Kind::String) return IsNumericText(TextOf(v));
  // Boolean and Color count as numeric too, as arithmetic takes them as integers.
  return v->kind != Kind::Object;
}

// Nil has two forms: a null reference, and an Object Variant holding no object. A String Variant
// with null text is empty text and not nil.
bool IsNull(Variant* v) { return v == nullptr || (v->kind == Kind::Object && v->object == nullptr); }

template <typename T>
int32_t Order(T x, T y) {
  return x < y ? -1 : x > y ? 1 : 0;
}

// Nil equals only nil and sorts first; objects compare by identity, text
// case-blind, numbers by value.
int32_t VariantCompare(Variant* a, Variant* b) {
  bool aNil = IsNull(a), bNil = IsNull(b);
  // Orders by "is not nil": nil against 5 is Order(false, true), which gives -1, and two nils give
  // 0.
  if (aNil || bNil) return Order(!aNil, !bNil);
  if (a->kind == Kind::Object || b->kind == Kind::Object) {
    auto identity = [](const Variant* v) { return v->kind == Kind::Object ? reinterpret_cast<uintptr_t>(v->object) : 0; };
    // Nil objects were handled above, so a held object has a nonzero address and cannot match the
    // 0 of a non-object. Different identities imply two different Variants, so ordering by their
    // own addresses cannot give 0. That order has no meaning beyond telling them apart.
    return identity(a) == identity(b) ? 0 : Order(reinterpret_cast<uintptr_t>(a), reinterpret_cast<uintptr_t>(b));
  }
  // One text side is enough to compare both as text, so the number 10 sorts before the text "9".
  if (IsText(a) || IsText(b)) return CompareText(TextOf(a), TextOf(b), true);
  // Compared as 64-bit integers because doubles would merge neighbouring values beyond 2^53.
  if (BothIntegers(a, b)) return Order(IntegerOf(a), IntegerOf(b));
  return Order(RealOf(a), RealOf(b));
}

bool VariantEqual(Variant* a, Variant* b) { return VariantCompare(a, b) == 0; }

int32_t VariantHash(Variant* v) {
  if (v == nullptr) return 0;
  if (v->kind == Kind::Object) return static_cast<int32_t>(reinterpret_cast<uintptr_t>(v->object));
  // Works on the text form because VariantCompare can find a number and a text equal: Int32 5 and
  // "5" both hash "5". Folding gives "abc" and "ABC" one hash, to match the case-blind comparison.
  std::string key = IsText(v) ? FoldCase(TextOf(v), true) : TextOf(v);
  // 32-bit FNV-1a: each byte is mixed in before the multiplication, which wraps in unsigned
  // arithmetic.
  uint32_t hash = 2166136261u;
  for (unsigned char c : key) hash = (hash ^ c) * 16777619u;
  return static_cast<int32_t>(hash);
}

// Keeps the low 32 bits of the 64-bit value: 4294967301 gives 5.
int32_t VariantToInt32(Variant* v) { return static_cast<int32_t>(IntegerOf(v)); }
uint32_t VariantToUInt32(Variant* v) { return static_cast<uint32_t>(IntegerOf(v)); }
int64_t VariantToInt64(Variant* v) { return IntegerOf(v); }
uint64_t VariantToUInt64(Variant* v) {
  return v != nullptr && v->kind == Kind::UInt64 ? v->unsignedInteger : static_cast<uint64_t>(IntegerOf(v));
}
uint32_t VariantToColor(Variant* v) { return static_cast<uint32_t>(IntegerOf(v)); }
float VariantToSingle(Variant* v) { return static_cast<float>(RealOf(v)); }
double VariantToDouble(Variant* v) { return RealOf(v); }
int64_t VariantToCurrency(Variant* v) {
  // Returned as stored, so an amount keeps its exact value instead of passing through a double.
  if (v != nullptr && v->kind == Kind::Currency) return v->integer;
  // Digits past the fourth decimal are cut, not rounded: 1.23456 becomes 12345.
  return static_cast<int64_t>(std::trunc(RealOf(v) * kCurrencyScale));
}
bool VariantToBoolean(Variant* v) { return TruthOf(v); }

// The held object with a reference for the caller; nil for other values.
ObjectHeader* VariantToObject(Variant* v) {
  ObjectHeader* object = v != nullptr && v->kind == Kind::Object ? v->object : nullptr;
  LockObject(object);
  return object;
}

// The caller gets one reference to release either way: an added one on the held record itself,
// which is not copied, or the first one of a new record.
QUORstringRecord* VariantToString(Variant* v) {
  if (IsText(v)) {
    LockString(v->text);
    return v->text;
  }
  return NewScriptString(TextOf(v));
}

Variant* Int32ToVariant(int32_t value) { return IntegerVariant(Kind::Int32, value); }
Variant* UInt32ToVariant(uint32_t value) { return IntegerVariant(Kind::UInt32, value); }
Variant* Int64ToVariant(int64_t value) { return IntegerVariant(Kind::Int64, value); }
// The cast keeps the bits; Kind::UInt64 tells the readers to take them as unsigned.
Variant* UInt64ToVariant(uint64_t value) { return IntegerVariant(Kind::UInt64, static_cast<int64_t>(value)); }
Variant* ColorToVariant(uint32_t value) { return IntegerVariant(Kind::Color, value); }
// Widened to double without rounding back, so 0.1 is held as the nearest Single, about
// 0.100000001.
Variant* SingleToVariant(float value) { return RealVariant(Kind::Single, value); }
Variant* DoubleToVariant(double value) { return RealVariant(Kind::Double, value); }
Variant* CurrencyToVariant(int64_t value) { return IntegerVariant(Kind::Currency, value); }
// Booleans arrive as a 32-bit word whose low byte is the value.
Variant* BooleanToVariant(int32_t value) { return IntegerVariant(Kind::Boolean, (value & 0xFF) != 0 ? 1 : 0); }

Variant* StringToVariant(QUORstringRecord* text) {
  Variant* variant = NewVariant(Kind::String);
  if (variant == nullptr) return nullptr;
  // Locked only once the Variant exists, so a failed allocation leaves the caller's string count
  // as it was.
  LockString(text);
  variant->text = text;
  return variant;
}

// Nil is the nil Variant; a Variant passed as an object is itself.
Variant* ObjectToVariant(ObjectHeader* object) {
  if (object == nullptr) return nullptr;
  // Keeps a Variant from being boxed inside another. The added reference makes the result the
  // caller's to release, just like a new Variant.
  if (IsVariant(object)) {
    LockObject(object);
    return reinterpret_cast<Variant*>(object);
  }
  Variant* variant = NewVariant(Kind::Object);
  if (variant == nullptr) return nullptr;
  LockObject(object);
  variant->object = object;
  return variant;
}

// Decides whether + joins: "1" + "2" gives "12" and "a" + 3 gives "a3", but "12" + 3 does not
// join, as its only text is a number.
bool Joins(const Variant* a, const Variant* b) {
  if (IsText(a) && IsText(b)) return true;
  return (IsText(a) && !IsNumericText(TextOf(a))) || (IsText(b) && !IsNumericText(TextOf(b)));
}

// When Joins declines, a text operand still rules out integers, so "12" + 3 is the Double 15.
Variant* VariantAdd(Variant* a, Variant* b) {
  if (Joins(a, b)) return TextVariant(TextOf(a) + TextOf(b));
  return Arithmetic(
      a, b, [](int64_t x, int64_t y) { return Wrap(uint64_t(x) + uint64_t(y)); }, [](double x, double y) { return x + y; });
}
// Text is not joined here; two texts are read as numbers, so "5" - "2" is the Double 3.
Variant* VariantSubtract(Variant* a, Variant* b) {
  return Arithmetic(
      a, b, [](int64_t x, int64_t y) { return Wrap(uint64_t(x) - uint64_t(y)); }, [](double x, double y) { return x - y; });
}
// Multiplying as unsigned gives the same low 64 bits as a signed product, with the overflow
// defined.
Variant* VariantMultiply(Variant* a, Variant* b) {
  return Arithmetic(
      a, b, [](int64_t x, int64_t y) { return Wrap(uint64_t(x) * uint64_t(y)); }, [](double x, double y) { return x * y; });
}
// The result is a Double even for two integers: 7 / 2 is 3.5. A zero divisor gives an infinity or
// NaN instead of an error.
Variant* VariantDivide(Variant* a, Variant* b) { return RealVariant(Kind::Double, RealOf(a) / RealOf(b)); }

// By zero the quotient is 0 and the remainder the dividend, as for the
// language's own integers; the most negative value by -1 gives itself.
int64_t Quotient(int64_t x, int64_t y) {
  if (y == 0) return 0;
  // Handled apart because the most negative value divided by -1 does not fit in int64_t, and the
  // plain division would be undefined. Remainder needs the same guard.
  if (y == -1) return Wrap(0 - uint64_t(x));
  // Cuts toward 0: -7 by 2 is -3, and Remainder gives the matching -1.
  return x / y;
}
int64_t Remainder(int64_t x, int64_t y) {
  if (y == 0) return x;
  if (y == -1) return 0;
  return x % y;
}

// Both sides are cut to integers before dividing: 7.9 by 2 is 3, while a divisor of 0.5 becomes 0
// and the quotient is then 0.
Variant* VariantIntegerDivide(Variant* a, Variant* b) {
  return IntegerResult(Quotient(IntegerOf(a), IntegerOf(b)), AnyWide(a, b));
}
Variant* VariantModulo(Variant* a, Variant* b) {
  return IntegerResult(Remainder(IntegerOf(a), IntegerOf(b)), AnyWide(a, b));
}
Variant* VariantPower(Variant* a, Variant* b) { return RealVariant(Kind::Double, std::pow(RealOf(a), RealOf(b))); }

Variant* VariantNegate(Variant* v) {
  // A Currency comes back as a Double, as it does from the other arithmetic.
  if (v != nullptr && IsReal(v->kind)) return RealVariant(Kind::Double, -RealOf(v));
  if (IsText(v)) return RealVariant(Kind::Double, -RealOf(v));
  // Int32 -2147483648 negates to 2147483648, which IntegerResult widens to Int64. Nil gives an
  // Int32 0.
  return IntegerResult(Wrap(0 - uint64_t(IntegerOf(v))), AnyWide(v, nullptr));
}

bool BothBooleans(const Variant* a, const Variant* b) {
  return a != nullptr && b != nullptr && a->kind == Kind::Boolean && b->kind == Kind::Boolean;
}

// Booleans combine as truth values, anything else bit by bit.
Variant* VariantAnd(Variant* a, Variant* b) {
  // Boolean payloads are 0 or 1, so the bitwise operator is the logical one. Both sides must be
  // Boolean: True And 6 goes to the next line and gives the Int32 0.
  if (BothBooleans(a, b)) return IntegerVariant(Kind::Boolean, a->integer & b->integer);
  return IntegerResult(IntegerOf(a) & IntegerOf(b), AnyWide(a, b));
}
Variant* VariantOr(Variant* a, Variant* b) {
  if (BothBooleans(a, b)) return IntegerVariant(Kind::Boolean, a->integer | b->integer);
  return IntegerResult(IntegerOf(a) | IntegerOf(b), AnyWide(a, b));
}
Variant* VariantNot(Variant* v) {
  // Flips 0 and 1. The complement below would turn True into -2, which is why Booleans are taken
  // first.
  if (v != nullptr && v->kind == Kind::Boolean) return IntegerVariant(Kind::Boolean, v->integer ^ 1);
  return IntegerResult(~IntegerOf(v), AnyWide(v, nullptr));
}

// A function can be found by scripts only if it is listed here under its link name. The guard
// matters because NewScriptString can throw std::bad_alloc, which a guarded entry raises in the
// script.
const NamedEntry kVariantEntries[] = {
    OfferGuarded<&VarType>("VarType"),
    OfferGuarded<&RuntimeIsNumeric>("RuntimeIsNumeric"),
    OfferGuarded<&IsNull>("IsNull"),
    OfferGuarded<&VariantHash>("VariantHash"),
    OfferGuarded<&VariantEqual>("VariantEqual"),
    OfferGuarded<&VariantToInt32>("VariantToInt32"),
    OfferGuarded<&VariantToUInt32>("VariantToUInt32"),
    OfferGuarded<&VariantToInt64>("VariantToInt64"),
    OfferGuarded<&VariantToUInt64>("VariantToUInt64"),
    OfferGuarded<&VariantToColor>("VariantToColor"),
    OfferGuarded<&VariantToSingle>("VariantToSingle"),
    OfferGuarded<&VariantToDouble>("VariantToDouble"),
    OfferGuarded<&VariantToCurrency>("VariantToCurrency"),
    OfferGuarded<&VariantToObject>("VariantToObject"),
    OfferGuarded<&VariantToString>("VariantToString"),
    OfferGuarded<&VariantToBoolean>("VariantToBoolean"),
    // The host has no Date class: only an object a Variant holds is one.
    OfferGuarded<&VariantToObject>("VariantToDate"),
    OfferGuarded<&VariantCompare>("VariantCompare"),
    OfferGuarded<&VariantAdd>("VariantAdd"),
    OfferGuarded<&VariantSubtract>("VariantSubtract"),
    OfferGuarded<&VariantMultiply>("VariantMultiply"),
    OfferGuarded<&VariantDivide>("VariantDivide"),
    OfferGuarded<&VariantIntegerDivide>("VariantIntegerDivide"),
    OfferGuarded<&VariantModulo>("VariantModulo"),
    OfferGuarded<&VariantNegate>("VariantNegate"),
    OfferGuarded<&VariantPower>("VariantPower"),
    OfferGuarded<&VariantAnd>("VariantAnd"),
    OfferGuarded<&VariantOr>("VariantOr"),
    OfferGuarded<&VariantNot>("VariantNot"),
    OfferGuarded<&Int32ToVariant>("Int32ToVariant"),
    OfferGuarded<&UInt32ToVariant>("UInt32ToVariant"),
    OfferGuarded<&Int64ToVariant>("Int64ToVariant"),
    OfferGuarded<&UInt64ToVariant>("UInt64ToVariant"),
    OfferGuarded<&ColorToVariant>("ColorToVariant"),
    OfferGuarded<&SingleToVariant>("SingleToVariant"),
    OfferGuarded<&DoubleToVariant>("DoubleToVariant"),
    OfferGuarded<&CurrencyToVariant>("CurrencyToVariant"),
    OfferGuarded<&ObjectToVariant>("ObjectToVariant"),
    OfferGuarded<&StringToVariant>("StringToVariant"),
    OfferGuarded<&BooleanToVariant>("BooleanToVariant"),
};

}  // namespace

// The one way in from outside, as everything above has internal linkage.
void* FindVariantEntry(const char* linkName) { return FindNamedEntry(kVariantEntries, linkName); }

}  // namespace standin
