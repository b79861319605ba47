// Numeric conversions with defined results for every input: C++ casts of
// NaN or out-of-range floating values are undefined, so each range is
// tested before the cast.
#include "runtime/NumericConversions.h"

#include <cstdint>

namespace {

// Floating sources pass a range test and then a truncating cast; the unsigned and Currency targets
// reduce to the signed 64-bit truncation, so its out-of-range result decides theirs. Integers
// become Currency by an unsigned multiplication by 10000, and Currency comes back by a division.
// Single arguments widen to double exactly, which lets both widths share the helpers.
constexpr double kTwo63 = 9223372036854775808.0;
constexpr double kTwo64 = 18446744073709551616.0;
constexpr int64_t kCurrencyScale = 10000;

int64_t TruncateToSInt64(double x) {
  // The upper bound is exclusive because 2^63 is the first double too large. NaN fails both
  // comparisons.
  if (x >= -kTwo63 && x < kTwo63) return static_cast<int64_t>(x);
  return INT64_MIN;
}

int32_t TruncateToSInt32(double x) {
  // The bounds lie one past the range, since the fraction is dropped: -2147483648.9 still fits.
  if (x > -2147483649.0 && x < 2147483648.0) return static_cast<int32_t>(x);
  return INT32_MIN;
}

// The indefinite 64-bit value has 0 in its low word, which is the defined
// result out of range.
uint32_t TruncateToUInt32(double x) { return static_cast<uint32_t>(TruncateToSInt64(x)); }

uint64_t TruncateToUInt64(double x) {
  // 1e19 less 2^64 is -8446744073709551616, whose bits read as unsigned are 1e19 again.
  return static_cast<uint64_t>(TruncateToSInt64(x >= kTwo63 ? x - kTwo64 : x));
}

int64_t TruncateToCurrency(double x) {
  // 1.99999 scales to about 19999.9 and is stored as 19999, or 1.9999.
  const double product = x * static_cast<double>(kCurrencyScale);
  return TruncateToSInt64(product);
}

int64_t ScaleToCurrency(uint64_t value) {
  return static_cast<int64_t>(value * static_cast<uint64_t>(kCurrencyScale));
}

}  // namespace

double RuntimeCvtSInt32ToReal64(int32_t value) noexcept { return value; }
int64_t RuntimeCvtSInt32ToCurrency(int32_t value) noexcept {
  // The value is widened with its sign first, so -1 becomes 2^64 - 1 and the wrapped product reads
  // as -10000.
  return ScaleToCurrency(static_cast<uint64_t>(int64_t{value}));
}
double RuntimeCvtUInt32ToReal64(uint32_t value) noexcept { return value; }
int64_t RuntimeCvtUInt32ToCurrency(uint32_t value) noexcept { return ScaleToCurrency(value); }
double RuntimeCvtSInt64ToReal64(int64_t value) noexcept { return static_cast<double>(value); }
int64_t RuntimeCvtSInt64ToCurrency(int64_t value) noexcept {
  return ScaleToCurrency(static_cast<uint64_t>(value));
}
double RuntimeCvtUInt64ToReal64(uint64_t value) noexcept {
  const double asSigned = static_cast<double>(static_cast<int64_t>(value));
  // With bit 63 set the signed reading is 2^64 too low, so that much is added back: 2^63 reads as
  // -2^63 and ends as 2^63.
  return (value >> 63) != 0 ? asSigned + kTwo64 : asSigned;
}
int64_t RuntimeCvtUInt64ToCurrency(uint64_t value) noexcept { return ScaleToCurrency(value); }

int32_t RuntimeCvtReal32ToSInt32(float value) noexcept { return TruncateToSInt32(value); }
uint32_t RuntimeCvtReal32ToUInt32(float value) noexcept { return TruncateToUInt32(value); }
int64_t RuntimeCvtReal32ToSInt64(float value) noexcept { return TruncateToSInt64(value); }
uint64_t RuntimeCvtReal32ToUInt64(float value) noexcept { return TruncateToUInt64(value); }
int64_t RuntimeCvtReal32ToCurrency(float value) noexcept { return TruncateToCurrency(value); }
int32_t RuntimeCvtReal64ToSInt32(double value) noexcept { return TruncateToSInt32(value); }
uint32_t RuntimeCvtReal64ToUInt32(double value) noexcept { return TruncateToUInt32(value); }
int64_t RuntimeCvtReal64ToSInt64(double value) noexcept { return TruncateToSInt64(value); }
uint64_t RuntimeCvtReal64ToUInt64(double value) noexcept { return TruncateToUInt64(value); }
int64_t RuntimeCvtReal64ToCurrency(double value) noexcept { return TruncateToCurrency(value); }

int32_t RuntimeCvtCurrencyToSInt32(int64_t value) noexcept {
  return static_cast<int32_t>(value / kCurrencyScale);
}
uint32_t RuntimeCvtCurrencyToUInt32(int64_t value) noexcept {
  return static_cast<uint32_t>(value / kCurrencyScale);
}
int64_t RuntimeCvtCurrencyToSInt64(int64_t value) noexcept { return value / kCurrencyScale; }
uint64_t RuntimeCvtCurrencyToUInt64(int64_t value) noexcept {
  // Negative amounts wrap: -1.5 is -15000, truncates to -1 and becomes 2^64 - 1.
  return static_cast<uint64_t>(value / kCurrencyScale);
}
double RuntimeCvtCurrencyToReal64(int64_t value) noexcept {
  // Counts beyond 2^53 may already be rounded by the cast, before the division.
  return static_cast<double>(value) / static_cast<double>(kCurrencyScale);
}
