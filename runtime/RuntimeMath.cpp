// 64-bit bitwise operations and the functions of Doubles; all but the
// argument checks of ACos/ASin and the rules of Round, Abs and Sign are the
// C library's.
#include "runtime/RuntimeMath.h"

#include <cmath>
#include <limits>

uint64_t BitwiseAnd(uint64_t a, uint64_t b) noexcept { return a & b; }
uint64_t BitwiseOr(uint64_t a, uint64_t b) noexcept { return a | b; }
uint64_t BitwiseXor(uint64_t a, uint64_t b) noexcept { return a ^ b; }

namespace {

bool IsOutsideUnitRange(double x) { return x < -1.0 || x > 1.0; }

}  // namespace

double RuntimeACos(double x) noexcept {
  if (IsOutsideUnitRange(x)) return std::numeric_limits<double>::quiet_NaN();
  return std::acos(x);
}

double RuntimeASin(double x) noexcept {
  if (IsOutsideUnitRange(x)) return std::numeric_limits<double>::quiet_NaN();
  return std::asin(x);
}

double RuntimeATan(double x) noexcept { return std::atan(x); }
double RuntimeATan2(double y, double x) noexcept { return std::atan2(y, x); }
double RuntimeCos(double x) noexcept { return std::cos(x); }
double RuntimeSin(double x) noexcept { return std::sin(x); }
double RuntimeTan(double x) noexcept { return std::tan(x); }
double RuntimeExp(double x) noexcept { return std::exp(x); }
double RuntimeLog(double x) noexcept { return std::log(x); }
double RuntimeSqrt(double x) noexcept { return std::sqrt(x); }
double RuntimePow(double x, double y) noexcept { return std::pow(x, y); }
double RuntimeCeil(double x) noexcept { return std::ceil(x); }
double RuntimeFloor(double x) noexcept { return std::floor(x); }

// Not "x + 0.5 truncated": that sum rounds up 0.49999999999999994 and odd
// integers from 2^52 on.
double RuntimeRound(double x) noexcept { return std::round(x); }

double RuntimeAbs(double x) noexcept { return x < 0 ? -x : x; }

double RuntimeSign(double x) noexcept {
  if (x < 0) return -1.0;
  if (x > 0) return 1.0;
  return 0.0;
}
