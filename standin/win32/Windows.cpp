// Windows: creation and destruction, placement, visibility, window longs,
// window procedures, focus, and the stand-in's reset.
#include "standin/win32/Window.h"

#include <algorithm>
#include <map>

namespace win32standin {
namespace {

// Keeps its windows in one map from handle to owned record; the Win32 calls at the end read and
// change those records. A handle is the address of its record, so lookups go through LiveWindow,
// which searches the map and does not dereference a handle that may be stale. AddWindow puts
// records in, DestroyWindow and ResetWindows take them out. The focus handle and the window-long
// counters are shared state beside the map and are cleared together with it.
std::map<HWND, std::unique_ptr<Win32Window>>& Windows() {
  static std::map<HWND, std::unique_ptr<Win32Window>> windows;
  return windows;
}

HWND focusWindow = nullptr;
WindowLongCalls windowLongCalls;

// Stands for the host application's module.
Win32Module* const kHostInstance = reinterpret_cast<Win32Module*>(0x00400000);

// Looks the handle up again because a replaced procedure may pass on any handle. Messages for a
// live window are kept in order of arrival, for DescribeWindow to show.
LRESULT DefaultWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Win32Window* w = LiveWindow(window)) w->defaultProcMessages.push_back({message, wParam, lParam});
  return 0;
}

HWND AddWindow(std::unique_ptr<Win32Window> window) {
  window->procedure = &DefaultWindowProcedure;
  // Taken before the move, which leaves the local pointer empty.
  HWND handle = window.get();
  Windows()[handle] = std::move(window);
  return handle;
}

// Goes through uintptr_t, as SetWindowLong does on the way back: with pointers and LONG both 32
// bits wide, 0x80001000 becomes a negative LONG and returns as the same address.
LONG AsLong(const void* pointer) { return static_cast<LONG>(reinterpret_cast<uintptr_t>(pointer)); }

}  // namespace

Win32Window* LiveWindow(HWND window) {
  auto found = Windows().find(window);
  return found == Windows().end() ? nullptr : found->second.get();
}

void ResetWindows() {
  Windows().clear();
  focusWindow = nullptr;
  windowLongCalls = WindowLongCalls{};
}

WindowLongCalls CountWindowLongCalls() { return windowLongCalls; }

LONG GetWindowLong(HWND window, int index) {
  const Win32Window* w = LiveWindow(window);
  if (!w) return 0;
  switch (index) {
    case GWL_WNDPROC: return AsLong(reinterpret_cast<const void*>(w->procedure));
    case GWL_USERDATA: return w->userData;
    case GWL_HINSTANCE: return AsLong(w->instance);
    default: return 0;
  }
}

LONG SetWindowLong(HWND window, int index, LONG value) {
  Win32Window* w = LiveWindow(window);
  if (!w) return 0;
  // Read before the switch overwrites it: a caller that replaces the procedure needs the old one
  // to pass messages on. The inner GetWindowLong leaves the call counters alone.
  LONG old = GetWindowLong(window, index);
  switch (index) {
    case GWL_WNDPROC: w->procedure = reinterpret_cast<WNDPROC>(static_cast<uintptr_t>(value)); break;
    case GWL_USERDATA: w->userData = value; break;
    case GWL_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(value)); break;
    default: return 0;
  }
  return old;
}

void ResetWindowsStandIn() {
  ResetSystemSettings();
  ResetModules();
  ResetThemes();
  ResetDeviceContexts();
  ResetWindows();
}

HWND CreateHostWindow(int width, int height, uint32_t fill) {
  auto window = std::make_unique<Win32Window>();
  window->className = "HostWindow";
  window->style = WS_VISIBLE;
  window->width = width;
  window->height = height;
  window->instance = kHostInstance;
  window->surface = std::make_unique<Surface>(width, height, fill);
  return AddWindow(std::move(window));
}

Surface* WindowSurface(HWND window) {
  Win32Window* w = LiveWindow(window);
  return w ? w->surface.get() : nullptr;
}

