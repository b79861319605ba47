// The theme functions of "UxTheme.dll": theme handles per class, each class
// switchable to fail, and DrawThemeBackground painting a fill that names
// the class, part and state.
#include "standin/win32/Window.h"

#include <map>
#include <set>
#include <string>

// The address of this object is the HTHEME given to callers. The map in Themes owns it, so the
// handle stays valid until CloseTheme or ResetThemes removes the entry.
struct Win32Theme {
  std::string className;
};

namespace win32standin {
namespace {

// Keyed by the raw handle, so a stale or foreign handle can be looked up and refused without being
// dereferenced.
std::map<HTHEME, std::unique_ptr<Win32Theme>>& Themes() {
  static std::map<HTHEME, std::unique_ptr<Win32Theme>> themes;
  return themes;
}

std::set<std::string>& FailingClasses() {
  static std::set<std::string> classes;
  return classes;
}

// The class names arrive as UTF-16; the stand-in's classes are ASCII.
std::string Narrow(const char16_t* text) {
  std::string narrow;
  // A null text gives an empty string. Every unit from 0x80 up becomes one '?', so a surrogate
  // pair becomes two.
  for (; text && *text; ++text) narrow += *text < 0x80 ? static_cast<char>(*text) : '?';
  return narrow;
}

// The match is exact, case included. 0 stands for an unknown class, which OpenTheme refuses.
int ClassCode(const std::string& className) {
  if (className == "TREEVIEW") return 1;
  if (className == "HEADER") return 2;
  if (className == "BUTTON") return 3;
  return 0;
}

}  // namespace

void ResetThemes() {
  Themes().clear();
  FailingClasses().clear();
}

// This affects later calls of OpenTheme only; themes already open stay usable.
void SetThemeClassOpens(const char* className, bool opens) {
  if (className == nullptr) return;
  if (opens)
    FailingClasses().erase(className);
  else
    FailingClasses().insert(className);
}

int OpenThemeCount() { return static_cast<int>(Themes().size()); }

uint32_t ThemeFill(const char* className, int part, int state) {
  // "BUTTON" with part 2 and state 5 gives 0x700000 | 0x30000 | 0x200 | 5 = 0x730205. The masks
  // keep part and state to one byte each, so part 256 paints the same as part 0.
  return 0x700000 | ClassCode(className ? className : "") << 16 | (part & 0xFF) << 8 | (state & 0xFF);
}

HTHEME OpenTheme(HWND, const char16_t* classList) {
  std::string className = Narrow(classList);
  if (ClassCode(className) == 0 || FailingClasses().count(className)) return nullptr;
  auto theme = std::make_unique<Win32Theme>(Win32Theme{className});
  // Taken before the move below, which leaves the local pointer null.
  HTHEME handle = theme.get();
  Themes()[handle] = std::move(theme);
  return handle;
}

HRESULT CloseTheme(HTHEME theme) {
  constexpr HRESULT kInvalidHandle = static_cast<HRESULT>(0x80070006);
  // A second close of the same handle finds no entry and gives the error, as does a null handle.
  return Themes().erase(theme) ? 0 : kInvalidHandle;
}

HRESULT DrawThemeBackgroundOf(HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                              const RECT* clip) {
  constexpr HRESULT kInvalidArgument = static_cast<HRESULT>(0x80070057);
  auto found = Themes().find(theme);
  // All three checks come before the theme, the context or the rectangle is used, so a refused
  // call neither records nor paints.
  if (found == Themes().end() || !IsDeviceContext(dc) || rect == nullptr) return kInvalidArgument;
  const std::string& className = found->second->className;
  // The clip rectangle is recorded only as present or absent; the fill below is passed the whole
  // rectangle.
  dc->Record("DrawThemeBackground",
             {part, state, rect->left, rect->top, rect->right, rect->bottom, clip != nullptr},
             className);
  dc->Fill(*rect, ThemeFill(className.c_str(), part, state));
  return 0;
}

}  // namespace win32standin
