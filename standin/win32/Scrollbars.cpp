// Scrollbar controls: range, position (always kept inside the range) and the
// thumb's track position.
#include "standin/win32/Window.h"

#include <algorithm>

namespace win32standin {
namespace {

// Only SB_CTL on a "SCROLLBAR" window is a scrollbar here.
Win32Window* Scrollbar(HWND window, int bar) {
  Win32Window* w = LiveWindow(window);
  // The null test must stay first, since className is read through the pointer.
  return w && bar == SB_CTL && w->className == "SCROLLBAR" ? w : nullptr;
}

int Clamped(const Win32Window& w, int position) {
  // std::clamp needs its lower bound first, so the ends are sorted: with a range of 10 to 0,
  // position 12 becomes 10.
  return std::clamp(position, std::min(w.scrollMinimum, w.scrollMaximum),
                    std::max(w.scrollMinimum, w.scrollMaximum));
}

}  // namespace

void SetScrollTrackPosition(HWND scrollbar, int position) {
  // Stored as given, without clamping to the range, and independent of scrollPosition.
  if (Win32Window* w = Scrollbar(scrollbar, SB_CTL)) w->trackPosition = position;
}

}  // namespace win32standin

using win32standin::Scrollbar;

int SetScrollPos(HWND window, int bar, int position, BOOL) {
  Win32Window* w = Scrollbar(window, bar);
  if (!w) return 0;
  int old = w->scrollPosition;
  // The caller gets the previous position, not the clamped new one.
  w->scrollPosition = win32standin::Clamped(*w, position);
  return old;
}

int GetScrollPos(HWND window, int bar) {
  const Win32Window* w = Scrollbar(window, bar);
  return w ? w->scrollPosition : 0;
}

BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL) {
  Win32Window* w = Scrollbar(window, bar);
  if (!w) return FALSE;
  w->scrollMinimum = minimum;
  w->scrollMaximum = maximum;
  // A new range may leave the old position outside it: position 80 under a new range of 0 to 50
  // becomes 50.
  w->scrollPosition = win32standin::Clamped(*w, w->scrollPosition);
  return TRUE;
}

BOOL GetScrollRange(HWND window, int bar, int* minimum, int* maximum) {
  const Win32Window* w = Scrollbar(window, bar);
  // Both pointers are required; on failure neither is written.
  if (!w || minimum == nullptr || maximum == nullptr) return FALSE;
  *minimum = w->scrollMinimum;
  *maximum = w->scrollMaximum;
  return TRUE;
}

BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info) {
  const Win32Window* w = Scrollbar(window, bar);
  if (!w || info == nullptr || info->cbSize != sizeof(SCROLLINFO)) return FALSE;
  // nTrackPos is the one field ever written, and only when the mask asks for it.
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = w->trackPosition;
  return TRUE;
}
