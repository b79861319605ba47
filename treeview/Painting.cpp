// Painting the whole control: the 2-pixel frame (theme or DrawEdge), the
// header band, the visible rows through the one-row picture, and the empty
// rest of the rows area; the redraw, paint-into and state-change behaviours,
// the LockDrawing setter and the check boxes of check-box rows.
#include "treeview/Drawing.h"

#include "host/HostServices.h"
#include "treeview/Columns.h"
#include "treeview/HostTable.h"
#include "treeview/InstanceData.h"
#include "treeview/NodeTree.h"
#include "treeview/RowPainting.h"
#include "treeview/Scrolling.h"
#include "treeview/Themes.h"
#include "treeview/TreeViewControl.h"

#include <algorithm>

namespace {

using namespace treehost;

constexpr int kFramePart = 1;
constexpr int kFrameState = 1;
constexpr int kCheckboxPart = 3;
constexpr int32_t kCheckboxSize = 14;

// Bits of one flags value, so several changes can arrive in a single HandleStateChanged call.
constexpr uint32_t kStateSelectionColour = 0x1;
constexpr uint32_t kStateEnabled = 0x2;
constexpr uint32_t kStateVisibility = 0x4;
constexpr uint32_t kStateBounds = 0x8;

void DrawFrame(void* graphics, const HostRect16& bounds) {
  HDC dc = static_cast<HDC>(QUORGraphicsDC(graphics));
  // Cuts the inside out of the clip region so the frame drawing cannot paint over header or rows.
  // It has to be lifted again at the end, or nothing drawn later would show there.
  ExcludeClipRect(dc, bounds.left + kFrameWidth, bounds.top + kFrameWidth,
                  bounds.right - kFrameWidth, bounds.bottom - kFrameWidth);
  RECT frame{bounds.left, bounds.top, bounds.right, bounds.bottom};
  if (ThemeHandle(ThemeClass::TreeView))
    DrawThemePart(ThemeClass::TreeView, dc, kFramePart, kFrameState, frame);
  else
    DrawEdge(dc, &frame, EDGE_BUMP, BF_RECT);
  SelectClipRgn(dc, nullptr);
}

void DrawHeaderBand(void* graphics, TreeViewData& data) {
  HeaderState& header = data.Header;
  // The header lives in its own picture and is drawn again only when dirty; other paints just copy
  // it.
  if (header.HeaderDirty) DrawHeader(data, data.ColumnCount, data.Columns);
  RuntimeGraphicsDrawPicture(graphics, header.HeaderPicture, data.RowsLeft, kHeaderTop,
                             header.HeaderWidth, kHeaderPictureHeight, 0, 0, header.HeaderWidth,
                             kHeaderPictureHeight);
}

// Rows are painted from the first one that reaches into the rows area until
// the area is full.
int32_t PaintRows(void* control, void* graphics, TreeViewData& data) {
  // NodeHeight must not be 0 here. With ScrollOffset 50 and 20-pixel rows, painting starts at row
  // 2 with y = 40 - 50 = -10, so its upper 10 pixels are cut off.
  data.FirstPaintedRow = data.ScrollOffset / data.NodeHeight;
  int32_t y = data.FirstPaintedRow * data.NodeHeight - data.ScrollOffset;
  data.FirstRowOffset = y;
  const int32_t rows = RowCount(control);
  for (int32_t i = data.FirstPaintedRow; i < rows && y < data.RowsHeight; ++i) {
    void* node = NodeOfRow(control, i);
    // PaintVisibleRow moves y on by one row. A row without a node is skipped but still takes its
    // height, which keeps the rows after it in place.
    if (node) PaintVisibleRow(control, graphics, node, i, &y);
    host::QUORUnlockObject(node);
    if (!node) y += data.NodeHeight;
  }
  // The lower edge of the last row, measured from the top of the rows area; FillEmptyArea
  // continues from there.
  return y;
}

void FillEmptyArea(void* graphics, const TreeViewData& data, int32_t y) {
  if (y >= data.RowsHeight) return;
  // y can be negative when no row was painted, and the fill must not reach above the rows area.
  const int32_t top = std::max(y, 0);
  graphicsForeColorSetter(graphics, 0, data.BackColor);
  RuntimeGraphicsFillRect(graphics, data.RowsLeft, data.RowsTop + top, data.RowsWidth,
                          data.RowsHeight - top);
}

void CopyRow(void* graphics, const TreeViewData& data, int32_t y) {
  const RowPaintContext& row = data.Row;
  int32_t height = data.NodeHeight;
  if (y < 0) {
    // Cut at the top; never taller than the rows area, which may be shorter
    // than the part of the row that is left.
    height = std::min(data.NodeHeight + y, data.RowsHeight);
    RuntimeGraphicsDrawPicture(graphics, row.RowPicture, data.RowsLeft, data.RowsTop,
                               data.RowsWidth, height, 0, -y, data.RowsWidth, height);
    return;
  }
  if (y + data.NodeHeight > data.RowsHeight) height = data.RowsHeight - y;
  RuntimeGraphicsDrawPicture(graphics, row.RowPicture, data.RowsLeft, data.RowsTop + y,
                             data.RowsWidth, height, 0, 0, data.RowsWidth, height);
}

uint32_t RowBackground(const TreeViewData& data, void* node, int32_t row) {
  // The drop target's colour takes precedence over the alternating row colours.
  if (node == data.DropTargetNode) return data.CurrentSelectionColor;
  // Row 0 counts as the first odd row.
  return row % 2 == 1 ? data.NodeEvenColor : data.NodeOddColor;
}

}  // namespace

