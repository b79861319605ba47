// Run-time entries for the numeric conversions that involve 64-bit or
// Currency values. Conversions from Single and Double truncate toward zero;
// a value out of the target's range, or NaN, gives the processor's
// "integer indefinite" (the most negative value), except where noted.
#pragma once

#include <cstdint>

#include "runtime/RuntimeExport.h"

RUNTIME_EXPORT double RuntimeCvtSInt32ToReal64(int32_t value) noexcept;
RUNTIME_EXPORT int64_t RuntimeCvtSInt32ToCurrency(int32_t value) noexcept;
RUNTIME_EXPORT double RuntimeCvtUInt32ToReal64(uint32_t value) noexcept;
RUNTIME_EXPORT int64_t RuntimeCvtUInt32ToCurrency(uint32_t value) noexcept;
RUNTIME_EXPORT double RuntimeCvtSInt64ToReal64(int64_t value) noexcept;
// Int64 and UInt64 sources beyond +-922337203685477 wrap.
RUNTIME_EXPORT int64_t RuntimeCvtSInt64ToCurrency(int64_t value) noexcept;
RUNTIME_EXPORT double RuntimeCvtUInt64ToReal64(uint64_t value) noexcept;
RUNTIME_EXPORT int64_t RuntimeCvtUInt64ToCurrency(uint64_t value) noexcept;

RUNTIME_EXPORT int32_t RuntimeCvtReal32ToSInt32(float value) noexcept;
// The low 32 bits of the 64-bit truncation: negative values wrap, values
// out of the 64-bit range give 0.
RUNTIME_EXPORT uint32_t RuntimeCvtReal32ToUInt32(float value) noexcept;
RUNTIME_EXPORT int64_t RuntimeCvtReal32ToSInt64(float value) noexcept;
// Values of 2^63 and more have 2^64 taken off first, so the signed
// truncation carries the unsigned bits; below 2^63 as the signed entry.
RUNTIME_EXPORT uint64_t RuntimeCvtReal32ToUInt64(float value) noexcept;
// value x 10000.0 in Double, truncated: digits past the fourth decimal drop.
RUNTIME_EXPORT int64_t RuntimeCvtReal32ToCurrency(float value) noexcept;
RUNTIME_EXPORT int32_t RuntimeCvtReal64ToSInt32(double value) noexcept;
RUNTIME_EXPORT uint32_t RuntimeCvtReal64ToUInt32(double value) noexcept;
RUNTIME_EXPORT int64_t RuntimeCvtReal64ToSInt64(double value) noexcept;
RUNTIME_EXPORT uint64_t RuntimeCvtReal64ToUInt64(double value) noexcept;
RUNTIME_EXPORT int64_t RuntimeCvtReal64ToCurrency(double value) noexcept;

// Whole units, truncated toward zero; the 32-bit forms keep the low bits.
RUNTIME_EXPORT int32_t RuntimeCvtCurrencyToSInt32(int64_t value) noexcept;
RUNTIME_EXPORT uint32_t RuntimeCvtCurrencyToUInt32(int64_t value) noexcept;
RUNTIME_EXPORT int64_t RuntimeCvtCurrencyToSInt64(int64_t value) noexcept;
RUNTIME_EXPORT uint64_t RuntimeCvtCurrencyToUInt64(int64_t value) noexcept;
RUNTIME_EXPORT double RuntimeCvtCurrencyToReal64(int64_t value) noexcept;
