// The hit tests: which header column or visible row lies under a control-
// local point, and the NodeFromPoint method.
#include "host/HostServices.h"
#include "treeview/Columns.h"
#include "treeview/HostTable.h"
#include "treeview/Input.h"
#include "treeview/InstanceData.h"
#include "treeview/NodeTree.h"
#include "treeview/RowPainting.h"
#include "treeview/Scrolling.h"

// Tests the header band first, then walks the rows down from the first painted one. *area is
// written only on a hit, so the caller must set it beforehand. Over the header the answer is a
// column index or -1, not a row.
int32_t TreeViewHitArea(void* control, int32_t x, int32_t y, int32_t* area) {
  const TreeViewData& data = *PluginControlData(control);
  if (data.HasHeader && y <= kHeaderBandBottom) {
    *area = kAreaHeader;
    return ColumnAt(data, x - data.RowsLeft, y - kHeaderTop);
  }
  // Before the first paint the rows lie where a paint would put them.
  int32_t first = data.FirstPaintedRow, t = data.FirstRowOffset;
  if (first < 0) {
    // With ScrollOffset 50 and NodeHeight 20 this starts at row 2, whose top lies at 40 - 50 =
    // -10.
    first = data.ScrollOffset / data.NodeHeight;
    t = first * data.NodeHeight - data.ScrollOffset;
  }
  const int32_t rowY = y - data.RowsTop, rows = RowCount(control);
  for (int32_t i = first; i < rows; ++i, t += data.NodeHeight) {
    if (rowY >= t && rowY < t + data.NodeHeight) {
      *area = kAreaRows;
      return i;
    }
  }
  return -1;
}

namespace TreeView {

void* NodeFromPoint(void* control, int32_t x, int32_t y, int32_t* nodeIndex, int32_t* part) {
  const TreeViewData& data = *PluginControlData(control);
  HostRect16 bounds;
  treehost::GetControlBounds(control, &bounds);
  const int32_t width = bounds.right - bounds.left;
  // Tested before the header and the rows, so the scrollbar wins where its strip crosses them.
  if (data.Scrollbar && data.Scrollbar->Shown() && x > width - data.ScrollbarWidth - 1) {
    *nodeIndex = -1;
    *part = kAreaScrollbar;
    return nullptr;
  }
  int32_t area = kPartNone;
  const int32_t index = TreeViewHitArea(control, x, y, &area);
  *nodeIndex = index;
  if (area == kAreaHeader) {
    *part = kAreaHeader;
    return nullptr;
  }
  // The node comes back locked, and that lock passes to the caller of NodeFromPoint, which must
  // unlock it.
  void* node = area == kAreaRows && index >= 0 ? NodeOfRow(control, index) : nullptr;
  if (!node) {
    *part = kAreaRows;
    return nullptr;
  }
  *part = NodePartAt(node, x - data.RowsLeft - data.HorizontalOffset,
                     y - data.RowsTop + data.ScrollOffset - index * data.NodeHeight);
  return node;
}

}  // namespace TreeView
