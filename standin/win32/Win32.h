// Our stand-in for the few Windows functions the plug-ins call. Written
// from what the callers expect of them; no Windows header is used.
#pragma once

#include <cstdint>

using UINT = unsigned int;
using DWORD = uint32_t;
using BOOL = int;
constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;

// One shared copy per process, as with the system libraries it stands for,
// so settings made by the host reach every plug-in.
#define WIN32_API __attribute__((visibility("default")))

// Code-page conversions. Lengths of -1 mean "NUL-terminated" (the NUL is
// converted and counted); a zero output size asks for the size needed.
// Failure gives 0: an unknown code page, flags other than 0, bad arguments
// or an output buffer that is too small. Invalid UTF-8 becomes U+FFFD, a
// byte the page leaves undefined too; characters the target page lacks
// become the default character ('?' unless given) and set *usedDefaultChar.
WIN32_API int MultiByteToWideChar(UINT codePage, DWORD flags, const char* multiByte, int multiByteLength,
                        char16_t* wide, int wideLength);
WIN32_API int WideCharToMultiByte(UINT codePage, DWORD flags, const char16_t* wide, int wideLength,
                        char* multiByte, int multiByteLength, const char* defaultChar,
                        BOOL* usedDefaultChar);
WIN32_API UINT GetACP();
WIN32_API BOOL IsValidCodePage(UINT codePage);

// Milliseconds of the monotonic clock, wrapping at 32 bits.
WIN32_API DWORD GetTickCount();
// The word that holds the address of the count GetTickCount answers while
// the platform keeps it in memory, as the system keeps its tick in a page
// every process reads; null while GetTickCount must be called (a test's
// source, or no timer keeping the count). Loops read it on every pass.
WIN32_API const DWORD* const* TickCountCell();

// Writes caption and text to standard error (or hands them to the test hook)
// and returns 1 (OK) at once.
WIN32_API int MessageBoxA(void* owner, const char* text, const char* caption, UINT type);

// %d %i %u %x %X %s %c with the flags - # 0, width and precision, and the
// size prefix l; at most 1024 bytes are written, the NUL included. Returns
// the number of characters stored, the NUL not counted.
WIN32_API int wsprintfA(char* out, const char* format, ...);

// ---- Windows, drawing, modules and system settings for the tree view ----
// Every function here is a plain C-convention function, window procedures
// included: the stand-in runs on 32-bit Linux, where the callers are built
// against these declarations, so no Windows calling convention is kept.

using LONG = int32_t;
using WPARAM = uint32_t;
using LPARAM = int32_t;
using LRESULT = int32_t;
using HRESULT = int32_t;
using COLORREF = uint32_t;  // 0x00BBGGRR

struct Win32Window;
struct Win32DeviceContext;
struct Win32Module;
struct Win32Theme;
using HWND = Win32Window*;
using HDC = Win32DeviceContext*;
using HMODULE = Win32Module*;
using HINSTANCE = Win32Module*;
using HTHEME = Win32Theme*;
using HRGN = void*;
using HMENU = void*;
using FARPROC = void (*)();
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct SCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
static_assert(sizeof(SCROLLINFO) == 28, "SCROLLINFO is seven words");

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148, "OSVERSIONINFOA is 148 bytes");

constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;

constexpr UINT WM_VSCROLL = 0x0115;
constexpr int SB_CTL = 2;
constexpr int SB_LINEUP = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_ENDSCROLL = 8;
constexpr UINT SIF_TRACKPOS = 0x10;

constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD SBS_VERT = 0x0001;
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;
constexpr UINT SWP_NOZORDER = 0x0004;

constexpr int GWL_WNDPROC = -4;
constexpr int GWL_HINSTANCE = -6;
constexpr int GWL_USERDATA = -21;

constexpr UINT EDGE_BUMP = 9;
constexpr UINT BF_RECT = 15;
constexpr UINT DFC_BUTTON = 4;
constexpr UINT DFCS_BUTTON3STATE = 0x0008;
constexpr UINT DFCS_INACTIVE = 0x0100;
constexpr UINT DFCS_PUSHED = 0x0200;
constexpr UINT DFCS_CHECKED = 0x0400;

constexpr int ERROR_REGION = 0;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// kernel32
WIN32_API HMODULE LoadLibraryA(const char* name);  // null for a module the stand-in lacks
WIN32_API FARPROC GetProcAddress(HMODULE module, const char* name);
WIN32_API BOOL FreeLibrary(HMODULE module);
// Low byte major, next byte minor; the high bit is set on platforms other than NT.
WIN32_API DWORD GetVersion();
WIN32_API BOOL GetVersionExA(OSVERSIONINFOA* info);  // FALSE unless the size field is 148

// user32
WIN32_API DWORD GetSysColor(int index);
WIN32_API UINT GetDoubleClickTime();
WIN32_API HWND SetFocus(HWND window);  // answers the window that had the focus
WIN32_API HWND WindowFromDC(HDC dc);
WIN32_API HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style,
                               int x, int y, int width, int height, HWND parent, HMENU menu,
                               HINSTANCE instance, void* parameter);
WIN32_API BOOL DestroyWindow(HWND window);
WIN32_API BOOL ShowWindow(HWND window, int command);  // answers whether it was visible
WIN32_API BOOL EnableWindow(HWND window, BOOL enable);  // answers whether it was disabled
WIN32_API BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height,
                            UINT flags);
WIN32_API LONG GetWindowLongA(HWND window, int index);
WIN32_API LONG SetWindowLongA(HWND window, int index, LONG value);  // answers the old value
WIN32_API LONG GetWindowLongW(HWND window, int index);
WIN32_API LONG SetWindowLongW(HWND window, int index, LONG value);
// Scrollbar controls (bar SB_CTL). The position always lies inside the range.
WIN32_API int SetScrollPos(HWND window, int bar, int position, BOOL redraw);  // answers the old one
WIN32_API int GetScrollPos(HWND window, int bar);
WIN32_API BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw);
WIN32_API BOOL GetScrollRange(HWND window, int bar, int* minimum, int* maximum);
WIN32_API BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info);
WIN32_API BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);
WIN32_API BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state);

// gdi32
WIN32_API int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
WIN32_API int SelectClipRgn(HDC dc, HRGN region);  // only the null region, which removes the clip
WIN32_API UINT SetTextAlign(HDC dc, UINT align);  // answers the old alignment

// The theme functions are reached only through GetProcAddress on "UxTheme.dll":
//   HTHEME OpenThemeData(HWND, const char16_t* classList)
//   HRESULT CloseThemeData(HTHEME)
//   HRESULT DrawThemeBackground(HTHEME, HDC, int part, int state, const RECT*, const RECT* clip)
using OpenThemeDataFunction = HTHEME (*)(HWND window, const char16_t* classList);
using CloseThemeDataFunction = HRESULT (*)(HTHEME theme);
using DrawThemeBackgroundFunction = HRESULT (*)(HTHEME theme, HDC dc, int part, int state,
                                                const RECT* rect, const RECT* clip);
