// Typed constants: numbers made into constant values of the six numeric
// types, and constant values read back as numbers. Every conversion here
// has a defined result (C++ casts of out-of-range floating values do not),
// and the unsigned types are read and written as the run time holds them.
#include <cmath>
#include <cstring>

#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

constexpr double kTwo63 = 9223372036854775808.0;
constexpr double kTwo64 = 18446744073709551616.0;

void ReportTypeFault(const char* before, const DataType& type, const char* after) {
  QUORstring message("failed assertion: \r");
  message += before;
  message += TypeToName(type);
  message += after;
  ReportAssertion(message.CString(), __FILE__, __LINE__);
}

// As the run time converts to UInt64: values of 2^63 and more are first
// brought into the signed range. UInt32 takes the low word of the signed
// 64-bit truncation.
uint64_t TruncateToUInt64(double x) {
  return static_cast<uint64_t>(TruncateToSInt64(x >= kTwo63 ? x - kTwo64 : x));
}

ConstantValue Int64Value(uint64_t bits) {
  return ConstantValue(static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32));
}

ConstantValue SingleValue(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return ConstantValue(static_cast<int32_t>(bits));
}

TacAddr* ConstantFrom(const ConstantValue& value, const DataType& type) {
  if (!ENGINE_ASSERT(gContext)) return nullptr;
  return gContext->Constant(value, type);
}

SemRef ValueOfConstant(TacAddr* constant, const SourceRange* range) {
  return constant != nullptr ? NewSemValue(constant, range) : SemRef();
}

bool IsMakerTarget(const DataType& type) {
  MainType main = type.GetMainType();
  if (main >= kSInt32Type && main <= kReal64Type) return true;
  ReportTypeFault("can't make a SemConstant from ", type, "");
  return false;
}

// The integer forms, after each has been brought to 64 bits (sign-extended
// for the signed forms).
TacAddr* IntegerConstantOf(uint64_t bits, bool isUnsigned, const DataType& type) {
  if (!IsMakerTarget(type)) return nullptr;
  switch (type.GetMainType()) {
    case kSInt32Type:
      // The pool's shared Int32 constants, as the general maker would find them.
      if (type.Declaration() == nullptr && ENGINE_ASSERT(gContext)) {
        return gContext->Int32Constant(static_cast<int32_t>(static_cast<uint32_t>(bits)));
      }
      return ConstantFrom(ConstantValue(static_cast<int32_t>(static_cast<uint32_t>(bits))), type);
    case kUInt32Type:
      return ConstantFrom(ConstantValue(static_cast<int32_t>(static_cast<uint32_t>(bits))), type);
    case kSInt64Type:
    case kUInt64Type:
      return ConstantFrom(Int64Value(bits), type);
    case kReal32Type: {
      float value = isUnsigned ? static_cast<float>(bits) : static_cast<float>(static_cast<int64_t>(bits));
      return ConstantFrom(SingleValue(value), type);
    }
    default: {
      double value = isUnsigned ? static_cast<double>(bits) : static_cast<double>(static_cast<int64_t>(bits));
      return ConstantFrom(ConstantValue(value), type);
    }
  }
}

const TacAddr* ReadableConstant(const SemRef& ref) {
  if (!ENGINE_ASSERT(ref) || !ENGINE_ASSERT(ref->IsConstant())) return nullptr;
  return ref->GetAddr();
}

// The whole numbers as the constant's own type holds them; false for the
// floating types, Currency and everything that is no number.
bool ReadInteger(const ConstantValue& value, MainType main, int64_t* number, bool* isUnsigned) {
  *isUnsigned = false;
  switch (main) {
    case kSInt8Type: *number = static_cast<int8_t>(value.uSInt32); return true;
    case kSInt16Type: *number = static_cast<int16_t>(value.uSInt32); return true;
    case kSInt32Type: *number = value.uSInt32; return true;
    case kSInt64Type: *number = value.AsInt64(); return true;
    default: break;
  }
  *isUnsigned = true;
  switch (main) {
    case kUInt8Type: *number = static_cast<uint8_t>(value.uSInt32); return true;
    case kUInt16Type: *number = static_cast<uint16_t>(value.uSInt32); return true;
    case kUInt32Type: *number = static_cast<uint32_t>(value.uSInt32); return true;
    case kUInt64Type: *number = value.AsInt64(); return true;
    default: return false;
  }
}

bool ReadFloat(const ConstantValue& value, MainType main, double* number) {
  if (main == kReal32Type) {
    *number = value.AsReal32();
    return true;
  }
  if (main == kReal64Type) {
    *number = value.AsReal64();
    return true;
  }
  return false;
}

