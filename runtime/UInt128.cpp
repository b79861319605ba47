// 64 x 64 -> 128 multiply from 32-bit halves, and 128 / 64 restoring
// division (bit by bit; the common case of a 64-bit dividend is native).
#include "runtime/UInt128.h"

UInt128 MultiplyWide(uint64_t a, uint64_t b) {
  const uint64_t a0 = static_cast<uint32_t>(a), a1 = a >> 32;
  const uint64_t b0 = static_cast<uint32_t>(b), b1 = b >> 32;
  const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const uint64_t middle = (p00 >> 32) + static_cast<uint32_t>(p01) + static_cast<uint32_t>(p10);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32),
          (middle << 32) | static_cast<uint32_t>(p00)};
}

UInt128 DivideWide(UInt128 n, uint64_t d) {
  if (n.high == 0) return {0, n.low / d};
  UInt128 quotient = {0, 0};
  uint64_t remainder = 0;
  for (int bit = 127; bit >= 0; --bit) {
    const uint64_t word = bit >= 64 ? n.high : n.low;
    // The shifted remainder may need 65 bits; its top bit is the carry.
    const bool carry = (remainder >> 63) != 0;
    remainder = (remainder << 1) | ((word >> (bit & 63)) & 1);
    if (carry || remainder >= d) {
      remainder -= d;
      (bit >= 64 ? quotient.high : quotient.low) |= uint64_t{1} << (bit & 63);
    }
  }
  return quotient;
}
