// Park-Miller generator by Schrage's method, so no step overflows 32 bits.
#include "runtime/RuntimeRandom.h"

#include "runtime/NumericConversions.h"
#include "standin/win32/Win32.h"

namespace {

constexpr int32_t kModulus = 2147483647;  // 2^31 - 1
constexpr int32_t kMultiplier = 16807;
constexpr int32_t kQuotient = kModulus / kMultiplier;   // 127773
constexpr int32_t kRemainder = kModulus % kMultiplier;  // 2836
// The first value a freshly seeded generator gives is the eighth one.
constexpr int kDiscardedAfterSeeding = 7;

int32_t sRandomSeed = 0;

void SeedFromTickCount() {
  sRandomSeed = static_cast<int32_t>(GetTickCount() & 0x7FFFFFFF);
  // Zero means unseeded to rnd, so keeping it would make the discarding calls below seed again
  // without end.
  if (sRandomSeed == 0) sRandomSeed = 1;
  for (int i = 0; i < kDiscardedAfterSeeding; ++i) rnd();
}

}  // namespace

int32_t NextRandom() {
  const int32_t hi = sRandomSeed / kQuotient;
  const int32_t lo = sRandomSeed - hi * kQuotient;
  // Both products fit Int32, as lo stays under 127773 in size and hi within 16807. Seed 127773
  // gives hi 1, lo 0 and t -2836, which the modulus lifts to 2147480811.
  const int32_t t = kMultiplier * lo - kRemainder * hi;
  sRandomSeed = t > 0 ? t : t + kModulus;
  return sRandomSeed & 0x7FFFFFFF;
}

double rnd() noexcept {
  if (sRandomSeed == 0) SeedFromTickCount();
  return static_cast<double>(NextRandom() & 0xFFFFF) / 1048576.0;
}

double srnd(double seed) noexcept {
  // This is the state as advanced by the draws so far, so handing a nonzero result back to srnd
  // resumes the sequence there.
  const int32_t previous = sRandomSeed;
  sRandomSeed = RuntimeCvtReal64ToSInt32(seed);
  return previous;
}
