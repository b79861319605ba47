// Windows, scrollbars, window procedures, modules and system settings of the
// Windows stand-in.
#include "standin/win32/Win32.h"
#include "standin/win32/Win32Control.h"

#include <gtest/gtest.h>

namespace {

class WindowsStandIn : public ::testing::Test {
 protected:
  void SetUp() override { win32standin::ResetWindowsStandIn(); }
  void TearDown() override { win32standin::ResetWindowsStandIn(); }

  // Made without WS_VISIBLE at 10, 20 with size 16 by 100; the placement test relies on these
  // values and on the bar starting hidden.
  HWND MakeScrollbar(HWND parent) {
    return CreateWindowExA(0, "SCROLLBAR", nullptr, WS_CHILD | SBS_VERT, 10, 20, 16, 100, parent,
                           nullptr, win32standin::HostInstance(), nullptr);
  }
};

TEST_F(WindowsStandIn, ScrollPositionStaysInsideTheRange) {
  HWND parent = win32standin::CreateHostWindow(200, 200, 0);
  HWND bar = MakeScrollbar(parent);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(SetScrollRange(bar, SB_CTL, 1, 80, TRUE));
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 1);  // 0 was below the new minimum
  struct Case {
    int asked, kept;
  } cases[] = {{83, 80}, {-5, 1}, {40, 40}, {80, 80}};
  // 83 is cut to the maximum 80 and -5 raised to the minimum 1. The last case leaves the position
  // at 80, which the narrower range below needs in order to show an effect.
  for (const Case& c : cases) {
    SetScrollPos(bar, SB_CTL, c.asked, TRUE);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), c.kept) << c.asked;
  }
  // Narrowing the range moves the position along, from 80 to the new maximum 10.
  SetScrollRange(bar, SB_CTL, 1, 10, TRUE);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10);
  int minimum = 0, maximum = 0;
  EXPECT_TRUE(GetScrollRange(bar, SB_CTL, &minimum, &maximum));
  EXPECT_EQ(minimum, 1);
  EXPECT_EQ(maximum, 10);
  // Only SB_CTL of a scrollbar window is a scrollbar.
  EXPECT_FALSE(SetScrollRange(parent, SB_CTL, 1, 5, TRUE));
  // The handle is right but the bar code is not SB_CTL, so the call fails.
  EXPECT_FALSE(GetScrollRange(bar, 1, &minimum, &maximum));
}

TEST_F(WindowsStandIn, TrackPositionNeedsTheFullStructureSize) {
  HWND bar = MakeScrollbar(win32standin::CreateHostWindow(50, 50, 0));
  win32standin::SetScrollTrackPosition(bar, 42);
  SCROLLINFO info{};
  info.fMask = SIF_TRACKPOS;
  // cbSize is still 0 here. The structure has seven 4-byte fields, so the full size is 28, and
  // without it the call fails although the mask is right.
  EXPECT_FALSE(GetScrollInfo(bar, SB_CTL, &info));
  info.cbSize = 28;
  EXPECT_TRUE(GetScrollInfo(bar, SB_CTL, &info));
  EXPECT_EQ(info.nTrackPos, 42);
}

