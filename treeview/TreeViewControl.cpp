// The TreeView control: construction, opening, closing and destruction, the
// property setters of this component, the selection colour, the redraw
// operations and the layout of the rows area.
#include "treeview/TreeViewControl.h"

#include "host/HostServices.h"
#include "standin/win32/Win32.h"
#include "treeview/Columns.h"
#include "treeview/Drawing.h"
#include "treeview/HostTable.h"
#include "treeview/InstanceData.h"
#include "treeview/NodeTree.h"
#include "treeview/Scrolling.h"
#include "treeview/TreeViewEvents.h"

#include <cstdlib>

namespace {

// Runs the life of the control and the measurements its painting rests on. Construction fills in
// defaults and one column; opening resets the tree and joins the shared themes; closing releases
// the drawing resources, and destruction the nodes, fonts and columns. Setters store a value and
// update what is derived from it, such as the selection colour or the offscreen row picture. A
// layout goes from the control's bounds to the rows' height, then to the need for a scrollbar, and
// from that to the rows' width. Redraw requests end in RedrawNow, which paints only while CanDraw
// is set.
constexpr uint32_t kInactiveSelectionColor = 0xEBEBEB;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int32_t kMinNodeHeight = 18;
constexpr int32_t kMinTextSize = 6;
constexpr int16_t kRowsInset = 2;
// The inset of 2 plus the header height of 18.
constexpr int16_t kRowsTopWithHeader = 20;
constexpr int32_t kHeaderHeight = 18;
constexpr int32_t kFrame = 4;            // two pixels on each side
constexpr int32_t kScrollbarMargin = 2;  // between the rows and the scrollbar
constexpr uint32_t kLayoutChanged = 0x8;

// For the smallest height: 18 / 2 + 1 = 10.
int32_t RowMiddleFor(int32_t nodeHeight) { return nodeHeight / 2 + 1; }

void UnlockRowPicture(TreeViewData* data) {
  host::QUORUnlockObject(data->Row.RowPicture);
  host::QUORUnlockObject(data->Row.RowGraphics);
  // Cleared so that a later call does not release the same objects twice; opening, closing and
  // MakeRowPicture all come through here.
  data->Row.RowPicture = data->Row.RowGraphics = nullptr;
}

void SetInitialValues(TreeViewData* data) {
  data->MultiSelection = 0;
  data->HasSelectionColor = 0;
  data->HasInactiveSelectionColor = 0;
  data->DefaultInactiveColor = kInactiveSelectionColor;
  data->SystemHighlightColor = HostColorFromWindows(GetSysColor(COLOR_HIGHLIGHT));
  data->SystemHighlightTextColor = HostColorFromWindows(GetSysColor(COLOR_HIGHLIGHTTEXT));
  // The custom colours start equal to the defaults, but count only once their Has flag is set.
  data->SelectionColor = data->SystemHighlightColor;
  data->InactiveSelectionColor = data->DefaultInactiveColor;
  data->RowsHeight = data->RowsWidth = 0;
  data->LayoutDirty = 0;
  data->MacHighlightFullRow = 1;
  data->MacDrawTreeLines = 0;
  data->MacExpanderStyle = 0;
  data->WinHighlightFullRow = 0;
  data->WinDrawTreeLines = 1;
  data->LinuxHighlightFullRow = 1;
  data->LinuxDrawTreeLines = 0;
  data->LinuxExpanderStyle = 0;
  // The control owns this string: SetTextFont or HandleDestruct unlocks it.
  data->TextFont = treehost::PluginDefaultControlFont();
  data->TextSize = treehost::PluginDefaultControlFontSize();
  data->HasHeader = 0;
  data->UseFocusRing = 1;
  data->NodeHeight = kMinNodeHeight;
  data->RowMiddle = RowMiddleFor(kMinNodeHeight);
  data->SelectedIndex = -1;
  data->FirstPaintedRow = data->reserved104 = -1;
  data->FirstRowOffset = 0;
  data->PressedCheckboxRow = data->reserved116 = -1;
  data->BackColor = kWhite;
  data->NodeEvenColor = data->NodeOddColor = kWhite;
  // Overwrites the context without unlocking, which is right only here at construction, before a
  // row picture exists.
  data->Row = RowPaintContext{};
  data->Scrollbar = nullptr;
  data->ScrollOffset = data->HorizontalOffset = 0;
  data->Focused = data->LockDrawing = data->HasHostFocus = 0;
  data->PressedPart = data->LastClickedRow = 0;
  data->LastClickTick = 0;
  data->MouseDownX = data->MouseDownY = 0;
  data->DragStarted = 0;
  data->CanDraw = 0;
  data->reserved352 = 0;
  data->IsOpen = 0;
  data->ScrollMaxNoScrollbar = 0;
  for (PluginCode& handler : data->EventHandlers) handler = nullptr;
  data->CancelEventAction = 0;
}

void SetRowFont(TreeViewData* data) {
  treehost::graphicsTextFontSetter(data->Row.RowGraphics, 0, data->TextFont);
  treehost::graphicsTextSizeSetter(data->Row.RowGraphics, 0, data->TextSize);
}

// After a change of the row graphics' font: the text baseline becomes its
// ascent, and the header takes the font and size.
void FollowFontChange(void* control) {
  TreeViewData* data = PluginControlData(control);
  if (data->Row.RowGraphics)
    data->Row.TextBaseline = treehost::RuntimeGraphicsTextAscent(data->Row.RowGraphics);
  SetHeaderFont(control, data->TextFont, data->TextSize);
}

// The colour setters store their value and work out the colour again; they
// do not redraw.
template <typename Value>
void StoreAndRecolour(void* control, Value TreeViewData::*field, Value value) {
  // The value must be stored first, because UpdateSelectionColor reads it from the control's data.
  PluginControlData(control)->*field = value;
  UpdateSelectionColor(control);
}

}  // namespace

