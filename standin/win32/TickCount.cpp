// GetTickCount: the coarse monotonic clock in milliseconds, or a test's source.
#include "standin/win32/Win32Control.h"

#include <atomic>
#include <cstdint>
#include <ctime>

namespace win32standin {
namespace {

std::atomic<TickSource> tickSource{nullptr};

DWORD MonotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    const uint64_t milliseconds = static_cast<uint64_t>(now.tv_sec) * 1000u + now.tv_nsec / 1000000;
    return static_cast<DWORD>(milliseconds);  // wraps like Windows' count
}

}  // namespace

void SetTickSource(TickSource source) { tickSource = source; }

}  // namespace win32standin

DWORD GetTickCount() {
    win32standin::TickSource source = win32standin::tickSource;
    return source != nullptr ? source() : win32standin::MonotonicMilliseconds();
}
