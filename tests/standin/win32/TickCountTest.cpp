// GetTickCount of the Windows stand-in.
#include "standin/win32/Win32.h"
#include "standin/win32/Win32Control.h"

#include <gtest/gtest.h>

#include <chrono>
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

TEST(GetTickCount, TakesATestSource) {
    win32standin::SetTickSource([]() -> DWORD { return 0xFFFFFFF0u; });
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    win32standin::SetTickSource(nullptr);
    EXPECT_NE(GetTickCount(), 0xFFFFFFF0u);
}

}  // namespace