namespace TreeView {

void HandleConstruct(void* control) {
  TreeViewData* data = PluginControlData(control);
  InitHeaderState(control);
  // Writes every default before BuildColumns creates the single starting column.
  SetInitialValues(data);
  BuildColumns(control, 1);
  data->ScrollbarWidth = ScrollbarWidth();
}

void HandleOpen(void* control) {
  TreeViewData* data = PluginControlData(control);
  FetchTreeViewEvents(control);
  ResetTreeView(control);
  data->RowsLeft = data->RowsTop = kRowsInset;
  // Row and header sizes may be out of date after the reset, so a layout is asked for.
  data->LayoutDirty = 1;
  UnlockRowPicture(data);
  data->LastClickTick = 0;
  InitHeaderState(control);
  data->ScrollOffset = 0;
  UpdateSelectionColor(control);
  // A single column needs no rebuilding, as construction already made it.
  if (data->ColumnCount > 1) BuildColumns(control, data->ColumnCount);
  // Counts this control as a theme user; the CloseThemes in HandleClose takes it off again, so the
  // two must stay paired.
  OpenThemes();
  // Set at the end, so a SetHasHeader call during opening does not yet report a layout change.
  data->IsOpen = 1;
}

void HandleClose(void* control) {
  TreeViewData* data = PluginControlData(control);
  UnlockRowPicture(data);
  FreeHeaderState(control);
  // From here on RedrawNow returns at once, so nothing paints with the released row picture.
  data->CanDraw = 0;
  ReleaseScrolling(control);
  CloseThemes();
  data->IsOpen = 0;
}

void HandleDestruct(void* control) {
  TreeViewData* data = PluginControlData(control);
  // Nodes the program still holds must not name a control that is gone.
  if (data->HiddenRoot) ReleaseFromTree(data->HiddenRoot);
  host::QUORUnlockObject(data->SelectedNodes);
  host::QUORUnlockObject(data->VisibleRows);
  host::QUORUnlockObject(data->HiddenRoot);
  host::QUORUnlockString(data->TextFont);
  // Nulled after unlocking, so that the data names no released object.
  data->SelectedNodes = data->VisibleRows = data->HiddenRoot = nullptr;
  data->TextFont = nullptr;
  FreeColumns(control);
}

}  // namespace TreeView

void FreeColumns(void* control) {
  TreeViewData* data = PluginControlData(control);
  if (!data->Columns) return;
  // The texts are unlocked while the array that points to them still exists.
  for (int32_t i = 0; i < data->ColumnCount; ++i) host::QUORUnlockString(data->Columns[i].HeaderText);
  std::free(data->Columns);
  data->Columns = nullptr;
}

void RedrawNow(void* control) {
  if (!PluginControlData(control)->CanDraw) return;
  // The graphics is obtained anew for each paint and unlocked afterwards, so it is not kept
  // between paints.
  void* graphics = treehost::QUORGetControlGraphics(control);
  PaintControl(control, graphics);
  host::QUORUnlockObject(graphics);
}

void RedrawUnlessLocked(void* control) {
  if (!PluginControlData(control)->LockDrawing) RedrawNow(control);
}

void MarkDirtyAndRedraw(void* control) {
  // The mark is set even while drawing is locked, so the need for a layout is not lost when the
  // redraw is skipped.
  PluginControlData(control)->LayoutDirty = 1;
  RedrawUnlessLocked(control);
}

