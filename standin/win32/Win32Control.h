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

}  // namespace win32standin
