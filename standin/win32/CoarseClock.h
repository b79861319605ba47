// The coarse monotonic clock in milliseconds. Loops read it on every pass,
// so it goes straight to the kernel's vDSO entry when there is one: the C
// library's wrapper around that entry costs more than the reading itself.
#pragma once

#include <cstdint>
#include <ctime>

namespace win32standin {

// The vDSO's 32-bit clock_gettime fills the kernel's 32-bit timespec.
struct KernelTimespec32 {
    int32_t seconds;
    int32_t nanoseconds;
};
using VdsoClockGetTime = int (*)(clockid_t, KernelTimespec32*);

// The vDSO's clock_gettime, or null when the process has no vDSO with one.
VdsoClockGetTime FindVdsoClock();

// CLOCK_MONOTONIC_COARSE in milliseconds, truncated to 32 bits (it wraps
// like Windows' count), read through clock when given, else the C library.
// Only the low 32 bits are kept, so the count is made in 32 bits.
inline uint32_t CoarseMonotonicMilliseconds(VdsoClockGetTime clock) {
    KernelTimespec32 reading;
    if (clock != nullptr && clock(CLOCK_MONOTONIC_COARSE, &reading) == 0)
        return static_cast<uint32_t>(reading.seconds) * 1000u + static_cast<uint32_t>(reading.nanoseconds) / 1000000u;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<uint32_t>(now.tv_sec) * 1000u + static_cast<uint32_t>(now.tv_nsec) / 1000000u;
}

}  // namespace win32standin
