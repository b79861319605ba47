// ZnObject and CScrollbar: a reference-counted wrapper of the SCROLLBAR
// child window.
#include "treeview/HostTable.h"
#include "treeview/Scrolling.h"

namespace {

// Drives one native scrollbar window on behalf of a control. Position and range live in the window
// and are asked for each time, while the steps, bounds and shown flag are kept in the object. The
// window is made in the constructor and destroyed with the object when the last reference is
// released.
constexpr DWORD kScrollbarStyle = WS_CHILD | SBS_VERT;  // created hidden
constexpr int32_t kInitialLineStep = 1;
constexpr int32_t kInitialPageStep = 30;
constexpr int32_t kRangeMinimum = 1;

HINSTANCE ModuleOf(HWND window) {
  return reinterpret_cast<HINSTANCE>(
      static_cast<uintptr_t>(treehost::GetWindowLong(window, GWL_HINSTANCE)));
}

}  // namespace

ZnObject::ZnObject() : mRefCount(1) {}
ZnObject::~ZnObject() = default;

// The creator holds the first reference. The object may be gone on return, so the caller must drop
// its pointer.
void ZnObject::Release() {
  if (--mRefCount < 1) delete this;
}

CScrollbar::CScrollbar(const HostRect16& bounds, HWND parent, int32_t position)
    : mWindow(nullptr),
      mBounds(bounds),
      mShown(1),
      mLineStep(kInitialLineStep),
      mPageStep(kInitialPageStep),
      mValueChangedHook(&ScrollValueChanged),
      mLineDownHook(&ScrollLineDown),
      mLineUpHook(&ScrollLineUp),
      mValueSetHook(&ScrollValueSet) {
  // Although mShown starts at 1, nothing appears until Show or FollowVisibility shows the window.
  mWindow = CreateWindowExA(0, "SCROLLBAR", nullptr, kScrollbarStyle, bounds.left, bounds.top,
                            bounds.right - bounds.left, bounds.bottom - bounds.top, parent, nullptr,
                            ModuleOf(parent), nullptr);
  SetScrollPos(mWindow, SB_CTL, position, TRUE);
}

CScrollbar::~CScrollbar() {
  if (mWindow) DestroyWindow(mWindow);
}

int32_t CScrollbar::Maximum() const {
  int minimum = 0, maximum = 0;
  GetScrollRange(mWindow, SB_CTL, &minimum, &maximum);
  return maximum;
}

int32_t CScrollbar::Minimum() const {
  int minimum = 0, maximum = 0;
  GetScrollRange(mWindow, SB_CTL, &minimum, &maximum);
  return minimum;
}

int32_t CScrollbar::Position() const { return GetScrollPos(mWindow, SB_CTL); }

void CScrollbar::SetPosition(int32_t position) {
  // Setting an unchanged position is skipped, which spares a redraw of the bar.
  if (position != Position()) SetScrollPos(mWindow, SB_CTL, position, TRUE);
}

void CScrollbar::SetRange(int32_t page, int32_t maximum) {
  // The page step stays in the object; ScrollTarget applies it for page scroll codes.
  mPageStep = page;
  SetScrollRange(mWindow, SB_CTL, kRangeMinimum, maximum, TRUE);
  EnableWindow(mWindow, maximum > 1);
}

void CScrollbar::Move(const HostRect16& bounds) {
  mBounds = bounds;
  SetWindowPos(mWindow, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
               bounds.bottom - bounds.top, SWP_NOZORDER);
}

void CScrollbar::Show(bool shown) {
  mShown = shown;
  ShowWindow(mWindow, shown ? SW_SHOW : SW_HIDE);
}

// The next SetRange decides the enabled state anew from its maximum.
void CScrollbar::Enable(bool enabled) { EnableWindow(mWindow, enabled); }

void CScrollbar::FollowVisibility(bool controlVisible) {
  ShowWindow(mWindow, controlVisible && mShown ? SW_SHOW : SW_HIDE);
}