void UpdateSelectionColor(void* control) {
  TreeViewData* data = PluginControlData(control);
  // The focus is asked for on each call. It picks the active or the inactive pair, and within the
  // pair the custom colour wins only if its flag is set: focused without HasSelectionColor gives
  // the system highlight colour.
  data->HasHostFocus = treehost::QUORGetControlFocus(control);
  if (data->HasHostFocus)
    data->CurrentSelectionColor =
        data->HasSelectionColor ? data->SelectionColor : data->SystemHighlightColor;
  else
    data->CurrentSelectionColor =
        data->HasInactiveSelectionColor ? data->InactiveSelectionColor : data->DefaultInactiveColor;
}

void SetHasSelectionColor(void* control, uint32_t, bool value) {
  // The cast is needed because the template deduces one Value type from both the field and the
  // argument, and the field is a uint8_t.
  StoreAndRecolour(control, &TreeViewData::HasSelectionColor, static_cast<uint8_t>(value));
}
void SetSelectionColor(void* control, uint32_t, uint32_t value) {
  StoreAndRecolour(control, &TreeViewData::SelectionColor, value);
}
void SetHasInactiveSelectionColor(void* control, uint32_t, bool value) {
  StoreAndRecolour(control, &TreeViewData::HasInactiveSelectionColor, static_cast<uint8_t>(value));
}
void SetInactiveSelectionColor(void* control, uint32_t, uint32_t value) {
  StoreAndRecolour(control, &TreeViewData::InactiveSelectionColor, value);
}

void SetTextFont(void* control, uint32_t, QUORstringRecord* font) {
  // A null font is ignored, so the control keeps the one it has.
  if (!font) return;
  TreeViewData* data = PluginControlData(control);
  // Locked before the old one is unlocked, in case both are the same string.
  treehost::QUORLockString(font);
  host::QUORUnlockString(data->TextFont);
  data->TextFont = font;
  // The row graphics must have the new font before FollowFontChange measures its ascent.
  if (data->Row.RowGraphics) treehost::graphicsTextFontSetter(data->Row.RowGraphics, 0, font);
  FollowFontChange(control);
}

void SetTextSize(void* control, uint32_t, int32_t size) {
  // Too small a size is ignored, not raised to 6, unlike a node height that is too small.
  if (size < kMinTextSize) return;
  TreeViewData* data = PluginControlData(control);
  data->TextSize = size;
  if (data->Row.RowGraphics) treehost::graphicsTextSizeSetter(data->Row.RowGraphics, 0, size);
  FollowFontChange(control);
}

int32_t GetNodeHeight(void* control, uint32_t) { return PluginControlData(control)->NodeHeight; }

void SetNodeHeight(void* control, uint32_t, int32_t value) {
  int32_t height = value < kMinNodeHeight ? kMinNodeHeight : value;
  // Heights are kept even, so halving them loses nothing: 10 becomes 18, 21 becomes 22, 24 stays.
  if (height % 2) ++height;
  TreeViewData* data = PluginControlData(control);
  if (height == data->NodeHeight) return;
  data->NodeHeight = height;
  data->RowMiddle = RowMiddleFor(height);
  // The row picture is exactly one row high, so a new height needs a new picture.
  if (data->Row.RowPicture) MakeRowPicture(control);
}

void SetHasHeader(void* control, uint32_t, bool value) {
  TreeViewData* data = PluginControlData(control);
  data->HasHeader = value;
  data->Header.HeaderDirty = 1;
  // Before opening it is enough to store the flag, since HandleOpen marks the layout dirty anyway.
  if (data->IsOpen) TreeView::HandleStateChanged(control, kLayoutChanged);
}

void MakeRowPicture(void* control) {
  TreeViewData* data = PluginControlData(control);
  // The old pair goes first; the graphics belongs to its picture, so both are replaced together.
  UnlockRowPicture(data);
  data->Row.RowPicture = treehost::newPicture(data->RowsWidth, data->NodeHeight);
  data->Row.RowGraphics = treehost::pluginPictureGraphicsGetter(data->Row.RowPicture);
  data->Row.RowFontStyle = 0;
  // A new graphics does not know the control's font, and the ascent below depends on it.
  SetRowFont(data);
  int32_t ascent = treehost::RuntimeGraphicsTextAscent(data->Row.RowGraphics);
  // Centres the text in the row: with an ascent of 12 and a height of 18 this gives 6 - 1 + 9 =
  // 14.
  data->Row.TextBaseline = ascent / 2 - 1 + data->NodeHeight / 2;
}