TEST_F(WindowsStandIn, ChildWindowsKeepTheirPlacementAndState) {
  HWND parent = win32standin::CreateHostWindow(300, 200, 0);
  HWND bar = MakeScrollbar(parent);
  auto view = win32standin::DescribeWindow(bar);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->className, "SCROLLBAR");
  EXPECT_EQ(view->parent, parent);
  EXPECT_FALSE(view->visible);  // WS_VISIBLE was not asked for
  EXPECT_EQ(view->x, 10);
  EXPECT_EQ(view->height, 100);
  // ShowWindow answers whether the window was visible before the call, not whether it succeeded:
  // FALSE for the bar that was created hidden, then TRUE when it is hidden again.
  EXPECT_FALSE(ShowWindow(bar, SW_SHOW));
  EXPECT_TRUE(ShowWindow(bar, SW_HIDE));
  // The answer is whether the window was disabled before, and it was enabled.
  EXPECT_FALSE(EnableWindow(bar, FALSE));
  EXPECT_TRUE(SetWindowPos(bar, nullptr, 1, 2, 3, 4, SWP_NOZORDER));
  // Described again after the changes, so the checks do not depend on the earlier view following
  // them.
  view = win32standin::DescribeWindow(bar);
  EXPECT_FALSE(view->visible);
  EXPECT_FALSE(view->enabled);
  EXPECT_EQ((std::vector<int>{view->x, view->y, view->width, view->height}),
            (std::vector<int>{1, 2, 3, 4}));
  // The handle comes back as a LONG, so the expected pointer is cast in the same way before the
  // two are compared.
  EXPECT_EQ(GetWindowLongA(bar, GWL_HINSTANCE),
            static_cast<LONG>(reinterpret_cast<uintptr_t>(win32standin::HostInstance())));
  EXPECT_EQ(win32standin::ChildWindows(parent), std::vector<HWND>{bar});
  EXPECT_TRUE(DestroyWindow(parent));  // takes its children along
  EXPECT_FALSE(win32standin::DescribeWindow(bar));
  // Zero means that the parent and the bar are both gone.
  EXPECT_EQ(win32standin::LiveWindowCount(), 0u);
  // The parent handle now names a destroyed window, and creation under it fails with null.
  EXPECT_EQ(CreateWindowExA(0, "SCROLLBAR", nullptr, 0, 0, 0, 1, 1, parent, nullptr, nullptr,
                            nullptr),
            nullptr);
}

// A replacement procedure that hands everything but one message on.
WNDPROC savedProcedure = nullptr;
// Global, like savedProcedure, because a window procedure is a plain function pointer and cannot
// carry state of its own.
int swallowed = 0;
// Answers WM_VSCROLL itself with 7, a value the test can tell from the 0 of the default procedure.
// savedProcedure must be set before another message arrives, or the call goes through null.
LRESULT Replacement(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_VSCROLL) {
    ++swallowed;
    return 7;
  }
  return savedProcedure(window, message, wParam, lParam);
}

