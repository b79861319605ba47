// Setting up scrolling in a running program, the window procedure that
// brings the scrollbar's WM_VSCROLL to its control, the scrollbar's
// notifications, the scroll properties and the mouse wheel.
//
// Several controls may draw into one window: the window's procedure is
// replaced once, the controls it serves are kept in a table here (the
// window's own GWL_USERDATA is left to its owner), a WM_VSCROLL goes to the
// control whose scrollbar sent it, and every other message reaches the
// procedure the window had before, once.
#include "treeview/Scrolling.h"

#include "host/HostServices.h"
#include "treeview/Columns.h"
#include "treeview/Drawing.h"
#include "treeview/HostTable.h"
#include "treeview/InstanceData.h"
#include "treeview/TreeViewControl.h"

#include <algorithm>
#include <vector>

namespace {

// Keeps each control's ScrollOffset in step with its scrollbar, or stands in for the bar when
// there is none. SetUpScrolling makes the bar and hooks the parent window; from then on
// TreeViewWindowProc finds the control for a scroll message, moves the bar, copies the resulting
// position into the record and redraws. The property setters, line steps and wheel end in the same
// copy. ReleaseScrolling undoes the setup, and the table of hooked windows is shared by all
// controls.
constexpr int32_t kScrollbarWidth = 16;

struct SubclassedWindow {
  HWND window;
  WNDPROC original;
  std::vector<void*> controls;
};

// The table is built on first use. Adding or erasing an entry can move the others, so a pointer
// from FindSubclassed must not be kept across either.
std::vector<SubclassedWindow>& Subclassed() {
  static std::vector<SubclassedWindow> windows;
  return windows;
}

SubclassedWindow* FindSubclassed(HWND window) {
  for (SubclassedWindow& entry : Subclassed())
    if (entry.window == window) return &entry;
  return nullptr;
}

LONG AsLong(WNDPROC procedure) {
  return static_cast<LONG>(reinterpret_cast<uintptr_t>(procedure));
}

WNDPROC CurrentProcedure(HWND window) {
  return reinterpret_cast<WNDPROC>(
      static_cast<uintptr_t>(treehost::GetWindowLong(window, GWL_WNDPROC)));
}

void Subclass(void* control, HWND window) {
  SubclassedWindow* entry = FindSubclassed(window);
  if (!entry) {
    // The current procedure must be saved before it is replaced below; read afterwards it would be
    // TreeViewWindowProc itself, which would then forward to itself without end.
    Subclassed().push_back({window, CurrentProcedure(window), {}});
    entry = &Subclassed().back();
    treehost::SetWindowLong(window, GWL_WNDPROC, AsLong(&TreeViewWindowProc));
  }
  entry->controls.push_back(control);
  TreeViewData& data = *PluginControlData(control);
  data.SubclassedWindow = window;
  data.SavedWindowProc = reinterpret_cast<void*>(entry->original);
}

// The window gets its procedure back with its last control, unless someone
// has replaced ours since; then ours stays in the chain and only forwards.
void Unsubclass(void* control, HWND window) {
  SubclassedWindow* entry = FindSubclassed(window);
  if (!entry) return;
  auto& controls = entry->controls;
  controls.erase(std::remove(controls.begin(), controls.end(), control), controls.end());
  // The entry stays in the table in both cases, because TreeViewWindowProc still needs it to find
  // the original procedure.
  if (!controls.empty() || CurrentProcedure(window) != &TreeViewWindowProc) return;
  // The original is read from the entry before the erase makes the pointer invalid.
  treehost::SetWindowLong(window, GWL_WNDPROC, AsLong(entry->original));
  Subclassed().erase(Subclassed().begin() + (entry - Subclassed().data()));
}

// Gives null for a handle that belongs to none of the window's controls; the message then goes on
// to the original procedure.
void* ControlOfScrollbar(const SubclassedWindow& entry, HWND scrollbar) {
  for (void* control : entry.controls) {
    CScrollbar* bar = PluginControlData(control)->Scrollbar;
    if (bar && bar->Window() == scrollbar) return control;
  }
  return nullptr;
}

// The new position for a scroll code, or false when there is none; refused
// tells a line or page step at the end of the range.
bool ScrollTarget(const CScrollbar& bar, HWND scrollbar, int code, int* target, bool* refused) {
  int minimum = 0, maximum = 0;
  GetScrollRange(scrollbar, SB_CTL, &minimum, &maximum);
  const int position = GetScrollPos(scrollbar, SB_CTL);
  *refused = false;
  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
      *refused = position <= minimum;
      *target = position - (code == SB_LINEUP ? bar.LineStep() : bar.PageStep());
      return !*refused;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
      *refused = position >= maximum;
      *target = position + (code == SB_LINEDOWN ? bar.LineStep() : bar.PageStep());
      return !*refused;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      // The message itself carries only 16 bits of the thumb position, so the full value is
      // fetched from the scrollbar.
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(scrollbar, SB_CTL, &info);
      *target = info.nTrackPos;
      return true;
    }
    default:
      // Other codes move nothing but are not refused, so the caller still reads the position and
      // redraws.
      return false;
  }
}

