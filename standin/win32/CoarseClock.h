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
inline uint32_t CoarseMonotonicMilliseconds(VdsoClockGetTime clock) {
    uint64_t seconds = 0;
    uint32_t nanoseconds = 0;
    KernelTimespec32 reading{};
    if (clock != nullptr && clock(CLOCK_MONOTONIC_COARSE, &reading) == 0) {
        seconds = static_cast<uint32_t>(reading.seconds);
        nanoseconds = static_cast<uint32_t>(reading.nanoseconds);
    } else {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        seconds = static_cast<uint64_t>(now.tv_sec);
        nanoseconds = static_cast<uint32_t>(now.tv_nsec);
    }
    return static_cast<uint32_t>(seconds * 1000u + nanoseconds / 1000000u);
}

}  // namespace win32standin