std::optional<WindowView> DescribeWindow(HWND window) {
  const Win32Window* w = LiveWindow(window);
  if (!w) return std::nullopt;
  // Values match WindowView's members by position, so a member added there needs its value at the
  // same place here. Visibility is the window's own style bit, whatever its parent's is.
  return WindowView{w->className, w->style, w->parent, w->x, w->y, w->width, w->height,
                    (w->style & WS_VISIBLE) != 0, w->enabled, w->instance, w->scrollMinimum,
                    w->scrollMaximum, w->scrollPosition, w->defaultProcMessages};
}

// Direct children only, in the map's key order and not in order of creation. A null parent gives
// the top-level windows.
std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> children;
  for (const auto& entry : Windows())
    if (entry.second->parent == parent) children.push_back(entry.first);
  return children;
}

size_t LiveWindowCount() { return Windows().size(); }
HWND FocusWindow() { return focusWindow; }
HINSTANCE HostInstance() { return kHostInstance; }

LRESULT DeliverMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32Window* w = LiveWindow(window);
  // SetWindowLong can store a null procedure, hence the second test. The record is not touched
  // after the call, since the procedure may destroy its own window.
  return w && w->procedure ? w->procedure(window, message, wParam, lParam) : 0;
}

}  // namespace win32standin

using win32standin::LiveWindow;

HWND CreateWindowExA(DWORD, const char* className, const char*, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU, HINSTANCE instance, void*) {
  // A parent has to be live already, so parent links cannot form a cycle and DestroyWindow's
  // recursion ends.
  if (className == nullptr || (parent != nullptr && !LiveWindow(parent))) return nullptr;
  auto window = std::make_unique<Win32Window>();
  window->className = className;
  window->style = style;
  window->parent = parent;
  window->x = x;
  window->y = y;
  window->width = width;
  window->height = height;
  window->instance = instance;
  return win32standin::AddWindow(std::move(window));
}

BOOL DestroyWindow(HWND window) {
  if (!LiveWindow(window)) return FALSE;
  // Descendants go first: with A holding B and B holding C, the records are erased as C, B, A.
  // ChildWindows returns a list of its own, so erasing from the map does not upset this loop.
  for (HWND child : win32standin::ChildWindows(window)) DestroyWindow(child);
  if (win32standin::focusWindow == window) win32standin::focusWindow = nullptr;
  win32standin::Windows().erase(window);
  return TRUE;
}

BOOL ShowWindow(HWND window, int command) {
  Win32Window* w = LiveWindow(window);
  if (!w) return FALSE;
  BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
  if (command == SW_HIDE)
    w->style &= ~WS_VISIBLE;
  else
    w->style |= WS_VISIBLE;
  return wasVisible;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  Win32Window* w = LiveWindow(window);
  if (!w) return FALSE;
  // The result tells whether the window was disabled before, so enabling an enabled window gives
  // 0.
  BOOL wasDisabled = !w->enabled;
  w->enabled = enable != FALSE;
  return wasDisabled;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT) {
  Win32Window* w = LiveWindow(window);
  if (!w) return FALSE;
  w->x = x;
  w->y = y;
  w->width = width;
  w->height = height;
  return TRUE;
}

// The stand-in keeps no text per window, so both forms act alike; they are
// only counted apart.
LONG GetWindowLongA(HWND window, int index) {
  // Counted before the lookup, so a call on a dead handle counts too.
  ++win32standin::windowLongCalls.ansi;
  return win32standin::GetWindowLong(window, index);
}
LONG SetWindowLongA(HWND window, int index, LONG value) {
  ++win32standin::windowLongCalls.ansi;
  return win32standin::SetWindowLong(window, index, value);
}
LONG GetWindowLongW(HWND window, int index) {
  ++win32standin::windowLongCalls.wide;
  return win32standin::GetWindowLong(window, index);
}
LONG SetWindowLongW(HWND window, int index, LONG value) {
  ++win32standin::windowLongCalls.wide;
  return win32standin::SetWindowLong(window, index, value);
}

HWND SetFocus(HWND window) {
  // A dead handle leaves the focus where it was; null is accepted and clears it.
  if (window != nullptr && !LiveWindow(window)) return nullptr;
  HWND old = win32standin::focusWindow;
  win32standin::focusWindow = window;
  return old;
}
