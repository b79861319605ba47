// GetTickCount of the Windows stand-in.
#include "standin/win32/Win32.h"
#include "standin/win32/Win32Control.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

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

int32_t Ahead(DWORD ticks, DWORD reference) { return static_cast<int32_t>(ticks - reference); }

// The count is kept apart from the clock: it is never ahead of the C
// library's reading after it and soon reaches any reading before it, also
// while the tick changes.
TEST(GetTickCount, KeepsUpWithTheCoarseClock) {
    int tickChanges = 0;
    DWORD previous = GetTickCount();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (tickChanges < 5 && std::chrono::steady_clock::now() < deadline) {
        const DWORD before = LibraryCoarseMilliseconds();
        DWORD ticks = GetTickCount();
        ASSERT_LE(Ahead(ticks, LibraryCoarseMilliseconds()), 0) << ticks;
        while (Ahead(ticks, before) < 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
            ticks = GetTickCount();
        }
        ASSERT_GE(Ahead(ticks, before), 0) << before << " " << ticks;
        if (ticks != previous) ++tickChanges;
        previous = ticks;
    }
    EXPECT_EQ(tickChanges, 5);
}

// A child made by fork has no timer thread; its count goes on all the same.
TEST(GetTickCount, GoesOnInAForkedChild) {
    GetTickCount();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const DWORD start = GetTickCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        _exit(GetTickCount() - start >= 40u ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Under a test source the cell is empty, so that loops call GetTickCount.
TEST(GetTickCount, TakesATestSource) {
    win32standin::SetTickSource([]() -> DWORD { return 0xFFFFFFF0u; });
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    EXPECT_EQ(*TickCountCell(), nullptr);
    win32standin::SetTickSource(nullptr);
    EXPECT_NE(GetTickCount(), 0xFFFFFFF0u);
}

// While the timer keeps the count, the cell points at what GetTickCount
// answers.
TEST(GetTickCount, TheCellHoldsTheCountTheTimerKeeps) {
    GetTickCount();
    const DWORD* const* cell = TickCountCell();
    ASSERT_NE(*cell, nullptr);
    DWORD before = **cell;
    DWORD ticks = GetTickCount();
    DWORD after = **cell;
    EXPECT_LE(Ahead(before, ticks), 0);
    EXPECT_LE(Ahead(ticks, after), 0);
}

}  // namespace
