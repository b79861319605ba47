// Vertical scrolling: the native scrollbar object, the window procedure that
// brings the scrollbar's messages to the control, the scroll properties and
// the mouse wheel.
#pragma once

#include "standin/win32/Win32.h"
#include "treeview/TreeViewRecords.h"

#include <cstdint>

// Base of the plug-in's native window objects: reference counted.
class ZnObject {
 public:
  ZnObject();
  virtual ~ZnObject();
  ZnObject(const ZnObject&) = delete;
  ZnObject& operator=(const ZnObject&) = delete;
  // Destroys the object when the count falls below 1.
  void Release();

 private:
  int32_t mRefCount;
};

using ScrollHook = void (*)(void* control);
using ScrollStepHook = bool (*)(void* control);

// The SCROLLBAR child window; Bounds are in the parent window's coordinates.
class CScrollbar : public ZnObject {
 public:
  CScrollbar(const HostRect16& bounds, HWND parent, int32_t position);
  ~CScrollbar() override;

  HWND Window() const { return mWindow; }
  bool Shown() const { return mShown != 0; }
  int32_t LineStep() const { return mLineStep; }
  void SetLineStep(int32_t step) { mLineStep = step; }
  int32_t PageStep() const { return mPageStep; }

  int32_t Maximum() const;
  int32_t Minimum() const;
  int32_t Position() const;
  void SetPosition(int32_t position);
  // The range is 1 to maximum; the window is enabled only when maximum > 1.
  void SetRange(int32_t page, int32_t maximum);
  void Move(const HostRect16& bounds);
  void Show(bool shown);
  void Enable(bool enabled);
  // Shows the window only while the control is visible and Shown is set;
  // Shown itself stays.
  void FollowVisibility(bool controlVisible);

 private:
  HWND mWindow;
  HostRect16 mBounds;
  uint8_t mShown;
  int32_t mLineStep;
  int32_t mPageStep;
  ScrollHook mValueChangedHook;
  ScrollStepHook mLineDownHook;
  ScrollStepHook mLineUpHook;
  ScrollHook mValueSetHook;
};

namespace TreeView {

bool HandleMouseWheel(void* control, int32_t x, int32_t y, int32_t delta);

}  // namespace TreeView

// The width of the scrollbar in pixels.
int32_t ScrollbarWidth();
// Where the scrollbar goes in a control of this size: below the header band
// or the frame, at the right edge, bottomMargin pixels above the bottom.
HostRect16 ScrollbarBounds(const TreeViewData& data, int32_t width, int32_t height,
                           int32_t bottomMargin);

// Makes the scrollbar in the window the graphics draws into and brings that
// window's scrollbar messages to the control; only in a running program.
void SetUpScrolling(void* control, void* graphics);
// Releases the control's scrollbar, when it has one, and takes the control
// out of its window's message chain (the window gets its own procedure back
// with its last control).
void ReleaseScrolling(void* control);
LRESULT TreeViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The scrollbar's notifications.
void ScrollValueChanged(void* control);
void ScrollValueSet(void* control);
bool ScrollLineDown(void* control);  // true when already at the end
bool ScrollLineUp(void* control);
// Moves the scroll position to p (kept inside the range) and repaints; works
// before the control has a scrollbar too.
void ScrollTo(void* control, int32_t position);

// Property accessors (control, parameter[, value]).
int32_t GetVerticalScrollbarMax(void* control, uint32_t parameter);
int32_t GetVerticalScrollbarValue(void* control, uint32_t parameter);
void SetVerticalScrollbarValue(void* control, uint32_t parameter, int32_t value);
int32_t GetHorizontalScrollbarValue(void* control, uint32_t parameter);
void SetHorizontalScrollbarValue(void* control, uint32_t parameter, int32_t value);

// The scroll position and its maximum, from the scrollbar when there is
// one, else from ScrollOffset and ScrollMaxNoScrollbar.
int32_t CurrentScrollPosition(void* control);
int32_t CurrentScrollMaximum(void* control);
