// 64-bit and Currency arithmetic. Signed division works on magnitudes, so
// no operand can trap; products wrap in unsigned arithmetic.
#include "runtime/Int64Arithmetic.h"

#include "runtime/UInt128.h"

namespace {

// Signed division, remainder and Currency operations work on unsigned magnitudes and put the sign
// back at the end. The Currency entries also pass through a 128-bit product, so scaling by 10000
// loses no high bits before the division.
constexpr uint64_t kCurrencyScale = 10000;

uint64_t Magnitude(int64_t value) {
  // Negating after the cast is defined even for the most negative value, whose magnitude is 2^63.
  return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

int64_t WithSign(uint64_t magnitude, bool negative) {
  return static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
}

}  // namespace

int64_t RuntimeMulSInt64(int64_t a, int64_t b) noexcept {
  return static_cast<int64_t>(RuntimeMulUInt64(static_cast<uint64_t>(a), static_cast<uint64_t>(b)));
}

uint64_t RuntimeMulUInt64(uint64_t a, uint64_t b) noexcept { return a * b; }

int64_t RuntimeDivSInt64(int64_t a, int64_t b) noexcept {
  if (b == 0) return 0;
  return WithSign(Magnitude(a) / Magnitude(b), (a < 0) != (b < 0));
}

uint64_t RuntimeDivUInt64(uint64_t a, uint64_t b) noexcept { return b == 0 ? 0 : a / b; }

int64_t RuntimeModSInt64(int64_t a, int64_t b) noexcept {
  if (b == 0) return a;
  // The remainder takes the dividend's sign: -7 by 3 leaves -1.
  return WithSign(Magnitude(a) % Magnitude(b), a < 0);
}

uint64_t RuntimeModUInt64(uint64_t a, uint64_t b) noexcept { return b == 0 ? a : a % b; }

int64_t RuntimeShiftLeftInt64(int64_t value, int32_t count) noexcept {
  return static_cast<int64_t>(static_cast<uint64_t>(value) << (count & 63));
}

int64_t RuntimeShiftRightInt64(int64_t value, int32_t count) noexcept {
  return value >> (count & 63);
}

int64_t RuntimeMulCurrency(int64_t a, int64_t b) noexcept {
  const UInt128 product = MultiplyWide(Magnitude(a), Magnitude(b));
  // The product carries the scale twice, so one factor comes off: 1.5 x 2.5 is 15000 x 25000 /
  // 10000 = 37500, or 3.75.
  return WithSign(DivideWide(product, kCurrencyScale).low, (a < 0) != (b < 0));
}

int64_t RuntimeDivCurrency(int64_t a, int64_t b) noexcept {
  if (b == 0) return 0;
  // Scaling before dividing keeps the decimals: 1 / 3 is 10000 x 10000 / 30000 = 3333.
  const UInt128 scaled = MultiplyWide(Magnitude(a), kCurrencyScale);
  return WithSign(DivideWide(scaled, Magnitude(b)).low, (a < 0) != (b < 0));
}
