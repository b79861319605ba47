// GetTickCount of the Windows stand-in.
#include "standin/win32/Win32.h"
#include "standin/win32/Win32Control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace {

TEST(GetTickCount, FollowsTheMonotonicClock) {
    const DWORD start = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const DWORD elapsed = GetTickCount() - start;  // unsigned: right across a wrap
    // The coarse clock moves in steps of a few milliseconds.
    EXPECT_GE(elapsed, 40u);
    EXPECT_LT(elapsed, 5000u);
}

DWORD LibraryCoarseMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<DWORD>(static_cast<uint64_t>(now.tv_sec) * 1000u + now.tv_nsec / 1000000);
}

// The stand-in reads the clock its own way; every answer must lie between
// the C library's readings around it, also while the tick changes.
TEST(GetTickCount, AnswersTheCoarseClocksMilliseconds) {
    int tickChanges = 0;
    DWORD previous = GetTickCount();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (tickChanges < 5 && std::chrono::steady_clock::now() < deadline) {
        const DWORD before = LibraryCoarseMilliseconds();
        const DWORD ticks = GetTickCount();
        const DWORD after = LibraryCoarseMilliseconds();
        ASSERT_LE(ticks - before, after - before) << before << " " << ticks << " " << after;
        if (ticks != previous) ++tickChanges;
        previous = ticks;
    }
    EXPECT_EQ(tickChanges, 5);
}

TEST(GetTickCount, TakesATestSource) {
    win32standin::SetTickSource([]() -> DWORD { return 0xFFFFFFF0u; });
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    win32standin::SetTickSource(nullptr);
    EXPECT_NE(GetTickCount(), 0xFFFFFFF0u);
}

}  // namespace
