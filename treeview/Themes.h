// The process-wide access to the Windows theme library that every control
// of the process shares: the library, its three entry points and the
// "TREEVIEW", "HEADER" and "BUTTON" theme handles.
#pragma once

#include "standin/win32/Win32.h"

// The library's entry point for process attach (1) and detach (0).
BOOL DllMain(HMODULE module, DWORD reason, void* reserved);

bool IsThemingAvailable();
// Theming is on while the OpenThemeData entry is known.
bool ThemingOn();

enum class ThemeClass { TreeView, Header, Button };
// Null when the class is not open.
HTHEME ThemeHandle(ThemeClass themeClass);
// Draws one part; nothing happens without an open theme of that class.
void DrawThemePart(ThemeClass themeClass, HDC dc, int part, int state, const RECT& rect);
