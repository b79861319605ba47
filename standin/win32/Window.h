// Window objects of the Windows stand-in, shared by the window, scrollbar
// and reset code. Internal to the stand-in.
#pragma once

#include "standin/win32/Surface.h"
#include "standin/win32/Win32Control.h"

#include <memory>
#include <string>
#include <vector>

struct Win32Window {
  std::string className;
  DWORD style = 0;
  HWND parent = nullptr;
  int x = 0, y = 0, width = 0, height = 0;
  bool enabled = true;
  WNDPROC procedure = nullptr;
  LONG userData = 0;
  HINSTANCE instance = nullptr;
  std::unique_ptr<win32standin::Surface> surface;  // host windows only
  // Scrollbar controls: the range and position of SB_CTL.
  int scrollMinimum = 0, scrollMaximum = 0, scrollPosition = 0, trackPosition = 0;  // empty at first
  std::vector<win32standin::WindowMessage> defaultProcMessages;
};

namespace win32standin {

// Null unless the handle names a window that has not been destroyed.
Win32Window* LiveWindow(HWND window);

// The theme functions that "UxTheme.dll" exports.
HTHEME OpenTheme(HWND window, const char16_t* classList);
HRESULT CloseTheme(HTHEME theme);
HRESULT DrawThemeBackgroundOf(HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                              const RECT* clip);

// Each part of the stand-in puts its own state back to the defaults.
void ResetSystemSettings();
void ResetModules();
void ResetThemes();
void ResetWindows();
void ResetDeviceContexts();

}  // namespace win32standin