// Scrollbar is not null here, since ControlOfScrollbar matched the control by its bar. The scroll
// code is the low word of wParam.
void HandleVerticalScroll(void* control, HWND scrollbar, WPARAM wParam) {
  TreeViewData& data = *PluginControlData(control);
  int target = 0;
  bool refused = false;
  if (ScrollTarget(*data.Scrollbar, scrollbar, wParam & 0xFFFF, &target, &refused))
    SetScrollPos(scrollbar, SB_CTL, target, TRUE);
  if (refused) return;
  data.ScrollOffset = GetScrollPos(scrollbar, SB_CTL);
  RedrawNow(control);
}

// Before the scroll properties: the rows may have changed since the last paint.
void LayOutWhenStale(void* control) {
  TreeViewData& data = *PluginControlData(control);
  // With a bar and drawing unlocked the existing layout is used; otherwise the rows are laid out
  // now. LayoutDirty is set after that call, so it is 1 on return.
  if (data.Scrollbar && !data.LockDrawing) return;
  LayoutTreeView(control);
  data.LayoutDirty = 1;
}

}  // namespace

int32_t ScrollbarWidth() { return kScrollbarWidth; }

HostRect16 ScrollbarBounds(const TreeViewData& data, int32_t width, int32_t height,
                           int32_t bottomMargin) {
  // The values go in the order top, left, bottom, right. A width of 200 with a ScrollbarWidth of
  // 16 puts the left edge at 180.
  return HostRect16{static_cast<int16_t>(data.HasHeader ? kHeaderBandBottom : kFrameWidth),
                    static_cast<int16_t>(width - data.ScrollbarWidth - 4),
                    static_cast<int16_t>(height - bottomMargin),
                    static_cast<int16_t>(width - kFrameWidth)};
}

void SetUpScrolling(void* control, void* graphics) {
  HostRect16 bounds;
  treehost::GetControlBounds(control, &bounds);
  const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  if (!host::QUORinRuntime()) return;
  // A device context that belongs to no window, such as a memory one, gives null.
  HWND window = WindowFromDC(static_cast<HDC>(treehost::QUORGraphicsDC(graphics)));
  if (!window) return;  // nothing to attach a scrollbar to
  TreeViewData& data = *PluginControlData(control);
  // The stored offset becomes the bar's first position, so scrolling done before the bar existed
  // carries over.
  data.Scrollbar = new CScrollbar(ScrollbarBounds(data, width, height, kFrameWidth), window,
                                  data.ScrollOffset);
  // One line step moves by one row height, as the scroll position counts pixels.
  data.Scrollbar->SetLineStep(data.NodeHeight);
  Subclass(control, window);
}

void ReleaseScrolling(void* control) {
  TreeViewData& data = *PluginControlData(control);
  // The null pointer also marks scrolling as not set up, so a second call does nothing.
  if (!data.Scrollbar) return;
  data.Scrollbar->Release();
  data.Scrollbar = nullptr;
  Unsubclass(control, static_cast<HWND>(data.SubclassedWindow));
}

LRESULT TreeViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  SubclassedWindow* entry = FindSubclassed(window);
  if (!entry) return 0;
  if (message == WM_VSCROLL) {
    // For a scrollbar control lParam holds its handle; the window's own standard scrollbar sends 0
    // instead.
    HWND scrollbar = reinterpret_cast<HWND>(static_cast<uintptr_t>(lParam));
    if (void* control = ControlOfScrollbar(*entry, scrollbar)) {
      HandleVerticalScroll(control, scrollbar, wParam);
      return 0;
    }
  }
  return entry->original ? entry->original(window, message, wParam, lParam) : 0;
}