void PaintVisibleRow(void* control, void* graphics, void* node, int32_t row, int32_t* y) {
  TreeViewData& data = *PluginControlData(control);
  // A row entirely above the area is not drawn, though y still advances. The row picture is shared
  // by all rows, so each must be copied out before the next one is painted.
  if (*y + data.NodeHeight > 0) {
    PaintRow(data.Row, node, data.RowsWidth, data.HorizontalOffset, RowBackground(data, node, row));
    CopyRow(graphics, data, *y);
  }
  *y += data.NodeHeight;
}

void PaintControl(void* control, void* graphics) {
  TreeViewData& data = *PluginControlData(control);
  HostRect16 bounds;
  GetControlBounds(control, &bounds);
  // Layout comes before RowsWidth is read, since it may change it. With a width of 0 nothing is
  // drawn, not even the frame.
  if (data.LayoutDirty) LayoutTreeView(control);
  if (data.RowsWidth == 0) return;
  graphicsForeColorSetter(graphics, 0, HostColorFromWindows(GetSysColor(COLOR_ACTIVEBORDER)));
  DrawFrame(graphics, bounds);
  if (data.HasHeader) DrawHeaderBand(graphics, data);
  // The rows come before the empty area because their end decides where the fill begins.
  int32_t y = PaintRows(control, graphics, data);
  FillEmptyArea(graphics, data, y);
}

void DrawCheckBox(void* node, int32_t x, RowPaintContext& row, int32_t rowHeight) {
  const TreeViewCheckboxNodeData& box = *CheckboxData(node);
  // Centres the box in the row: with a row height of 20, top is (20 - 14) / 2 = 3. Coordinates are
  // those of the row picture, not of the control.
  const int32_t top = (rowHeight - kCheckboxSize) / 2;
  RECT rect{x, top, x + kCheckboxSize, top + kCheckboxSize};
  HDC dc = static_cast<HDC>(QUORGraphicsDC(row.RowGraphics));
  if (ThemingOn()) {
    // Each check state has four theme states in the order normal, hot, pressed, disabled. A
    // pressed box with CheckState 1 gives 1 * 4 + 1 + 2 = 7; disabled takes precedence over
    // pressed.
    int state = box.CheckState * 4 + 1 + (!box.Enabled ? 3 : box.BoxPressed ? 2 : 0);
    DrawThemePart(ThemeClass::Button, dc, kCheckboxPart, state, rect);
    return;
  }
  SetTextAlign(dc, 0);
  // Without themes, CheckState 2 is shown as the checked form of a three-state button.
  UINT flags = box.CheckState == 1   ? DFCS_CHECKED
               : box.CheckState == 2 ? DFCS_CHECKED | DFCS_BUTTON3STATE
                                     : 0;
  if (box.BoxPressed) flags |= DFCS_PUSHED;
  if (!box.Enabled) flags |= DFCS_INACTIVE;
  DrawFrameControl(dc, &rect, DFC_BUTTON, flags);
}

void SetLockDrawing(void* control, uint32_t, bool value) {
  PluginControlData(control)->LockDrawing = value;
  // Unlocking redraws at once, which shows changes made while drawing was locked.
  if (!value) RedrawUnlessLocked(control);
}

namespace TreeView {

void HandleRedraw(void* control, void* graphics) {
  TreeViewData& data = *PluginControlData(control);
  // Graphics fetched here must be released here; graphics passed in belong to the caller.
  void* own = graphics ? nullptr : QUORGetControlGraphics(control);
  void* g = graphics ? graphics : own;
  // The scrollbar is set up on the first redraw. Marking the layout dirty makes PaintControl lay
  // the rows out again with the scrollbar in place.
  if (!data.Scrollbar) {
    SetUpScrolling(control, g);
    data.LayoutDirty = 1;
  }
  data.CanDraw = 1;
  PaintControl(control, g);
  if (data.Scrollbar && data.Scrollbar->Shown()) data.Scrollbar->Show(true);
  if (own) host::QUORUnlockObject(own);
}

void HandlePaintInto(void* control, void* graphics) {
  HostRect16 bounds;
  GetControlBounds(control, &bounds);
  LayoutTreeView(control);
  // PaintControl draws at the control's position in its window, so the origin is shifted by that
  // position for the call and the caller's origin is restored afterwards.
  int32_t x = 0, y = 0;
  QUORGetGraphicsOrigin(graphics, &x, &y);
  QUORSetGraphicsOrigin(graphics, -bounds.left, -bounds.top);
  PaintControl(control, graphics);
  QUORSetGraphicsOrigin(graphics, x, y);
}

void HandleStateChanged(void* control, uint32_t flags) {
  TreeViewData& data = *PluginControlData(control);
  // Before the first redraw there is no scrollbar, and then only a change of bounds has any effect
  // here.
  if (CScrollbar* bar = data.Scrollbar) {
    if (flags & kStateSelectionColour) UpdateSelectionColor(control);
    if (flags & kStateEnabled) {
      bool enabled = QUORGetControlEnabled(control);
      bar->Enable(enabled);
      if (!enabled) {
        // A disabled control counts as unfocused; the flag is cleared first so the selection
        // colour is worked out from the new state.
        data.Focused = 0;
        UpdateSelectionColor(control);
      }
    }
    // The native scrollbar hides with its control.
    if (flags & kStateVisibility)
      bar->FollowVisibility(GetControlVisible(control) && GetTabPanelVisible(control));
    if (flags & kStateBounds) {
      HostRect16 bounds;
      GetControlBounds(control, &bounds);
      // One pixel higher at the bottom than where the scrollbar was made.
      bar->Move(ScrollbarBounds(data, bounds.right - bounds.left, bounds.bottom - bounds.top, 3));
    }
  }
  // Runs after the scrollbar has been moved, and also when there is none yet.
  if (flags & kStateBounds) LayoutTreeView(control);
}

}  // namespace TreeView