// A constant's number as its own type holds it; a constant of no readable
// type is reported and reads as 0.
struct ConstantNumber {
  enum Kind { kWhole, kReal, kNone } kind = kNone;
  int64_t whole = 0;
  bool isUnsigned = false;
  double real = 0.0;
};

ConstantNumber ReadNumber(const TacAddr& constant) {
  ConstantNumber n;
  const ConstantValue& value = constant.GetValue();
  MainType main = constant.mType.GetMainType();
  if (ReadInteger(value, main, &n.whole, &n.isUnsigned)) {
    n.kind = ConstantNumber::kWhole;
  } else if (ReadFloat(value, main, &n.real)) {
    n.kind = ConstantNumber::kReal;
  } else {
    ReportTypeFault("", constant.mType, " is not a numeric type");
  }
  return n;
}

}  // namespace

int32_t TruncateToSInt32(double x) {
  if (x > -2147483649.0 && x < 2147483648.0) return static_cast<int32_t>(x);
  return INT32_MIN;
}

int64_t TruncateToSInt64(double x) {
  if (x >= -kTwo63 && x < kTwo63) return static_cast<int64_t>(x);
  return INT64_MIN;
}

TacAddr* NumberConstant(int32_t value, const DataType& type) {
  return IntegerConstantOf(static_cast<uint64_t>(int64_t{value}), false, type);
}

TacAddr* NumberConstant(int64_t value, const DataType& type) {
  return IntegerConstantOf(static_cast<uint64_t>(value), false, type);
}

TacAddr* NumberConstant(uint64_t value, const DataType& type) { return IntegerConstantOf(value, true, type); }

TacAddr* NumberConstant(double value, const DataType& type) {
  if (!IsMakerTarget(type)) return nullptr;
  switch (type.GetMainType()) {
    case kSInt32Type:
      return ConstantFrom(ConstantValue(TruncateToSInt32(value)), type);
    case kUInt32Type:
      return ConstantFrom(ConstantValue(static_cast<int32_t>(static_cast<uint32_t>(TruncateToSInt64(value)))), type);
    case kSInt64Type:
      return ConstantFrom(Int64Value(static_cast<uint64_t>(TruncateToSInt64(value))), type);
    case kUInt64Type:
      return ConstantFrom(Int64Value(TruncateToUInt64(value)), type);
    case kReal32Type:
      return ConstantFrom(SingleValue(static_cast<float>(value)), type);
    default:
      return ConstantFrom(ConstantValue(value), type);
  }
}

SemRef MakeSemConstant(int32_t value, const DataType& type, const SourceRange* range) {
  return ValueOfConstant(NumberConstant(value, type), range);
}

SemRef MakeSemConstant(int64_t value, const DataType& type, const SourceRange* range) {
  return ValueOfConstant(NumberConstant(value, type), range);
}

SemRef MakeSemConstant(uint64_t value, const DataType& type, const SourceRange* range) {
  return ValueOfConstant(NumberConstant(value, type), range);
}

SemRef MakeSemConstant(double value, const DataType& type, const SourceRange* range) {
  return ValueOfConstant(NumberConstant(value, type), range);
}

double ConstantAsDouble(const TacAddr& constant) {
  ConstantNumber n = ReadNumber(constant);
  if (n.kind == ConstantNumber::kWhole) {
    return n.isUnsigned ? static_cast<double>(static_cast<uint64_t>(n.whole)) : static_cast<double>(n.whole);
  }
  return n.real;
}

int64_t ConstantAsSInt64(const TacAddr& constant) {
  ConstantNumber n = ReadNumber(constant);
  return n.kind == ConstantNumber::kReal ? TruncateToSInt64(n.real) : n.whole;
}

uint64_t ConstantAsUInt64(const TacAddr& constant) {
  ConstantNumber n = ReadNumber(constant);
  if (n.kind != ConstantNumber::kReal) return static_cast<uint64_t>(n.whole);
  // NaN takes the upper path as well: the comparison is false for it.
  return std::isnan(n.real) ? static_cast<uint64_t>(INT64_MIN) : TruncateToUInt64(n.real);
}

double SemConstantAsDouble(const SemRef& ref) {
  const TacAddr* constant = ReadableConstant(ref);
  return constant != nullptr ? ConstantAsDouble(*constant) : 0.0;
}

int64_t SemConstantAsSInt64(const SemRef& ref) {
  const TacAddr* constant = ReadableConstant(ref);
  return constant != nullptr ? ConstantAsSInt64(*constant) : 0;
}

uint64_t SemConstantAsUInt64(const SemRef& ref) {
  const TacAddr* constant = ReadableConstant(ref);
  return constant != nullptr ? ConstantAsUInt64(*constant) : 0;
}
