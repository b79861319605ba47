// The mouse, keyboard and focus behaviours and the MouseMove and MouseExit
// handlers. The mouse behaviours get host-window points and work, and raise
// their events, in control-local ones.
#include "treeview/Input.h"

#include "host/HostServices.h"
#include "treeview/Columns.h"
#include "treeview/DragAndDrop.h"
#include "treeview/HostTable.h"
#include "treeview/InstanceData.h"
#include "treeview/NodeTree.h"
#include "treeview/RowPainting.h"
#include "treeview/Scrolling.h"
#include "treeview/Selection.h"
#include "treeview/Themes.h"
#include "treeview/TreeViewControl.h"
#include "treeview/TreeViewEvents.h"

namespace {

// Turns host mouse, key and focus callbacks into selection, scrolling, checkbox and header
// actions, and raises the matching events. A mouse down finds the area under the point and records
// what was pressed in the control's TreeViewData; the drag and mouse-up handlers act on that
// record, not on what lies under the pointer by then. Cancellable events come before the control's
// own handling, which is skipped when the program cancels. Nodes obtained from NodeOfRow are
// unlocked on each path once they are no longer needed.
constexpr int32_t kUpKey = 38;
constexpr int32_t kDownKey = 40;
constexpr int32_t kSpaceKey = 32;

struct LocalPoint {
  int32_t x, y;
};

// Subtracts the control's top left corner. With bounds starting at 100,50, the window point 130,75
// becomes 30,25.
LocalPoint ToControl(void* control, int32_t x, int32_t y) {
  HostRect16 bounds;
  treehost::GetControlBounds(control, &bounds);
  return {x - bounds.left, y - bounds.top};
}

// A point inside a row, without the horizontal offset.
LocalPoint InRow(const TreeViewData& data, LocalPoint p, int32_t row) {
  // The vertical scroll offset is added to reach list coordinates, then the row's own top is taken
  // off. With RowsTop 20, ScrollOffset 40, NodeHeight 20 and row 4, y 65 gives 65 - 20 + 40 - 80 =
  // 5. The result is not clamped: a point outside the row gives a negative y or one of NodeHeight
  // or more.
  return {p.x - data.RowsLeft - data.HorizontalOffset,
          p.y - data.RowsTop + data.ScrollOffset - row * data.NodeHeight};
}

// Only state 1 turns into 0; every other value, such as 2, becomes 1.
void ToggleCheckState(TreeViewCheckboxNodeData& box) { box.CheckState = box.CheckState == 1 ? 0 : 1; }

// Control is tested before Shift, so with both held the row is toggled. Context clicks and
// controls without MultiSelection skip both branches and get the plain selection.
void SelectClickedRow(void* control, void* node, int32_t index, int32_t modifiers, bool context) {
  TreeViewData& data = *PluginControlData(control);
  // Read after the click events have been raised, so a selection change made by their handlers is
  // taken into account.
  const bool selected = NodeData(node)->Selected != 0;
  if ((modifiers & kControlKey) && !context && data.MultiSelection) {
    if (selected)
      DeselectRowNode(control, node, index);
    else
      SelectRowNode(control, node, index, true);
    RedrawUnlessLocked(control);
    RaiseSelectionChanged(control);
    return;
  }
  // Extends from SelectedIndex and leaves that row out of the range. With row 3 selected, a click
  // on 6 adds 4 to 6, and a click on 1 adds 1 to 2. Without a selected row this falls through to a
  // plain selection.
  if ((modifiers & kShiftKey) && !context && data.SelectedIndex >= 0 && data.MultiSelection) {
    if (index > data.SelectedIndex)
      SelectRowRange(control, data.SelectedIndex + 1, index);
    else if (index < data.SelectedIndex)
      SelectRowRange(control, index, data.SelectedIndex - 1);
    return;
  }
  // Clicking a row that is already selected keeps the whole selection, so a context click can
  // apply to several rows.
  if (selected) return;
  if (data.MultiSelection) ClearSelection(control);
  SelectRowNode(control, node, index, false);
  RedrawUnlessLocked(control);
  RaiseSelectionChanged(control);
}

// A click on a row's text: a double click when it follows a counted click
// on the same row within the double-click time. Answers whether a handler
// cancelled the control's own handling.
bool ClickRowText(void* control, void* node, int32_t index, int32_t modifiers, bool context) {
  TreeViewData& data = *PluginControlData(control);
  const uint32_t now = GetTickCount();
  // The subtraction is unsigned and survives the tick counter wrapping to 0: now 5 and last
  // 0xFFFFFFFB give 10.
  if (index == data.LastClickedRow && now - data.LastClickTick < treehost::DoubleClickTime() &&
      !context) {
    RaiseTreeViewEvent(control, TreeViewEvent::NodeDoubleClick, node, index);
    data.LastClickTick = now;
  } else {
    RaiseTreeViewEvent(control, TreeViewEvent::NodeMouseDown, node, index);
    if (!context) data.LastClickTick = now;
  }
  // Recorded before the cancel test, so a click the program cancels still counts as the first half
  // of a double click.
  data.LastClickedRow = index;
  if (data.CancelEventAction) return true;
  SelectClickedRow(control, node, index, modifiers, context);
  return false;
}

// A mouse down on a row; answers whether the behaviour ends here with true.
bool PressRow(void* control, LocalPoint p, int32_t index, int32_t modifiers, bool context,
              bool* finished) {
  TreeViewData& data = *PluginControlData(control);
  void* node = NodeOfRow(control, index);
  *finished = false;
  if (!node) return false;
  const LocalPoint r = InRow(data, p, index);
  // The part is kept in the instance because TrackCheckbox and ReleaseCheckbox need it during the
  // later drag and release.
  data.PressedPart = PressCheckbox(node, r.x, r.y);
  if (data.PressedPart == kPartCheckbox) {
    // From here the checkbox owns the mouse: drags and the release go to this row until
    // HandleMouseUp sets it back to -1. The press itself neither selects the row nor raises
    // AfterMouseDown.
    data.PressedCheckboxRow = index;
    RedrawUnlessLocked(control);
    host::QUORUnlockObject(node);
    *finished = true;
    return true;
  }
  if (data.PressedPart == kPartExpander) ToggleRowExpanded(control, index);
  if (data.PressedPart == kPartRow && ClickRowText(control, node, index, modifiers, context)) {
    host::QUORUnlockObject(node);
    *finished = true;
    return false;
  }
  RaiseTreeViewEvent(control, TreeViewEvent::AfterMouseDown, node, index);
  host::QUORUnlockObject(node);
  return false;
}

// Brings a newly selected row into view by scrolling delta pixels, or
// repaints; then tells the program.
void ScrollSelectionBy(void* control, int32_t delta) {
  // The target is held between 0 and the scroll maximum. At position 90 with maximum 100, a delta
  // of 20 scrolls to 100; at position 10, a delta of -20 scrolls to 0.
  if (delta > 0) {
    const int32_t target = CurrentScrollPosition(control) + delta;
    const int32_t maximum = CurrentScrollMaximum(control);
    ScrollTo(control, target >= maximum ? maximum : target);
  } else if (delta < 0) {
    const int32_t target = CurrentScrollPosition(control) + delta;
    ScrollTo(control, target > 0 ? target : 0);
  } else {
    RedrawUnlessLocked(control);
  }
  RaiseSelectionChanged(control);
}

// Extending adds the row to what is already selected; otherwise the old selection is replaced.
// Both callers go on to ScrollSelectionBy, which tells the program.
void SelectRowByKey(void* control, int32_t row, bool extend) {
  TreeViewData& data = *PluginControlData(control);
  if (data.MultiSelection && extend) {
    void* node = NodeOfRow(control, row);
    if (node) SelectRowNode(control, node, row, true);
    host::QUORUnlockObject(node);
    return;
  }
  if (data.MultiSelection) ClearSelection(control);
  SelectRow(control, row);
}

void ToggleSelectedCheckbox(void* control, bool* handled) {
  TreeViewData& data = *PluginControlData(control);
  void* node = NodeOfRow(control, data.SelectedIndex);
  // IsCheckboxNode has to be tested before CheckboxData, which is valid only for such nodes. For a
  // plain node or a disabled box, handled keeps the caller's value.
  if (node && NodeData(node)->IsCheckboxNode && CheckboxData(node)->Enabled) {
    ToggleCheckState(*CheckboxData(node));
    RedrawUnlessLocked(control);
    RaiseTreeViewEvent(control, TreeViewEvent::NodeAction, node, data.SelectedIndex);
    *handled = true;
  }
  host::QUORUnlockObject(node);
}

// Takes -1 for no column. Callers compare with the current column first, since each call marks the
// header dirty and asks for a redraw.
void SetHoverColumn(void* control, int32_t column) {
  HeaderState& header = PluginControlData(control)->Header;
  header.HoverColumn = column;
  header.HeaderDirty = 1;
  RedrawUnlessLocked(control);
}

}  // namespace

