// Run-time entries for the 64-bit integer and Currency operations that
// generated code does not emit inline. Currency is a signed 64-bit count of
// ten-thousandths. Division never faults: by zero the quotient is 0 and the
// remainder the dividend; the most negative value divided by -1 is itself.
#pragma once

#include <cstdint>

#include "runtime/RuntimeExport.h"

RUNTIME_EXPORT int64_t RuntimeMulSInt64(int64_t a, int64_t b) noexcept;
RUNTIME_EXPORT uint64_t RuntimeMulUInt64(uint64_t a, uint64_t b) noexcept;
RUNTIME_EXPORT int64_t RuntimeDivSInt64(int64_t a, int64_t b) noexcept;
RUNTIME_EXPORT uint64_t RuntimeDivUInt64(uint64_t a, uint64_t b) noexcept;
RUNTIME_EXPORT int64_t RuntimeModSInt64(int64_t a, int64_t b) noexcept;
RUNTIME_EXPORT uint64_t RuntimeModUInt64(uint64_t a, uint64_t b) noexcept;
// Shift counts are taken mod 64; the right shift copies bit 63.
RUNTIME_EXPORT int64_t RuntimeShiftLeftInt64(int64_t value, int32_t count) noexcept;
RUNTIME_EXPORT int64_t RuntimeShiftRightInt64(int64_t value, int32_t count) noexcept;
// a x b and a / b to four decimal places, truncated toward zero and exact
// through a 128-bit intermediate; a result beyond the 64-bit range wraps.
RUNTIME_EXPORT int64_t RuntimeMulCurrency(int64_t a, int64_t b) noexcept;
RUNTIME_EXPORT int64_t RuntimeDivCurrency(int64_t a, int64_t b) noexcept;
