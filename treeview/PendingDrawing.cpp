// Placeholders for painting, scrolling, columns, input and drag and drop, so
// the control can be registered and driven before those parts exist. Each
// does the least its callers rely on: the column table exists, the header
// state starts clear, and nothing is painted.
#include "treeview/Columns.h"
#include "treeview/DragAndDrop.h"
#include "treeview/Drawing.h"
#include "treeview/Input.h"
#include "treeview/InstanceData.h"
#include "treeview/Scrolling.h"

#include <cstdlib>

namespace TreeView {

// Answers the control's callbacks with fixed results or with plain reads and writes of the
// control's record, without any drawing or native window. The vertical scroll value and the
// drawing lock go straight into the record, so a scroll value that is set is read back as it was
// given, unclamped. BuildColumns and InitHeaderState fill in the parts of the record that column
// and header code looks at.
void HandleRedraw(void* control, void*) { PluginControlData(control)->CanDraw = 1; }
void HandlePaintInto(void*, void*) {}
void HandleStateChanged(void*, uint32_t) {}

bool HandleMouseWheel(void*, int32_t, int32_t, int32_t) { return true; }

bool HandleMouseDown(void*, int32_t, int32_t, int32_t) { return false; }
void HandleMouseDrag(void*, int32_t, int32_t) {}
void HandleMouseUp(void*, int32_t, int32_t) {}
bool HandleKeyDown(void*, int32_t, int32_t, int32_t) { return false; }
void HandleGotFocus(void*) {}
void HandleLostFocus(void*) {}
void MouseMoveHandler(void*, int32_t, int32_t) {}
void MouseExitHandler(void*) {}
// Reports a miss for every point: no node, index -1 and part 0, which is kPartNone among the row
// parts. Both outputs are written unconditionally, so neither pointer may be null.
void* NodeFromPoint(void*, int32_t, int32_t, int32_t* nodeIndex, int32_t* part) {
  *nodeIndex = -1;
  *part = 0;
  return nullptr;
}

bool DragOverHandler(void*, int32_t, int32_t, void*) { return false; }
void DragExitHandler(void*, void*) {}
void DropObjectHandler(void*, void*) {}

}  // namespace TreeView

void SetLockDrawing(void* control, uint32_t, bool value) {
  PluginControlData(control)->LockDrawing = value;
}
void PaintControl(void*, void*) {}
void ResetThemeState() {}
void OpenThemes() {}
void CloseThemes() {}

ZnObject::ZnObject() : mRefCount(1) {}
ZnObject::~ZnObject() = default;
// The count starts at 1, so the creator's single Release deletes the object; it must come from
// new.
void ZnObject::Release() {
  if (--mRefCount < 1) delete this;
}
int32_t CScrollbar::Position() const { return 0; }
void CScrollbar::SetPosition(int32_t) {}
void CScrollbar::SetRange(int32_t, int32_t) {}
void CScrollbar::Show(bool shown) { mShown = shown; }

int32_t ScrollbarWidth() { return 16; }
int32_t GetVerticalScrollbarMax(void* control, uint32_t) {
  return PluginControlData(control)->ScrollMaxNoScrollbar;
}
int32_t GetVerticalScrollbarValue(void* control, uint32_t) {
  return PluginControlData(control)->ScrollOffset;
}
void SetVerticalScrollbarValue(void* control, uint32_t, int32_t value) {
  PluginControlData(control)->ScrollOffset = value;
}
// The record keeps the offset negated: an offset of -30 reads as a scroll value of 30.
int32_t GetHorizontalScrollbarValue(void* control, uint32_t) {
  return -PluginControlData(control)->HorizontalOffset;
}
void SetHorizontalScrollbarValue(void*, uint32_t, int32_t) {}

int32_t GetColumnCount(void* control, uint32_t) { return PluginControlData(control)->ColumnCount; }
void SetColumnCount(void*, uint32_t, int32_t) {}
int32_t ColumnWidth(void*, int32_t) { return 0; }
void AssignColumnWidth(void*, int32_t, int32_t) {}
QUORstringRecord* ColumnHeaderText(void*, int32_t) { return nullptr; }
void AssignColumnHeaderText(void*, int32_t, QUORstringRecord*) {}

// The old table is freed first, so pointers into it die here. Columns must be null or come from an
// earlier call. calloc zeroes the new entries, so widths start at 0.
void BuildColumns(void* control, int32_t count) {
  TreeViewData* data = PluginControlData(control);
  std::free(data->Columns);
  data->ColumnCount = count;
  data->Columns = static_cast<ColumnEntry*>(std::calloc(count, sizeof(ColumnEntry)));
}
void StretchLastColumn(void*) {}

void InitHeaderState(void* control) {
  HeaderState& header = PluginControlData(control)->Header;
  // The whole record is replaced before the fields below are set; done later, it would wipe them.
  // Those columns start at -1 because 0 is a real column index.
  header = HeaderState{};
  header.HeaderDirty = 1;
  header.PressedColumn = header.ArmedColumn = header.HoverColumn = -1;
}
void FreeHeaderState(void*) {}
void SetHeaderFont(void*, QUORstringRecord*, int32_t) {}
void LayoutHeader(void*, int32_t, QUORstringRecord*, int32_t) {}
