// Run-time entries behind the numeric built-in functions: 64-bit bitwise
// operations and the functions of Doubles.
#pragma once

#include <cstdint>

#include "runtime/RuntimeExport.h"

RUNTIME_EXPORT uint64_t BitwiseAnd(uint64_t a, uint64_t b) noexcept;
RUNTIME_EXPORT uint64_t BitwiseOr(uint64_t a, uint64_t b) noexcept;
RUNTIME_EXPORT uint64_t BitwiseXor(uint64_t a, uint64_t b) noexcept;

RUNTIME_EXPORT double RuntimeACos(double x) noexcept;
RUNTIME_EXPORT double RuntimeASin(double x) noexcept;
RUNTIME_EXPORT double RuntimeATan(double x) noexcept;
RUNTIME_EXPORT double RuntimeATan2(double y, double x) noexcept;
RUNTIME_EXPORT double RuntimeCos(double x) noexcept;
RUNTIME_EXPORT double RuntimeSin(double x) noexcept;
RUNTIME_EXPORT double RuntimeTan(double x) noexcept;
RUNTIME_EXPORT double RuntimeExp(double x) noexcept;
RUNTIME_EXPORT double RuntimeLog(double x) noexcept;
RUNTIME_EXPORT double RuntimeSqrt(double x) noexcept;
RUNTIME_EXPORT double RuntimePow(double x, double y) noexcept;
RUNTIME_EXPORT double RuntimeCeil(double x) noexcept;
RUNTIME_EXPORT double RuntimeFloor(double x) noexcept;
// Half away from zero.
RUNTIME_EXPORT double RuntimeRound(double x) noexcept;
// -x for x < 0, else x itself (so -0.0 and NaN come back unchanged).
RUNTIME_EXPORT double RuntimeAbs(double x) noexcept;
// -1.0, 1.0, or 0.0 for zero and NaN; a Double, as the built-in Sign
// declares its result.
RUNTIME_EXPORT double RuntimeSign(double x) noexcept;
