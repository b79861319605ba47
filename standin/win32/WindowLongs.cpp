// The window-long functions: a value per window handle and index, kept
// whatever the handle stands for. The A and W forms are counted apart so
// tests can tell which one a plug-in chose.
#include "standin/win32/Win32Control.h"

#include <map>
#include <mutex>
#include <utility>

namespace win32standin {
namespace {

struct WindowLongStore {
  std::mutex mutex;
  std::map<std::pair<HWND, int>, LONG> values;
  WindowLongCalls calls;
};

WindowLongStore& Store() {
  static WindowLongStore store;
  return store;
}

LONG Exchange(HWND window, int index, LONG value, bool wide) {
  WindowLongStore& store = Store();
  std::lock_guard<std::mutex> lock(store.mutex);
  ++(wide ? store.calls.wide : store.calls.ansi);
  LONG& slot = store.values[{window, index}];
  LONG previous = slot;
  slot = value;
  return previous;
}

LONG Read(HWND window, int index, bool wide) {
  WindowLongStore& store = Store();
  std::lock_guard<std::mutex> lock(store.mutex);
  ++(wide ? store.calls.wide : store.calls.ansi);
  auto found = store.values.find({window, index});
  return found == store.values.end() ? 0 : found->second;
}

}  // namespace

WindowLongCalls CountWindowLongCalls() {
  WindowLongStore& store = Store();
  std::lock_guard<std::mutex> lock(store.mutex);
  return store.calls;
}

void ResetWindowLongs() {
  WindowLongStore& store = Store();
  std::lock_guard<std::mutex> lock(store.mutex);
  store.values.clear();
  store.calls = {};
}

}  // namespace win32standin

LONG SetWindowLongA(HWND window, int index, LONG value) {
  return win32standin::Exchange(window, index, value, false);
}
LONG SetWindowLongW(HWND window, int index, LONG value) {
  return win32standin::Exchange(window, index, value, true);
}
LONG GetWindowLongA(HWND window, int index) { return win32standin::Read(window, index, false); }
LONG GetWindowLongW(HWND window, int index) { return win32standin::Read(window, index, true); }