void SelectNextRow(void* control, bool extend) {
  TreeViewData& data = *PluginControlData(control);
  if (data.SelectedIndex < 0 || data.SelectedIndex >= RowCount(control) - 1) return;
  const int32_t row = data.SelectedIndex + 1;
  SelectRowByKey(control, row, extend);
  // Pixels by which the row's bottom lies below the visible part. With NodeHeight 20, RowsHeight
  // 100 and ScrollOffset 0, row 5 ends at 120 and needs 20; row 4 ends at 100 and needs none.
  const int32_t excess = (row + 1) * data.NodeHeight - (data.RowsHeight + data.ScrollOffset);
  ScrollSelectionBy(control, excess > 0 ? excess : 0);
}

void SelectPreviousRow(void* control, bool extend) {
  TreeViewData& data = *PluginControlData(control);
  if (data.SelectedIndex <= 0) return;
  const int32_t row = data.SelectedIndex - 1;
  SelectRowByKey(control, row, extend);
  // Pixels by which the row's top is hidden. With ScrollOffset 50 and NodeHeight 20, row 2 starts
  // at 40, so the view moves by -10.
  const int32_t above = data.ScrollOffset - row * data.NodeHeight;
  ScrollSelectionBy(control, above > 0 ? -above : 0);
}

namespace TreeView {

bool HandleMouseDown(void* control, int32_t x, int32_t y, int32_t modifiers) {
  if (!treehost::QUORGetControlEnabled(control)) return false;
  TreeViewData& data = *PluginControlData(control);
  if (!data.Focused) treehost::QUORSetControlFocus(control);
  const LocalPoint p = ToControl(control, x, y);
  const bool context = treehost::IsCMMClick();
  data.MouseDownX = p.x;
  data.MouseDownY = p.y;
  data.DragStarted = 0;
  bool result = false;
  if (RaiseCancellable(control, TreeViewEvent::MouseDown, &result, p.x, p.y, context)) return result;

  // TreeViewHitArea leaves the area alone when it hits nothing, so it needs this starting value.
  int32_t area = kPartNone;
  const int32_t index = TreeViewHitArea(control, p.x, p.y, &area);
  if (area == kAreaHeader && index >= 0) {
    if (context) return false;
    PressHeaderColumn(control, index);
    return true;
  }
  if (area == kAreaRows && index >= 0) {
    bool finished = false;
    bool answer = PressRow(control, p, index, modifiers, context, &finished);
    if (finished) return answer || result;
  } else {
    // Reached for any point without a row or header column. The cast passes a null of type void*,
    // the type PressRow passes for its node.
    RaiseTreeViewEvent(control, TreeViewEvent::AfterMouseDown, static_cast<void*>(nullptr), -1);
  }
  return context ? false : result;
}

void HandleMouseDrag(void* control, int32_t x, int32_t y) {
  TreeViewData& data = *PluginControlData(control);
  const LocalPoint p = ToControl(control, x, y);
  if (RaiseCancellableNotice(control, TreeViewEvent::MouseDrag, p.x, p.y)) return;
  // The header press comes first, then a pressed checkbox; a node drag is tried only when neither
  // holds the mouse.
  if (HeaderIsPressed(data)) {
    if (TrackHeaderPress(data, p.x - data.RowsLeft, p.y - kHeaderTop)) RedrawUnlessLocked(control);
    return;
  }
  if (data.PressedCheckboxRow >= 0) {
    void* node = NodeOfRow(control, data.PressedCheckboxRow);
    // Measured against the pressed row, so the point may lie outside it, which is how
    // TrackCheckbox can notice the pointer leaving the box.
    const LocalPoint r = InRow(data, p, data.PressedCheckboxRow);
    if (node && TrackCheckbox(node, r.x, r.y, data.PressedPart)) RedrawUnlessLocked(control);
    host::QUORUnlockObject(node);
    return;
  }
  DragNodeFromMouse(control, p.x, p.y);
}

void HandleMouseUp(void* control, int32_t x, int32_t y) {
  TreeViewData& data = *PluginControlData(control);
  const LocalPoint p = ToControl(control, x, y);
  if (RaiseCancellableNotice(control, TreeViewEvent::MouseUp, p.x, p.y)) return;
  if (HeaderIsPressed(data)) {
    const int32_t column = ReleaseHeaderPress(data);
    if (data.Header.HeaderDirty) RedrawUnlessLocked(control);
    if (column > -1) RaiseTreeViewEvent(control, TreeViewEvent::HeaderClick, column);
    return;
  }
  if (data.PressedCheckboxRow < 0) return;
  const int32_t row = data.PressedCheckboxRow;
  void* node = NodeOfRow(control, row);
  const LocalPoint r = InRow(data, p, row);
  bool toggled = false;
  // Two separate answers: the return value asks for a redraw, while toggled decides whether the
  // program hears of an action.
  if (node && ReleaseCheckbox(node, r.x, r.y, &toggled, data.PressedPart)) RedrawUnlessLocked(control);
  if (toggled) RaiseTreeViewEvent(control, TreeViewEvent::NodeAction, node, row);
  host::QUORUnlockObject(node);
  // Without this reset, later drags and releases would still be handled as belonging to this
  // checkbox.
  data.PressedCheckboxRow = -1;
}

bool HandleKeyDown(void* control, int32_t charCode, int32_t keyCode, int32_t modifiers) {
  TreeViewData& data = *PluginControlData(control);
  bool result = false;
  if (HasEventHandler(control, TreeViewEvent::KeyDown) &&
      RaiseCancellable(control, TreeViewEvent::KeyDown, &result, charCode, keyCode, modifiers))
    return result;
  // The character code is used only when there is no key code: key 0 with character 32 is handled
  // as the space key.
  const int32_t code = keyCode != 0 ? keyCode : charCode;
  const bool extend = (modifiers & kShiftKey) != 0;
  // The arrow keys count as handled even at the first or last row, where the selection does not
  // move.
  if (code == kUpKey) {
    SelectPreviousRow(control, extend);
    return true;
  }
  if (code == kDownKey) {
    SelectNextRow(control, extend);
    return true;
  }
  if (code == kSpaceKey && data.SelectedIndex >= 0) ToggleSelectedCheckbox(control, &result);
  return result;
}

void HandleGotFocus(void* control) {
  // The flag is set before the colour update and the redraw, so both run with the new focus state.
  // HandleMouseDown reads it too, to avoid asking for focus again.
  PluginControlData(control)->Focused = 1;
  UpdateSelectionColor(control);
  RedrawNow(control);
  // Gives the Win32 keyboard focus to the window that holds the control, after the repaint and
  // before the program's GotFocus event.
  SetFocus(static_cast<HWND>(treehost::QUORGetWindowHandle(treehost::getControlWindow(control))));
  RaiseTreeViewEvent(control, TreeViewEvent::GotFocus);
}

void HandleLostFocus(void* control) {
  PluginControlData(control)->Focused = 0;
  UpdateSelectionColor(control);
  RedrawNow(control);
  RaiseTreeViewEvent(control, TreeViewEvent::LostFocus);
}

void MouseMoveHandler(void* control, int32_t x, int32_t y) {
  // x and y are already control-local here, unlike in the mouse behaviours, so they go to the hit
  // test without ToControl. The hover column is tracked only while theming is on; the event is
  // raised either way.
  if (ThemingOn()) {
    const HeaderState& header = PluginControlData(control)->Header;
    int32_t area = kPartNone;
    const int32_t column = TreeViewHitArea(control, x, y, &area);
    if (area == kAreaHeader && column > -1) {
      if (header.HoverColumn != column) SetHoverColumn(control, column);
    } else if (header.HoverColumn > -1) {
      SetHoverColumn(control, -1);
    }
  }
  RaiseTreeViewEvent(control, TreeViewEvent::MouseMove, x, y);
}

void MouseExitHandler(void* control) {
  // Does not ask for theming, so a hover column left from before theming was switched off is
  // cleared as well.
  if (PluginControlData(control)->Header.HoverColumn > -1) SetHoverColumn(control, -1);
  RaiseTreeViewEvent(control, TreeViewEvent::MouseExit);
}

}  // namespace TreeView