void LayoutTreeView(void* control) {
  TreeViewData* data = PluginControlData(control);
  HostRect16 bounds;
  treehost::GetControlBounds(control, &bounds);
  int32_t width = bounds.right - bounds.left;
  int32_t height = bounds.bottom - bounds.top;
  if (width <= 0 || height <= 0) {
    // A RowsWidth of 0 stands for no room to draw rows; the row picture is left as it is.
    data->RowsWidth = 0;
    return;
  }
  // Kept for the comparison below, which decides whether the row picture still fits.
  int32_t oldWidth = data->RowsWidth;
  int32_t oldHeight = data->RowsHeight;
  // A control 100 high leaves 96 for the rows, or 78 with a header.
  data->RowsHeight = height - kFrame;
  if (data->HasHeader) {
    data->RowsHeight -= kHeaderHeight;
    data->RowsTop = kRowsTopWithHeader;
    LayoutHeader(control, width - kFrame, data->TextFont, data->TextSize);
  } else {
    data->RowsTop = kRowsInset;
  }
  if (data->RowsHeight <= 0) {
    data->RowsWidth = 0;
    return;
  }
  // Needs the final RowsHeight, and only its answer settles the width: at 200 wide with a
  // scrollbar of 16, 200 - 18 - 4 = 178, and without one 196. The header above was laid out
  // without this deduction.
  if (UpdateScrolling(control)) width -= data->ScrollbarWidth + kScrollbarMargin;
  data->RowsWidth = width - kFrame;
  if (data->RowsWidth <= 0) {
    data->RowsWidth = 0;
    return;
  }
  // After a layout without room the old width is 0, so the picture is made again once there is
  // room.
  if (data->RowsWidth != oldWidth || data->RowsHeight != oldHeight || !data->Row.RowPicture)
    MakeRowPicture(control);
  // Comes last, when RowsWidth is final.
  StretchLastColumn(control);
}

bool UpdateScrolling(void* control) {
  TreeViewData* data = PluginControlData(control);
  data->LayoutDirty = 0;
  int32_t total = RowCount(control) * data->NodeHeight;
  // Five rows of 18 make 90; with 78 available a scrollbar is needed and the maximum offset is 12.
  bool needed = total > data->RowsHeight;
  CScrollbar* scrollbar = data->Scrollbar;
  if (!scrollbar) {
    // Without a scrollbar object the maximum is kept in the data instead, and the offset is not
    // limited here.
    data->ScrollMaxNoScrollbar = needed ? total - data->RowsHeight : 1;
    return needed;
  }
  if (needed) {
    // Called before the position is compared, since it may lower ScrollOffset to the new maximum.
    SetScrollMaximum(control, total - data->RowsHeight, data->RowsHeight);
    // Show is called only on a change of visibility, and SetPosition only on a different offset.
    if (!scrollbar->Shown()) scrollbar->Show(true);
    if (scrollbar->Position() != data->ScrollOffset) scrollbar->SetPosition(data->ScrollOffset);
  } else {
    if (scrollbar->Shown()) scrollbar->Show(false);
    SetScrollMaximum(control, 1, 1);
  }
  return needed;
}

void SetScrollMaximum(void* control, int32_t maximum, int32_t page) {
  TreeViewData* data = PluginControlData(control);
  CScrollbar* scrollbar = data->Scrollbar;
  if (!scrollbar) return;
  // When rows disappear the offset may lie past the new end: 40 with a maximum of 12 becomes 12,
  // in the scrollbar and the data alike.
  if (data->ScrollOffset > maximum) {
    scrollbar->SetPosition(maximum);
    data->ScrollOffset = maximum;
  }
  // The first value is the visible height less one row: 78 - 18 = 60.
  scrollbar->SetRange(page - data->NodeHeight, maximum);
}

// An explicit refresh paints even while LockDrawing is set.
void TreeRefresh(void* control) { RedrawNow(control); }

int32_t TreeGetMeasure(void* control, int32_t part) {
  TreeViewData* data = PluginControlData(control);
  switch (part) {
    case 0:
    case 4:
      return kMinNodeHeight;
    case 1:
    case 2:
      // The sizes are worked out afresh, so the answer fits the current bounds even if nothing has
      // been painted since they changed.
      LayoutTreeView(control);
      // The layout just made has cleared the mark in UpdateScrolling; setting it again keeps a
      // further layout pending.
      if (!data->Scrollbar || data->LockDrawing) data->LayoutDirty = 1;
      return part == 1 ? data->RowsHeight : data->RowsWidth;
    case 3:
      return data->NodeHeight;
    default:
      return 0;
  }
}
