// Theme state shared by all controls of the process: loaded by the first
// OpenThemes (again after the last CloseThemes), released by the CloseThemes
// that brings the users to 0. One module reference is held at any time, so
// the load at attach and the loads of OpenThemes are all freed.
#include "treeview/Themes.h"

#include "treeview/Drawing.h"

namespace {

constexpr char kThemeLibrary[] = "UxTheme.dll";
constexpr DWORD kProcessDetach = 0;
constexpr DWORD kProcessAttach = 1;

HMODULE sThemeLibrary = nullptr;
OpenThemeDataFunction sOpenThemeData = nullptr;
CloseThemeDataFunction sCloseThemeData = nullptr;
DrawThemeBackgroundFunction sDrawThemeBackground = nullptr;
HTHEME sThemes[3] = {nullptr, nullptr, nullptr};
int32_t sThemeUsers = 0;

const char16_t* const kThemeClassNames[3] = {u"TREEVIEW", u"HEADER", u"BUTTON"};

HTHEME& Theme(ThemeClass themeClass) { return sThemes[static_cast<int>(themeClass)]; }

template <typename Function>
Function Entry(const char* name) {
  return reinterpret_cast<Function>(GetProcAddress(sThemeLibrary, name));
}

// The library takes a fresh reference; the one held before is given back.
void ReloadThemeLibrary() {
  HMODULE held = sThemeLibrary;
  sThemeLibrary = LoadLibraryA(kThemeLibrary);
  if (held) FreeLibrary(held);
}

void OpenThemeHandles() {
  sOpenThemeData = Entry<OpenThemeDataFunction>("OpenThemeData");
  sCloseThemeData = Entry<CloseThemeDataFunction>("CloseThemeData");
  sDrawThemeBackground = Entry<DrawThemeBackgroundFunction>("DrawThemeBackground");
  if (!sOpenThemeData) return;
  for (int i = 0; i < 3; ++i) sThemes[i] = sOpenThemeData(nullptr, kThemeClassNames[i]);
  if (!Theme(ThemeClass::TreeView)) sOpenThemeData = nullptr;  // draw without themes
}

void CloseThemeHandles() {
  for (HTHEME& theme : sThemes) {
    if (theme && sCloseThemeData) sCloseThemeData(theme);
    theme = nullptr;
  }
}

// On this platform the attach and detach notifications come from the
// loader's constructor and destructor calls.
__attribute__((constructor)) void AttachThemeLibrary() { DllMain(nullptr, kProcessAttach, nullptr); }
__attribute__((destructor)) void DetachThemeLibrary() { DllMain(nullptr, kProcessDetach, nullptr); }

}  // namespace

BOOL DllMain(HMODULE, DWORD reason, void*) {
  if (reason == kProcessAttach) {
    sThemeLibrary = LoadLibraryA(kThemeLibrary);
    return TRUE;
  }
  if (reason == kProcessDetach) {
    if (sThemeLibrary) FreeLibrary(sThemeLibrary);
    sThemeLibrary = nullptr;
    return FALSE;
  }
  return TRUE;
}

bool IsThemingAvailable() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExA(&info)) return false;
  return info.dwPlatformId == VER_PLATFORM_WIN32_NT &&
         (info.dwMajorVersion > 5 || (info.dwMajorVersion == 5 && info.dwMinorVersion >= 1));
}

bool ThemingOn() { return sOpenThemeData != nullptr; }

void ResetThemeState() {
  sThemeUsers = 0;
  for (HTHEME& theme : sThemes) theme = nullptr;
}

void OpenThemes() {
  if (sThemeUsers < 0 || !sThemeLibrary) {
    sThemeUsers = 0;
  } else if (sThemeUsers > 0) {
    ++sThemeUsers;
    return;
  }
  ReloadThemeLibrary();
  if (IsThemingAvailable() && sThemeLibrary)
    OpenThemeHandles();
  else
    sOpenThemeData = nullptr;
  ++sThemeUsers;
}

void CloseThemes() {
  --sThemeUsers;
  if (!sThemeLibrary || sThemeUsers > 0) return;
  CloseThemeHandles();  // also those that opened when "TREEVIEW" did not
  FreeLibrary(sThemeLibrary);
  sThemeLibrary = nullptr;
}

HTHEME ThemeHandle(ThemeClass themeClass) { return Theme(themeClass); }

void DrawThemePart(ThemeClass themeClass, HDC dc, int part, int state, const RECT& rect) {
  if (Theme(themeClass) && sDrawThemeBackground)
    sDrawThemeBackground(Theme(themeClass), dc, part, state, &rect, nullptr);
}