TEST_F(WindowsStandIn, MessagesGoThroughTheCurrentProcedure) {
  HWND window = win32standin::CreateHostWindow(10, 10, 0);
  // The procedure's address travels in a LONG, so this works only for code at addresses that a
  // LONG can represent.
  savedProcedure = reinterpret_cast<WNDPROC>(
      static_cast<uintptr_t>(GetWindowLongW(window, GWL_WNDPROC)));
  ASSERT_NE(savedProcedure, nullptr);
  // SetWindowLong answers the value it replaces, here the procedure that was read just before. The
  // W and A forms are mixed on purpose of the checks below: both reach the same window data.
  LONG old = SetWindowLongW(window, GWL_WNDPROC,
                            static_cast<LONG>(reinterpret_cast<uintptr_t>(&Replacement)));
  EXPECT_EQ(reinterpret_cast<WNDPROC>(static_cast<uintptr_t>(old)), savedProcedure);
  EXPECT_EQ(SetWindowLongA(window, GWL_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLongA(window, GWL_USERDATA), 1234);

  swallowed = 0;
  EXPECT_EQ(win32standin::DeliverMessage(window, WM_VSCROLL, SB_LINEDOWN, 0), 7);
  // This message passes through Replacement to the saved procedure, which records it and answers
  // 0. WM_VSCROLL stopped earlier, so the record holds one entry and not two.
  EXPECT_EQ(win32standin::DeliverMessage(window, 0x200, 3, 4), 0);
  EXPECT_EQ(swallowed, 1);
  auto view = win32standin::DescribeWindow(window);
  ASSERT_EQ(view->defaultProcMessages.size(), 1u);
  EXPECT_EQ(view->defaultProcMessages[0].message, 0x200u);
  EXPECT_EQ(view->defaultProcMessages[0].lParam, 4);
}

TEST_F(WindowsStandIn, FocusMovesAndAnswersThePreviousWindow) {
  HWND a = win32standin::CreateHostWindow(1, 1, 0), b = win32standin::CreateHostWindow(1, 1, 0);
  EXPECT_EQ(SetFocus(a), nullptr);
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(win32standin::FocusWindow(), b);
  // Destroying the focused window leaves no focus at all; it does not go back to the window that
  // had it before.
  DestroyWindow(b);
  EXPECT_EQ(win32standin::FocusWindow(), nullptr);
}

TEST_F(WindowsStandIn, ModulesAndExportsCanBeAbsent) {
  HMODULE theme = LoadLibraryA("uxtheme.DLL");
  ASSERT_NE(theme, nullptr);
  // Module names match whatever their case, and loading again gives the same handle with one more
  // reference. Two loads therefore allow two calls of FreeLibrary, and the third fails.
  EXPECT_EQ(LoadLibraryA("UxTheme.dll"), theme);
  EXPECT_EQ(win32standin::ModuleReferences("UxTheme.dll"), 2);
  EXPECT_NE(GetProcAddress(theme, "DrawThemeBackground"), nullptr);
  // Works on a module that is already loaded: the next GetProcAddress sees the change.
  win32standin::SetModuleExportPresent("UxTheme.dll", "OpenThemeData", false);
  EXPECT_EQ(GetProcAddress(theme, "OpenThemeData"), nullptr);
  EXPECT_TRUE(FreeLibrary(theme));
  EXPECT_TRUE(FreeLibrary(theme));
  EXPECT_FALSE(FreeLibrary(theme));
  win32standin::SetModuleAvailable("UxTheme.dll", false);
  EXPECT_EQ(LoadLibraryA("UxTheme.dll"), nullptr);
  EXPECT_EQ(LoadLibraryA("Missing.dll"), nullptr);

  HMODULE user32 = LoadLibraryA("User32.dll");
  auto setLong = reinterpret_cast<LONG (*)(HWND, int, LONG)>(GetProcAddress(user32, "SetWindowLongW"));
  // A function fetched by name is the very one that direct calls use, so both routes act on the
  // same windows.
  EXPECT_EQ(setLong, &SetWindowLongW);
}

TEST_F(WindowsStandIn, VersionsEncodeThePlatform) {
  struct Case {
    DWORD platform, major, minor, version;
  } cases[] = {{VER_PLATFORM_WIN32_NT, 5, 1, 0x0105},
               {VER_PLATFORM_WIN32_NT, 6, 0, 0x0006},
               {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x80000A04u}};
  // The major version sits in the lowest byte and the minor in the next, so 5.1 gives 0x0105.
  // Outside the NT family the top bit is set as well: 4.10 gives 0x0A04 with 0x80000000 added.
  for (const Case& c : cases) {
    win32standin::SetWindowsVersion(c.major, c.minor, c.platform == VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(GetVersion(), c.version);
    OSVERSIONINFOA info{};
    EXPECT_FALSE(GetVersionExA(&info));
    // Five 4-byte fields and a text of 128 bytes make 148. With the size left at 0, the call above
    // fails.
    info.dwOSVersionInfoSize = 148;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, c.platform);
    EXPECT_EQ(info.dwMajorVersion, c.major);
    EXPECT_EQ(info.dwMinorVersion, c.minor);
  }
}

TEST_F(WindowsStandIn, SystemSettingsAndManualClock) {
  EXPECT_EQ(GetDoubleClickTime(), 500u);
  win32standin::SetDoubleClickTime(250);
  EXPECT_EQ(GetDoubleClickTime(), 250u);
  win32standin::SetSysColor(COLOR_HIGHLIGHT, 0x00112233);
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), 0x00112233u);
  win32standin::SetManualTickCount(0xFFFFFFFFu);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFFFu);
  // Brings back both the colour and the running clock, so a manual tick count cannot leak into
  // later tests.
  win32standin::ResetWindowsStandIn();
  EXPECT_NE(GetSysColor(COLOR_HIGHLIGHT), 0x00112233u);
  EXPECT_NE(GetTickCount(), 0xFFFFFFFFu);
}

}  // namespace
