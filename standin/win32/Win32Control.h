// Settings and hooks of the Windows stand-in, for the host stand-in and tests.
#pragma once

#include "standin/win32/Win32.h"

#include <functional>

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

// Makes LoadLibraryA fail (or succeed again) for one module name.
WIN32_API void SetModuleAvailable(const char* name, bool available);
// Modules loaded and not yet freed, over all names.
WIN32_API int LoadedModuleCount();

// What GetVersion reports.
WIN32_API void SetWindowsVersion(unsigned major, unsigned minor, bool isNT);

// Replaces one system colour (0x00BBGGRR); ResetSystemColors restores all.
WIN32_API void SetSysColor(int index, DWORD colour);
WIN32_API void ResetSystemColors();
WIN32_API void SetDoubleClickTime(UINT milliseconds);

// Which form of the window-long functions was called, and how often.
struct WindowLongCalls {
  int ansi = 0;
  int wide = 0;
};
WIN32_API WindowLongCalls CountWindowLongCalls();
// Forgets every window long and the call counts.
WIN32_API void ResetWindowLongs();

}  // namespace win32standin
