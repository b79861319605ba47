// CGPPC numeric conversions: each pair of (normalised) types is a move, a
// 64-bit pair copy or a run-time intrinsic. The narrower integer types
// convert as their 32-bit kin, Single as Double: widths come from the loads
// and the store of the destination's type.
#include "codegen/CGPPC.h"
#include "codegen/Intrinsics.h"
#include "engine/EngineAssert.h"

namespace {

enum class ConversionKind : uint8_t { kMove, kPair, kCall, kUnsupported };

struct Conversion {
  ConversionKind kind;
  int32_t intrinsic;
};

// Rows and columns of the table below, in this order.
constexpr MainType kConvertedTypes[] = {kSInt32Type, kUInt32Type, kSInt64Type,
                                        kUInt64Type, kReal64Type, kCurrencyType};
constexpr int32_t kConvertedTypeCount = 6;

constexpr Conversion M = {ConversionKind::kMove, kNoIntrinsic};
constexpr Conversion P = {ConversionKind::kPair, kNoIntrinsic};
constexpr Conversion X = {ConversionKind::kUnsupported, kNoIntrinsic};
constexpr Conversion Call(int32_t intrinsic) { return {ConversionKind::kCall, intrinsic}; }

// from (row) to (column)
constexpr Conversion kConversions[kConvertedTypeCount][kConvertedTypeCount] = {
    {M, M, P, P, Call(kIntrinsicRuntimeCvtSInt32ToReal64), Call(kIntrinsicRuntimeCvtSInt32ToCurrency)},
    {M, M, P, P, Call(kIntrinsicRuntimeCvtUInt32ToReal64), Call(kIntrinsicRuntimeCvtUInt32ToCurrency)},
    {P, P, P, P, Call(kIntrinsicRuntimeCvtSInt64ToReal64), Call(kIntrinsicRuntimeCvtSInt64ToCurrency)},
    {P, P, P, P, Call(kIntrinsicRuntimeCvtUInt64ToReal64), Call(kIntrinsicRuntimeCvtUInt64ToCurrency)},
    {Call(kIntrinsicRuntimeCvtReal64ToSInt32), Call(kIntrinsicRuntimeCvtReal64ToUInt32),
     Call(kIntrinsicRuntimeCvtReal64ToSInt64), Call(kIntrinsicRuntimeCvtReal64ToUInt64), M,
     Call(kIntrinsicRuntimeCvtReal64ToCurrency)},
    {Call(kIntrinsicRuntimeCvtCurrencyToSInt32), Call(kIntrinsicRuntimeCvtCurrencyToUInt32),
     Call(kIntrinsicRuntimeCvtCurrencyToSInt64), Call(kIntrinsicRuntimeCvtCurrencyToUInt64),
     Call(kIntrinsicRuntimeCvtCurrencyToReal64), X},
};

MainType NormalisedType(MainType type) {
  switch (type) {
    case kSInt8Type:
    case kSInt16Type:
      return kSInt32Type;
    case kUInt8Type:
    case kUInt16Type:
      return kUInt32Type;
    case kReal32Type:
      return kReal64Type;
    default:
      return type;
  }
}

// The table index of a normalised type, or -1.
int32_t ConvertedTypeIndex(MainType type) {
  for (int32_t i = 0; i < kConvertedTypeCount; ++i)
    if (kConvertedTypes[i] == type) return i;
  return -1;
}

Conversion ConversionBetween(MainType from, MainType to) {
  const int32_t row = ConvertedTypeIndex(NormalisedType(from));
  const int32_t column = ConvertedTypeIndex(NormalisedType(to));
  if (row < 0 || column < 0) return X;
  return kConversions[row][column];
}

}  // namespace

void CGPPC::GenerateConvert(const TacLine& line) {
  if (!ENGINE_ASSERT(line.opA->mType.IsNumeric()) || !ENGINE_ASSERT(line.result->mType.IsNumeric()) ||
      !ENGINE_ASSERT(not line.result->IsConstant()))
    return;
  const Conversion conversion = ConversionBetween(line.opA->mType.GetMainType(), line.result->mType.GetMainType());
  switch (conversion.kind) {
    case ConversionKind::kMove:
      StoreTacAddr(RegisterFor(line.opA), line.result);
      break;
    case ConversionKind::kPair: {
      int32_t hi = 0, lo = 0;
      Load64IntoNewRegisters(line.opA, &hi, &lo);
      Store64(hi, lo, line.result);
      break;
    }
    case ConversionKind::kCall:
      mArguments.push_back(line.opA);
      CallIntrinsic(conversion.intrinsic, line.result);
      break;
    case ConversionKind::kUnsupported:
      ReportInternal("unsupported numeric conversion");
      break;
  }
}