void ScrollValueChanged(void* control) {
  TreeViewData& data = *PluginControlData(control);
  // The position is read back from the bar because the window may have settled on another value
  // than the one requested.
  if (data.Scrollbar) data.ScrollOffset = data.Scrollbar->Position();
  RedrawNow(control);
}

void ScrollValueSet(void* control) { ScrollValueChanged(control); }

// True means that nothing moved, either at the end of the range or because there is no bar.
// Otherwise the bar moves one line step, the record follows and the control redraws.
bool ScrollLineDown(void* control) {
  TreeViewData& data = *PluginControlData(control);
  CScrollbar* bar = data.Scrollbar;
  if (!bar || bar->Position() >= bar->Maximum()) return true;
  bar->SetPosition(bar->Position() + bar->LineStep());
  ScrollValueChanged(control);
  return false;
}

bool ScrollLineUp(void* control) {
  TreeViewData& data = *PluginControlData(control);
  CScrollbar* bar = data.Scrollbar;
  if (!bar || bar->Position() <= bar->Minimum()) return true;
  bar->SetPosition(bar->Position() - bar->LineStep());
  ScrollValueChanged(control);
  return false;
}

int32_t CurrentScrollPosition(void* control) {
  TreeViewData& data = *PluginControlData(control);
  return data.Scrollbar ? data.Scrollbar->Position() : data.ScrollOffset;
}

int32_t CurrentScrollMaximum(void* control) {
  TreeViewData& data = *PluginControlData(control);
  return data.Scrollbar ? data.Scrollbar->Maximum() : data.ScrollMaxNoScrollbar;
}

void ScrollTo(void* control, int32_t position) {
  TreeViewData& data = *PluginControlData(control);
  if (data.Scrollbar) {
    data.Scrollbar->SetPosition(position);
    ScrollValueChanged(control);
    return;
  }
  // The outer max wins, so a negative maximum still yields 0.
  data.ScrollOffset = std::max(0, std::min(position, data.ScrollMaxNoScrollbar));
  RedrawNow(control);
}

// The maximum depends on the rows, so they are laid out first when needed; the value getter below
// reads without that.
int32_t GetVerticalScrollbarMax(void* control, uint32_t) {
  LayOutWhenStale(control);
  return CurrentScrollMaximum(control);
}

int32_t GetVerticalScrollbarValue(void* control, uint32_t) { return CurrentScrollPosition(control); }

void SetVerticalScrollbarValue(void* control, uint32_t, int32_t value) {
  LayOutWhenStale(control);
  TreeViewData& data = *PluginControlData(control);
  CScrollbar* bar = data.Scrollbar;
  if (!bar) {
    // Without a bar the offset is only stored; unlike ScrollTo, this path does not redraw.
    data.ScrollOffset = std::max(0, std::min(value, data.ScrollMaxNoScrollbar));
    return;
  }
  // The layout above runs first so that the value is clamped against the current range.
  data.ScrollOffset = std::max(bar->Minimum(), std::min(value, bar->Maximum()));
  bar->SetPosition(data.ScrollOffset);
  if (bar->Shown()) RedrawNow(control);
}

int32_t GetHorizontalScrollbarValue(void* control, uint32_t) {
  return -PluginControlData(control)->HorizontalOffset;
}

void SetHorizontalScrollbarValue(void* control, uint32_t, int32_t value) {
  TreeViewData& data = *PluginControlData(control);
  // Horizontal scrolling applies only with exactly one column. The offset is stored negated: a
  // value of 30 becomes -30, and setting 30 again returns here without a redraw.
  if (data.ColumnCount != 1 || data.HorizontalOffset == -value) return;
  data.HorizontalOffset = -value;
  RedrawNow(control);
}

namespace TreeView {

bool HandleMouseWheel(void* control, int32_t, int32_t, int32_t delta) {
  CScrollbar* bar = PluginControlData(control)->Scrollbar;
  if (!bar || !bar->Shown() || delta == 0) return true;
  const int32_t position = bar->Position(), step = bar->LineStep();
  // Only the sign of delta counts, so each call moves one line step. At position 90 with step 20
  // and maximum 100, a positive delta stops at 100.
  if (delta > 0)
    bar->SetPosition(position + step >= bar->Maximum() ? bar->Maximum() : position + step);
  else
    bar->SetPosition(position - step > 0 ? position - step : 0);
  ScrollValueChanged(control);
  return true;
}

}  // namespace TreeView
