// Settings and hooks of the Windows stand-in, for the host stand-in and tests.
#pragma once

#include "standin/win32/Win32.h"

#include "standin/win32/DeviceContext.h"
#include "standin/win32/Surface.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace win32standin {

// The answer of GetACP (1252 until changed).
WIN32_API void SetAnsiCodePage(UINT codePage);

// Receives every MessageBoxA call. While a hook is installed standard error
// gets the text only when alsoToStandardError is set; an empty hook removes it.
using MessageBoxHook = std::function<void(const char* text, const char* caption, UINT type)>;
WIN32_API void SetMessageBoxHook(MessageBoxHook hook, bool alsoToStandardError = false);

// Replaces the clock behind GetTickCount; null restores the monotonic clock.
using TickSource = DWORD (*)();
WIN32_API void SetTickSource(TickSource source);
// GetTickCount answers this value until the next call or SetTickSource.
WIN32_API void SetManualTickCount(DWORD milliseconds);

// Everything below back to its default: Windows NT 5.1, the default system
// colours, a double-click time of 500, every module and export present,
// every theme class opening; all windows, contexts and themes gone.
WIN32_API void ResetWindowsStandIn();

// System settings.
WIN32_API void SetWindowsVersion(unsigned major, unsigned minor, bool isNT);
WIN32_API void SetSysColor(int index, COLORREF colour);
WIN32_API void ResetSystemColors();
WIN32_API void SetDoubleClickTime(UINT milliseconds);

// Modules: "User32.dll" (the window-long functions) and "UxTheme.dll" (the
// theme functions). Names are matched without regard to case.
WIN32_API void SetModuleAvailable(const char* name, bool present);
WIN32_API void SetModuleExportPresent(const char* module, const char* function, bool present);
WIN32_API int ModuleReferences(const char* name);  // loads not yet freed
WIN32_API int LoadedModuleCount();  // the same, over all modules

// Themes: a class that does not open makes OpenThemeData answer null.
WIN32_API void SetThemeClassOpens(const char* className, bool opens);
WIN32_API int OpenThemeCount();
// What each drawing call paints into the raster, so tests can tell the
// calls apart by colour: theme parts by class ("TREEVIEW" 1, "HEADER" 2,
// "BUTTON" 3), part and state; edges by edge and flags; frame controls by
// type and state.
WIN32_API uint32_t ThemeFill(const char* className, int part, int state);
WIN32_API uint32_t EdgeFill(UINT edge, UINT flags);
WIN32_API uint32_t FrameControlFill(UINT type, UINT state);

// Windows. A host window is a top-level window with a raster; the default
// window procedure of every window records the messages it receives.
WIN32_API HWND CreateHostWindow(int width, int height, uint32_t fill);
WIN32_API Surface* WindowSurface(HWND window);  // null for a window without one
struct WindowMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
struct WindowView {
  std::string className;
  DWORD style;
  HWND parent;
  int x, y, width, height;
  bool visible;
  bool enabled;
  HINSTANCE instance;
  int scrollMinimum, scrollMaximum, scrollPosition;
  std::vector<WindowMessage> defaultProcMessages;
};
WIN32_API std::optional<WindowView> DescribeWindow(HWND window);  // empty once destroyed
WIN32_API std::vector<HWND> ChildWindows(HWND parent);
WIN32_API size_t LiveWindowCount();
WIN32_API HWND FocusWindow();
// The thumb position GetScrollInfo answers as nTrackPos.
WIN32_API void SetScrollTrackPosition(HWND scrollbar, int position);
// Sends a message through the window's current window procedure.
WIN32_API LRESULT DeliverMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Which form of the window-long functions was called, and how often.
struct WindowLongCalls {
  int ansi = 0;
  int wide = 0;
};
WIN32_API WindowLongCalls CountWindowLongCalls();
// The module handle host windows carry as GWL_HINSTANCE.
WIN32_API HINSTANCE HostInstance();

// Device contexts over a raster; window may be null (a picture's context).
WIN32_API HDC CreateSurfaceDC(Surface& surface, HWND window);
WIN32_API void DeleteSurfaceDC(HDC dc);
WIN32_API bool IsDeviceContext(HDC dc);
WIN32_API const std::vector<DrawCall>& DcCalls(HDC dc);
WIN32_API void ClearDcCalls(HDC dc);

}  // namespace win32standin
