// GetTickCount: the coarse monotonic clock in milliseconds, or a test's source.
#include "standin/win32/Win32Control.h"

#include <atomic>

#include "standin/win32/CoarseClock.h"

namespace win32standin {
namespace {

std::atomic<TickSource> tickSource{nullptr};
std::atomic<DWORD> manualTicks{0};

DWORD ManualTicks() { return manualTicks; }
// Found when the library loads, so a reading needs no first-use guard.
const VdsoClockGetTime vdsoClock = FindVdsoClock();

}  // namespace

void SetTickSource(TickSource source) { tickSource = source; }

void SetManualTickCount(DWORD milliseconds) {
    manualTicks = milliseconds;
    tickSource = &ManualTicks;
}

}  // namespace win32standin

DWORD GetTickCount() {
    win32standin::TickSource source = win32standin::tickSource;
    return source != nullptr ? source() : win32standin::CoarseMonotonicMilliseconds(win32standin::vdsoClock);
}
