// Our stand-in for the few Windows functions the plug-ins call. Written
// from what the callers expect of them; no Windows header is used.
#pragma once

#include <cstdint>

using UINT = unsigned int;
using DWORD = uint32_t;
using BOOL = int;
using LONG = int32_t;
using HMODULE = void*;
using HWND = void*;
using FARPROC = void (*)();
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

// Writes caption and text to standard error (or hands them to the test hook)
// and returns 1 (OK) at once.
WIN32_API int MessageBoxA(void* owner, const char* text, const char* caption, UINT type);

// %d %i %u %x %X %s %c with the flags - # 0, width and precision, and the
// size prefix l; at most 1024 bytes are written, the NUL included. Returns
// the number of characters stored, the NUL not counted.
WIN32_API int wsprintfA(char* out, const char* format, ...);

// Modules: the stand-in knows "User32.dll" and "UxTheme.dll" (names compared
// without regard to case); a test can make one absent. GetProcAddress answers
// the module's functions by name, null for an unknown name or module.
WIN32_API HMODULE LoadLibraryA(const char* name);
WIN32_API BOOL FreeLibrary(HMODULE module);
WIN32_API FARPROC GetProcAddress(HMODULE module, const char* name);

// Low byte the major version, next byte the minor, high bit set on the
// platforms that are not Windows NT. Default: NT 5.1.
WIN32_API DWORD GetVersion();

// System colours as 0x00BBGGRR; unknown indexes answer 0.
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
WIN32_API DWORD GetSysColor(int index);

// 500 milliseconds until a test changes it.
WIN32_API UINT GetDoubleClickTime();

// Window longs: one value per window and index, 0 until set; the setters
// answer the previous value. The A and W forms share the values.
constexpr int GWL_WNDPROC = -4;
constexpr int GWL_HINSTANCE = -6;
constexpr int GWL_USERDATA = -21;
WIN32_API LONG SetWindowLongA(HWND window, int index, LONG value);
WIN32_API LONG SetWindowLongW(HWND window, int index, LONG value);
WIN32_API LONG GetWindowLongA(HWND window, int index);
WIN32_API LONG GetWindowLongW(HWND window, int index);
